// The renderer on the software device with a heavy frame, next to pixman
// compositing the same pictures: an 800x600 target, an opaque full-screen
// background, 40 blended 150x150 sprites, 300 rotated additive 32x32
// particles, then the full-screen copy onto the back buffer.
//
// The device rows go through a headless Gfx_DX8: the quads are queued with
// AddQuad during the frame's traversal and drawn by its flushes, exactly as
// the game's frames are. BM_DeviceHeavyScene/bands:N replays on N band
// threads (bands:0 = the device's default count). Ratios against pixman come
// from bench/ratios.sh, which runs both rows interleaved.
//
// BM_PresentScaled: an 800x600 back buffer presented to a 1920x1080 window of
// the headless window backend, cleared each frame: the cost of a present.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "gfx/Gfx_DX8.h"
#include "platform/d3d/D3D.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "scene/TransformNode.h"

namespace {

// Draws one generated scene through two renderers and times a frame of each, then times presenting
// on its own. The pictures and positions are computed once and shared, so both sides draw from the
// same data. Each scene class does its setup in the constructor and leaves Frame as the part the
// benchmarks repeat in their timed loops.
constexpr int kW = 800, kH = 600;
constexpr int kSprites = 40, kParticles = 300;
constexpr int kSpriteSize = 150, kParticleSize = 32;

// Mixes the bits of x with shifts and wrapping unsigned multiplications. There is no seed, so
// every run gets the same pictures and positions.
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
    std::vector<uint32_t> background, sprite, particle;
    struct Placed {
        float x, y, angle;
    };
    std::vector<Placed> sprites, particles;

    Pictures() {
        // Red rises with x from 0 to 254, green likewise with y, and blue is noise of 0 to 63 held
        // over 8x8 blocks. A row has 100 blocks, so x / 8 + y / 8 * 100 numbers each block
        // uniquely.
        background.resize(size_t(kW) * kH);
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
                // Opaque inside radius 55, then falling by 12 per pixel: d = 60 gives 195 and d =
                // 74 gives 27, so the subtraction stays positive until 75 cuts to 0.
                uint32_t a = d >= 75 ? 0u : d < 55 ? 255u : uint32_t(255 - (d - 55) * 12);
                sprite[size_t(y) * kSpriteSize + x] = a << 24 | (Hash(uint32_t(x * 7 + y)) & 0xFFFFFF);
            }
        }
        particle.resize(size_t(kParticleSize) * kParticleSize);
        for (int y = 0; y < kParticleSize; ++y) {
            for (int x = 0; x < kParticleSize; ++x) {
                double dx = x - 15.5, dy = y - 15.5;
                // The centre lies between four texels, which get g of about 0.956 and alpha 243.
                // In the corners the distance is about 21.9, and the clamp keeps a negative g from
                // being converted to unsigned.
                double g = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / 16.0);
                uint32_t a = uint32_t(g * 255);
                particle[size_t(y) * kParticleSize + x] = a << 24 | 0xFFC060u;
            }
        }
        // The modulo keeps each sprite whole on the target: x is at most 649, so the right edge is
        // at most 799. The positions are whole numbers, so Frame's int casts lose nothing.
        for (int i = 0; i < kSprites; ++i)
            sprites.push_back(
                {float(Hash(i * 2 + 1) % (kW - kSpriteSize)), float(Hash(i * 2 + 2) % (kH - kSpriteSize)), 0});
        for (int i = 0; i < kParticles; ++i) {
            // One hash supplies x, y and an angle of 0 to 6.27 radians, just under a full turn.
            // The fractions 0.37 and 0.61 keep the particles off the pixel grid.
            uint32_t h = Hash(uint32_t(1000 + i));
            particles.push_back({20.0f + float(h % 760) + 0.37f, 20.0f + float((h >> 10) % 560) + 0.61f,
                                 float((h >> 20) % 628) / 100.0f});
        }
    }
};

const Pictures& Scene() {
    static const Pictures pictures;
    return pictures;
}

// ---- pixman ----

std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& src) {
    // Pixman's operators expect colour already multiplied by alpha. Adding 127 rounds to nearest:
    // green 192 at alpha 243 gives 46783 / 255 = 183, where plain truncation would give 182.
    std::vector<uint32_t> out(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        uint32_t p = src[i], a = p >> 24;
        auto m = [a](uint32_t c) { return (c * a + 127) / 255; };
        out[i] = a << 24 | m((p >> 16) & 0xFF) << 16 | m((p >> 8) & 0xFF) << 8 | m(p & 0xFF);
    }
    return out;
}

class PixmanScene {
public:
    PixmanScene() {
        const Pictures& s = Scene();
        bgBits_ = Premultiplied(s.background);
        spriteBits_ = Premultiplied(s.sprite);
        particleBits_ = Premultiplied(s.particle);
        // The picture images use the vectors' memory directly, so the vectors must not be resized
        // while the images live. For the last two, null bits make pixman allocate the storage.
        bg_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, bgBits_.data(), kW * 4);
        sprite_ =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteSize, kSpriteSize, spriteBits_.data(), kSpriteSize * 4);
        particle_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, kParticleSize, kParticleSize, particleBits_.data(),
                                             kParticleSize * 4);
        pixman_image_set_filter(particle_, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        target_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, nullptr, kW * 4);
        screen_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, nullptr, kW * 4);
    }
    ~PixmanScene() {
        for (pixman_image_t* i : {bg_, sprite_, particle_, target_, screen_}) pixman_image_unref(i);
    }

    void Frame() {
        const Pictures& s = Scene();
        pixman_image_composite32(PIXMAN_OP_SRC, bg_, nullptr, target_, 0, 0, 0, 0, 0, 0, kW, kH);
        for (const auto& p : s.sprites)
            pixman_image_composite32(PIXMAN_OP_OVER, sprite_, nullptr, target_, 0, 0, 0, 0, int(p.x), int(p.y),
                                     kSpriteSize, kSpriteSize);
        for (const auto& p : s.particles) {
            // Destination pixel -> particle texel: rotate back about the particle's centre.
            double c = std::cos(p.angle), sn = std::sin(p.angle);
            pixman_transform_t t;
            std::memset(&t, 0, sizeof t);
            t.matrix[0][0] = pixman_double_to_fixed(c);
            t.matrix[0][1] = pixman_double_to_fixed(sn);
            // The offset makes the particle's position land on texel coordinate (16, 16), the
            // middle of the 32x32 picture: c * p.x + sn * p.y cancels and 16 remains.
            t.matrix[0][2] = pixman_double_to_fixed(16.0 - (c * p.x + sn * p.y));
            t.matrix[1][0] = pixman_double_to_fixed(-sn);
            t.matrix[1][1] = pixman_double_to_fixed(c);
            t.matrix[1][2] = pixman_double_to_fixed(16.0 - (-sn * p.x + c * p.y));
            t.matrix[2][2] = pixman_fixed_1;
            pixman_image_set_transform(particle_, &t);
            // The box reaches 23 pixels either way, about the half diagonal 16 * sqrt(2) = 22.6 of
            // a turned square; p.x = 100.37 gives columns 77 to 122. The source position is x0, y0
            // as well, because the transform expects target coordinates. Near an edge x0 can be
            // negative, and pixman clips it.
            int x0 = int(p.x) - 23, y0 = int(p.y) - 23;
            pixman_image_composite32(PIXMAN_OP_ADD, particle_, nullptr, target_, x0, y0, 0, 0, x0, y0, 46, 46);
        }
        pixman_image_composite32(PIXMAN_OP_SRC, target_, nullptr, screen_, 0, 0, 0, 0, 0, 0, kW, kH);
    }

private:
    std::vector<uint32_t> bgBits_, spriteBits_, particleBits_;
    pixman_image_t *bg_, *sprite_, *particle_, *target_, *screen_;
};

// ---- the renderer ----

// Queues the frame's quads when the traversal reaches it.
class QuadNode : public TransformNode {
public:
    bool Draw(Gfx* renderer) override {
        for (const GfxQuad& q : quads) renderer->AddQuad(&q);
        return true;
    }
    // Queued in this order every frame, so the background must come first, then the sprites, then
    // the particles.
    std::vector<GfxQuad> quads;
};

class RendererScene {
public:
    explicit RendererScene(int bands) {
        gfx_ = std::make_unique<Gfx_DX8>();
        gfx_->Init(kW, kH, true, 32, false, true);
        gfx_->GetDevice()->SetBandCount(bands);
        const Pictures& s = Scene();
        background_ = Upload(s.background, kW, kH, 1024, 1024);
        sprite_ = Upload(s.sprite, kSpriteSize, kSpriteSize, 256, 256);
        particle_ = Upload(s.particle, kParticleSize, kParticleSize, 32, 32);

        // The node goes with the root it is attached to, so node_ is a plain pointer that must not
        // be deleted here.
        node_ = new QuadNode();
        node_->SetParent(gfx_->GetRootNode(), false);
        auto quad = [](int32_t texture, uint32_t blend, float x, float y, float w, float h, float u1, float v1) {
            GfxQuad q;
            q.texture = texture;
            q.blend = blend;
            q.SetRect(math::rect(x, y, x + w, y + h));
            q.SetUV(0.0f, 0.0f, u1, v1);
            return q;
        };
        // The texture coordinates stop where the uploaded pixels stop: 800 / 1024 = 0.78125 across
        // and 600 / 1024 = 0.5859375 down. Going to 1 would take in texels Upload never wrote.
        node_->quads.push_back(quad(background_, BLEND_COPY, 0, 0, kW, kH, kW / 1024.0f, kH / 1024.0f));
        for (const auto& p : s.sprites)
            node_->quads.push_back(quad(sprite_, BLEND_NORMAL, p.x, p.y, kSpriteSize, kSpriteSize, kSpriteSize / 256.0f,
                                        kSpriteSize / 256.0f));
        for (const auto& p : s.particles) {
            GfxQuad q;
            q.texture = particle_;
            q.blend = BLEND_ADDITIVE;
            q.SetUV(0.0f, 0.0f, 1.0f, 1.0f);
            math::matrix3 m(true);
            m.SetRotation(p.angle);
            m.SetTranslation(math::vector2(p.x + 0.5f, p.y + 0.5f));
            q.SetRectTransformed(math::rect(-16.0f, -16.0f, 16.0f, 16.0f), m);
            node_->quads.push_back(q);
        }
    }

    ~RendererScene() {
        for (int32_t t : {background_, sprite_, particle_}) gfx_->ReleaseTexture(t);
        gfx_.reset();  // the scene goes with the renderer's root
    }

    // One particle moves a little each frame, as a live scene's do: the frame
    // is replayed whole every time (an unchanged frame would not be, see
    // SwDevice::Flush).
    void Frame() {
        // The constructor queues the particles last and in order, so quads.back() belongs to
        // particles.back(); a quad queued after them would break this pairing.
        const Pictures::Placed& p = Scene().particles.back();
        math::matrix3 m(true);
        m.SetRotation(p.angle);
        // The shift cycles through 97 steps from 0 to 96 / 128 = 0.75 pixel, so consecutive frames
        // differ while the particle never drifts away.
        m.SetTranslation(math::vector2(p.x + 0.5f + float(++frame_ % 97) / 128.0f, p.y + 0.5f));
        node_->quads.back().SetRectTransformed(math::rect(-16.0f, -16.0f, 16.0f, 16.0f), m);
        gfx_->Render();
    }

private:
    // Fills the top left w by h texels of a tw by th texture, which must be at least that large.
    // Rows are copied one at a time because locked rows lie pitch bytes apart: a sprite row is 600
    // bytes in a 256-texel row.
    int32_t Upload(const std::vector<uint32_t>& pixels, int w, int h, int tw, int th) {
        const int32_t t = gfx_->CreateTexture(tw, th, 0);
        int32_t pitch = 0;
        auto* bits = static_cast<uint8_t*>(gfx_->LockTexture(t, &pitch));
        for (int y = 0; y < h; ++y) std::memcpy(bits + y * pitch, &pixels[size_t(y) * w], size_t(w) * 4);
        gfx_->UnlockTexture(t);
        return t;
    }

    std::unique_ptr<Gfx_DX8> gfx_;
    QuadNode* node_ = nullptr;
    int32_t background_ = -1, sprite_ = -1, particle_ = -1;
    uint32_t frame_ = 0;
};

void BM_PixmanHeavyScene(benchmark::State& state) {
    PixmanScene scene;
    for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_PixmanHeavyScene)->Unit(benchmark::kMillisecond);

void BM_DeviceHeavyScene(benchmark::State& state) {
    RendererScene scene(static_cast<int>(state.range(0)));
    // One frame outside the loop keeps first-frame costs out of the measurement.
    scene.Frame();
    for (auto _ : state) scene.Frame();
}
// The device draws on band threads: the wall clock is the measure.
BENCHMARK(BM_DeviceHeavyScene)
    ->ArgName("bands")
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

platform::win::LResult PresentWindowProc(platform::win::WindowHandle window, uint32_t message,
                                         platform::win::WParam wParam, platform::win::LParam lParam) {
    return platform::win::DefWindowProc(window, message, wParam, lParam);
}

void BM_PresentScaled(benchmark::State& state) {
    namespace win = platform::win;
    using namespace platform::d3d;
    // The backend is configured while this function still owns it, and installed before the class
    // and window are created.
    auto backend = std::make_unique<win::HeadlessBackend>();
    backend->SetDesktop(1920, 1080);
    win::SetBackend(std::move(backend));
    win::WindowClass cls;
    cls.proc = PresentWindowProc;
    cls.name = "QhBenchPresent";
    win::RegisterClass(cls);
    win::WindowHandle window =
        win::CreateWindowEx(0, cls.name, "present", win::WS_POPUP, 0, 0, 1920, 1080, nullptr);
    SetPresentCallback([](WindowHandle w, const uint32_t* argb, int width, int height, int pitch, bool vsync,
                          const win::Picture& picture) { win::PresentPixels(w, argb, width, height, pitch, vsync, picture); });
    Direct3D* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    PresentParams params{};
    params.backBufferWidth = kW;
    params.backBufferHeight = kH;
    params.backBufferFormat = D3DFMT_X8R8G8B8;
    params.backBufferCount = 1;
    params.swapEffect = D3DSWAPEFFECT_DISCARD;
    params.deviceWindow = window;
    params.windowed = true;
    // Stays null unless creation succeeds, so the cleanup can serve both paths. The || order means
    // CreateDevice is reached only with a window and a d3d object.
    Device* device = nullptr;
    if (!window || !d3d ||
        platform::Failed(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device))) {
        state.SkipWithError("no window or device");
    } else {
        uint32_t colour = 0xFF102030u;
        for (auto _ : state) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, colour++, 1.0f, 0);
            device->Present(nullptr, nullptr, nullptr, nullptr);
        }
        state.counters["frames_per_second"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    // Runs after success and failure alike: the device goes before its Direct3D object, the
    // callback before the window, the window before its class, and the backend last.
    if (device) device->Release();
    if (d3d) d3d->Release();
    SetPresentCallback(nullptr);
    if (window) win::DestroyWindow(window);
    win::UnregisterClass(cls.name);
    win::ResetForTests();
    win::SetBackend(nullptr);
}
BENCHMARK(BM_PresentScaled)->Unit(benchmark::kMicrosecond);

}  // namespace
