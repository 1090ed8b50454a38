// The software device on a heavy frame, next to pixman compositing the same
// pictures: an 800x600 target, an opaque full-screen background, 40 blended
// 150x150 sprites, 300 rotated additive 32x32 particles, then a full-screen copy.
//
// BM_DeviceHeavyScene/bands:1 runs on one thread, /bands:0 on the default band
// count; both report vs_pixman = device time / pixman time of the same run.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d/D3D.h"
#include "platform/d3dx/Math.h"

namespace {

using namespace platform::d3d;

constexpr int kW = 800, kH = 600;
constexpr int kSprites = 40, kParticles = 300;
constexpr int kSpriteSize = 150, kParticleSize = 32;

// Repeatable noise: the result depends on x alone, so every run and both renderers get the same
// scene. Each step can be inverted (the multipliers are odd), so different inputs never collide.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Straight-alpha pictures (the device's textures); pixman gets them premultiplied.
struct Pictures {
    // Pixels are 0xAARRGGBB, row by row from the top without padding.
    std::vector<uint32_t> background, sprite, particle;
    struct Placed {
        // For a sprite x and y are the top left corner, for a particle the centre; angle is in
        // radians and stays 0 for sprites.
        float x, y, angle;
    };
    std::vector<Placed> sprites, particles;

    Pictures() {
        background.resize(size_t(kW) * kH);
        // Red rises from left to right and green from top to bottom, each up to 254; blue is noise
        // of 0..63 in cells of 8x8 pixels. A row has 100 cells, so the factor 100 gives each cell
        // its own hash input.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                background[size_t(y) * kW + x] = 0xFF000000u | uint32_t(x * 255 / kW) << 16 |
                                                 uint32_t(y * 255 / kH) << 8 |
                                                 (Hash(uint32_t(x / 8 + y / 8 * 100)) & 0x3F);
        sprite.resize(size_t(kSpriteSize) * kSpriteSize);
        for (int y = 0; y < kSpriteSize; ++y) {
            for (int x = 0; x < kSpriteSize; ++x) {
                int dx = x - 75, dy = y - 75;
                int d = int(std::sqrt(double(dx * dx + dy * dy)));
                // A disc with a soft rim: opaque below a distance of 55, then 12 less per pixel,
                // so 255 at 55 and 27 at 74, and transparent from 75 on.
                uint32_t a = d >= 75 ? 0u : d < 55 ? 255u : uint32_t(255 - (d - 55) * 12);
                sprite[size_t(y) * kSpriteSize + x] = a << 24 | (Hash(uint32_t(x * 7 + y)) & 0xFFFFFF);
            }
        }
        particle.resize(size_t(kParticleSize) * kParticleSize);
        for (int y = 0; y < kParticleSize; ++y) {
            for (int x = 0; x < kParticleSize; ++x) {
                // 15.5 is the middle of pixel indices 0..31, so the glow is symmetric.
                double dx = x - 15.5, dy = y - 15.5;
                // Falls linearly to 0 at a distance of 16. The corners lie about 21.9 away and
                // would go negative without the max; the four middle pixels, 0.7 away, get an
                // alpha of 243.
                double g = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / 16.0);
                uint32_t a = uint32_t(g * 255);
                particle[size_t(y) * kParticleSize + x] = a << 24 | 0xFFC060u;
            }
        }
        // The remainders keep x in 0..649 and y in 0..449, so a 150-pixel sprite lies wholly
        // inside the target. Positions are whole pixels, which lets pixman place sprites with
        // int() and no loss.
        for (int i = 0; i < kSprites; ++i)
            sprites.push_back(
                {float(Hash(i * 2 + 1) % (kW - kSpriteSize)), float(Hash(i * 2 + 2) % (kH - kSpriteSize)), 0});
        for (int i = 0; i < kParticles; ++i) {
            // One hash supplies three values from different bits: x from 20.37 to 779.37, y from
            // 20.61 to 579.61 and an angle from 0 to 6.27, almost a full turn. Inputs from 1000 on
            // stay clear of the sprites' 1..80.
            uint32_t h = Hash(uint32_t(1000 + i));
            particles.push_back({20.0f + float(h % 760) + 0.37f, 20.0f + float((h >> 10) % 560) + 0.61f,
                                 float((h >> 20) % 628) / 100.0f});
        }
    }
};

// Built on the first call and then shared read-only. Both scene constructors call it, so building
// the pictures stays out of the timed frames.
const Pictures& Scene() {
    static const Pictures pictures;
    return pictures;
}

// ---- pixman ----

std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& src) {
    std::vector<uint32_t> out(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        uint32_t p = src[i], a = p >> 24;
        // Adding 127 before the division rounds to the nearest value: c = 200 with a = 130 gives
        // 26127 / 255 = 102. An alpha of 255 leaves c unchanged, and 0 gives 0.
        auto m = [a](uint32_t c) { return (c * a + 127) / 255; };
        out[i] = a << 24 | m((p >> 16) & 0xFF) << 16 | m((p >> 8) & 0xFF) << 8 | m(p & 0xFF);
    }
    return out;
}

// The same scene composited by pixman. The constructor prepares images that Frame reuses, so a
// frame costs only the compositing and the particles' transforms.
class PixmanScene {
public:
    PixmanScene() {
        const Pictures& s = Scene();
        // The images made below point into these vectors instead of copying them, so the vectors
        // must not be resized or freed while the images live.
        bgBits_ = Premultiplied(s.background);
        spriteBits_ = Premultiplied(s.sprite);
        particleBits_ = Premultiplied(s.particle);
        bg_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, bgBits_.data(), kW * 4);
        sprite_ =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteSize, kSpriteSize, spriteBits_.data(), kSpriteSize * 4);
        particle_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, kParticleSize, kParticleSize, particleBits_.data(),
                                             kParticleSize * 4);
        // Rotated particles fall between texels; this matches the linear filters set in
        // DeviceScene.
        pixman_image_set_filter(particle_, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        // With null bits pixman allocates the pixels itself and frees them with the image.
        target_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, nullptr, kW * 4);
        screen_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, nullptr, kW * 4);
    }
    ~PixmanScene() {
        // Runs before the members are destroyed, so no image outlives the pixel vectors it points
        // into.
        for (pixman_image_t* i : {bg_, sprite_, particle_, target_, screen_}) pixman_image_unref(i);
    }

    void Frame() {
        const Pictures& s = Scene();
        // SRC replaces each target pixel, so the previous frame needs no clearing.
        pixman_image_composite32(PIXMAN_OP_SRC, bg_, nullptr, target_, 0, 0, 0, 0, 0, 0, kW, kH);
        for (const auto& p : s.sprites)
            pixman_image_composite32(PIXMAN_OP_OVER, sprite_, nullptr, target_, 0, 0, 0, 0, int(p.x), int(p.y),
                                     kSpriteSize, kSpriteSize);
        for (const auto& p : s.particles) {
            // Destination pixel -> particle texel: rotate back about the particle's centre.
            double c = std::cos(p.angle), sn = std::sin(p.angle);
            pixman_transform_t t;
            std::memset(&t, 0, sizeof t);
            // Pixman maps target positions to source positions, so this is the inverse of the
            // rotation that DeviceScene applies to its corners. The last column makes the
            // particle's centre (p.x, p.y) land on (16, 16), the middle of the 32x32 picture.
            t.matrix[0][0] = pixman_double_to_fixed(c);
            t.matrix[0][1] = pixman_double_to_fixed(sn);
            t.matrix[0][2] = pixman_double_to_fixed(16.0 - (c * p.x + sn * p.y));
            t.matrix[1][0] = pixman_double_to_fixed(-sn);
            t.matrix[1][1] = pixman_double_to_fixed(c);
            t.matrix[1][2] = pixman_double_to_fixed(16.0 - (-sn * p.x + c * p.y));
            // With the zeros from memset this keeps the last row at 0, 0, 1, so the transform is
            // affine.
            t.matrix[2][2] = pixman_fixed_1;
            pixman_image_set_transform(particle_, &t);
            // Half the diagonal of a 32-pixel square is 22.6, so a box reaching 23 pixels each way
            // from the centre's pixel stands in for the whole target.
            int x0 = int(p.x) - 23, y0 = int(p.y) - 23;
            // x0, y0 are passed as the source origin too, so the transform receives target
            // coordinates, which its last column expects. Positions outside the picture read as
            // transparent and add nothing.
            pixman_image_composite32(PIXMAN_OP_ADD, particle_, nullptr, target_, x0, y0, 0, 0, x0, y0, 46, 46);
        }
        pixman_image_composite32(PIXMAN_OP_SRC, target_, nullptr, screen_, 0, 0, 0, 0, 0, 0, kW, kH);
    }

private:
    std::vector<uint32_t> bgBits_, spriteBits_, particleBits_;
    pixman_image_t *bg_, *sprite_, *particle_, *target_, *screen_;
};

// Mean seconds per pixman frame, measured once per process.
double PixmanFrameSeconds() {
    // The static runs the lambda on the first call only, so both band counts are divided by the
    // same pixman time.
    static const double seconds = [] {
        PixmanScene scene;
        // An untimed frame first, so first-use costs stay out of the mean of the 20 that follow.
        scene.Frame();
        const int n = 20;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) scene.Frame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
    }();
    return seconds;
}

// ---- the device, driven the way the renderer drives it ----

struct QuadVertex {
    // The field order is fixed by the vertex format used below: position, diffuse colour, one pair
    // of texture coordinates, 24 bytes in all.
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Accepts null and clears the caller's pointer, so a second call on the same pointer does nothing.
template <class T>
void Release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// The same scene on the software device. The constructor creates the resources and sets the states
// that stay constant; Frame rewrites the vertices, draws into a texture and copies that to the
// back buffer.
class DeviceScene {
public:
    explicit DeviceScene(int bands) {
        d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
        PresentParams pp;
        pp.windowed = true;
        pp.backBufferWidth = kW;
        pp.backBufferHeight = kH;
        pp.backBufferFormat = D3DFMT_X8R8G8B8;
        pp.enableAutoDepthStencil = true;
        pp.autoDepthStencilFormat = D3DFMT_D16;
        d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev_);
        dev_->SetBandCount(bands);
        const Pictures& s = Scene();
        // The picture fills only a corner of its larger texture, so Frame scales the coordinates:
        // 800 / 1024 = 0.78125 across and 600 / 1024 = 0.5859375 down.
        bg_ = Upload(s.background, kW, kH, 1024, 1024);
        sprite_ = Upload(s.sprite, kSpriteSize, kSpriteSize, 256, 256);
        particle_ = Upload(s.particle, kParticleSize, kParticleSize, 32, 32);
        dev_->CreateTexture(kW, kH, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target_);
        target_->GetSurfaceLevel(0, &targetSurface_);
        dev_->CreateDepthStencilSurface(kW, kH, D3DFMT_D16, D3DMULTISAMPLE_NONE, &targetDepth_);
        // The back buffer and its depth surface are kept so that Frame can return to them after
        // drawing into the texture. Each getter adds a reference, which the destructor gives back.
        dev_->GetRenderTarget(&back_);
        dev_->GetDepthStencilSurface(&backDepth_);

        // Quads in the renderer's layout: a dynamic stream of 4-vertex blocks and a shared index buffer.
        const int quads = 1 + kSprites + kParticles + 1;
        dev_->CreateVertexBuffer(quads * 4 * sizeof(QuadVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                 D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPOOL_DEFAULT, &vb_);
        dev_->CreateIndexBuffer(quads * 6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib_);
        uint8_t* idx;
        ib_->Lock(0, 0, &idx, 0);
        auto* i16 = reinterpret_cast<uint16_t*>(idx);
        for (int q = 0; q < quads; ++q) {
            const uint16_t b = uint16_t(q * 4);
            // Corners come as top left, top right, bottom left, bottom right, and the two
            // triangles share the diagonal b + 1, b + 2. Quad 1 gives 4, 5, 6 and 5, 7, 6.
            const uint16_t six[6] = {
                b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3), uint16_t(b + 2)};
            std::memcpy(i16 + q * 6, six, sizeof six);
        }
        ib_->Unlock();

        platform::d3dx::MatrixOrthoLH(&proj_, kW, kH, 1, 2500);
        // Half a turn about X negates y and z, so vertices can use pixel coordinates with y
        // running down.
        platform::d3dx::MatrixRotationX(&view_, -3.14159265f);
        // Moves the origin to the top left corner: pixel (0, 0) goes to (-400, 300), which is that
        // corner of the 800x600 projection.
        view_.m[3][0] = -kW / 2.0f;
        view_.m[3][1] = kH / 2.0f;
        // 300 / tan(22.5 degrees) is about 724.3, so vertices at z = 0.5 end at a depth of about
        // 723.8, between the planes at 1 and 2500.
        view_.m[3][2] = float(300.0 / std::tan(3.14159265358979 / 8));
        platform::d3dx::MatrixIdentity(&world_);

        // Direct3D lights vertices by default; these have no normals, and their own colours are
        // wanted.
        dev_->SetRenderState(D3DRS_LIGHTING, 0);
        dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR);
        dev_->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
        dev_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        dev_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        // Texture times vertex colour; the vertices are white, so the pictures pass through
        // unchanged.
        dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        dev_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        dev_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }

    // Everything made by the device is released before it, and the device before the Direct3D
    // object.
    ~DeviceScene() {
        Release(vb_);
        Release(ib_);
        Release(bg_);
        Release(sprite_);
        Release(particle_);
        Release(targetSurface_);
        Release(target_);
        Release(targetDepth_);
        Release(back_);
        Release(backDepth_);
        Release(dev_);
        Release(d3d_);
    }

    void Frame() {
        const Pictures& s = Scene();
        uint8_t* data;
        // Discarding the old contents is fine because each frame writes all 342 quads again.
        vb_->Lock(0, 0, &data, D3DLOCK_DISCARD);
        auto* v = reinterpret_cast<QuadVertex*>(data);
        // Corners half a pixel up and left of the game's pixel edges, as the renderer's quads.
        auto quad = [&](float x, float y, float w, float h, float u1, float v1) {
            *v++ = {x - 0.5f, y - 0.5f, 0.5f, 0xFFFFFFFF, 0, 0};
            *v++ = {x + w - 0.5f, y - 0.5f, 0.5f, 0xFFFFFFFF, u1, 0};
            *v++ = {x - 0.5f, y + h - 0.5f, 0.5f, 0xFFFFFFFF, 0, v1};
            *v++ = {x + w - 0.5f, y + h - 0.5f, 0.5f, 0xFFFFFFFF, u1, v1};
        };
        quad(0, 0, kW, kH, kW / 1024.0f, kH / 1024.0f);
        for (const auto& p : s.sprites)
            quad(p.x, p.y, kSpriteSize, kSpriteSize, kSpriteSize / 256.0f, kSpriteSize / 256.0f);
        for (const auto& p : s.particles) {
            float c = std::cos(p.angle), sn = std::sin(p.angle);
            // Each row is an offset from the centre, then u and v, in the corner order that the
            // shared indices expect.
            const float corners[4][4] = {{-16, -16, 0, 0}, {16, -16, 1, 0}, {-16, 16, 0, 1}, {16, 16, 1, 1}};
            for (const auto& k : corners)
                *v++ = {p.x + k[0] * c - k[1] * sn, p.y + k[0] * sn + k[1] * c, 0.5f, 0xFFFFFFFF, k[2], k[3]};
        }
        // The target texture is exactly 800x600, so the copy uses coordinates up to 1, unlike the
        // background.
        quad(0, 0, kW, kH, 1, 1);
        vb_->Unlock();

        dev_->SetRenderTarget(targetSurface_, targetDepth_);
        dev_->SetTransform(D3DTS_PROJECTION, &proj_);
        dev_->SetTransform(D3DTS_VIEW, &view_);
        dev_->SetTransform(D3DTS_WORLD, &world_);
        // Depth starts at 1.0 and is not written by the draws, so quads of equal depth do not hide
        // one another and the drawing order decides.
        dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        dev_->SetRenderState(D3DRS_ZWRITEENABLE, 0);  // depth stays enabled from the reset, as in the renderer's frames
        dev_->BeginScene();
        dev_->SetStreamSource(0, vb_, sizeof(QuadVertex));
        dev_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        dev_->SetIndices(ib_, 0);
        // The order matters: the opaque background overwrites the target, then the sprites blend
        // over it and the particles add to both.
        Run(bg_, D3DBLEND_ONE, D3DBLEND_ZERO, 0, 1);
        Run(sprite_, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1, kSprites);
        Run(particle_, D3DBLEND_ONE, D3DBLEND_ONE, 1 + kSprites, kParticles);
        dev_->EndScene();

        // The texture must stop being the render target before the copy below can read from it.
        dev_->SetRenderTarget(back_, backDepth_);
        dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        dev_->BeginScene();
        Run(target_, D3DBLEND_ONE, D3DBLEND_ZERO, 1 + kSprites + kParticles, 1);
        dev_->EndScene();
    }

private:
    Texture* Upload(const std::vector<uint32_t>& pixels, int w, int h, int tw, int th) {
        Texture* t = nullptr;
        dev_->CreateTexture(tw, th, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t);
        LockedRect lr;
        t->LockRect(0, &lr, nullptr, 0);
        // Copied row by row because the texture's pitch may be larger than w * 4, as with a
        // 150-pixel sprite in a 256-pixel texture. Texels beyond w and h are not written.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, &pixels[size_t(y) * w], w * 4);
        t->UnlockRect(0);
        return t;
    }

    // Draws count consecutive quads, starting at quad first, in one call with one texture and one
    // blend mode. The 40 sprites from quad 1 use 160 vertices from vertex 4 and 80 triangles from
    // index 6.
    void Run(Texture* texture, uint32_t src, uint32_t dst, int first, int count) {
        dev_->SetTexture(0, texture);
        dev_->SetRenderState(D3DRS_SRCBLEND, src);
        dev_->SetRenderState(D3DRS_DESTBLEND, dst);
        dev_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, first * 4, count * 4, first * 6, count * 2);
    }

    // Null from the start, so Release skips whatever was not created.
    Direct3D* d3d_ = nullptr;
    Device* dev_ = nullptr;
    Texture *bg_ = nullptr, *sprite_ = nullptr, *particle_ = nullptr, *target_ = nullptr;
    Surface *targetSurface_ = nullptr, *targetDepth_ = nullptr, *back_ = nullptr, *backDepth_ = nullptr;
    VertexBuffer* vb_ = nullptr;
    IndexBuffer* ib_ = nullptr;
    Matrix proj_, view_, world_;
};

void BM_PixmanHeavyScene(benchmark::State& state) {
    PixmanScene scene;
    for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_PixmanHeavyScene)->Unit(benchmark::kMillisecond);

void BM_DeviceHeavyScene(benchmark::State& state) {
    DeviceScene scene(static_cast<int>(state.range(0)));
    // One frame before the clock starts keeps first-use costs out of the ratio, as in
    // PixmanFrameSeconds.
    scene.Frame();
    // A clock of its own, because vs_pixman needs the time per frame as a plain number inside this
    // function.
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) scene.Frame();
    double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(state.iterations());
    // Called after the elapsed time is taken, so the first call's pixman measurement does not
    // count as device time. A ratio of 2 means the device took twice as long.
    state.counters["vs_pixman"] = perFrame / PixmanFrameSeconds();
}
BENCHMARK(BM_DeviceHeavyScene)->ArgName("bands")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
