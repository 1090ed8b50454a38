// Pixel rules that are checked value by value: exact copies, coverage, alpha
// reference, white defaults, lines, and sameness across fast paths and bands.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <thread>

#include "DeviceFixture.h"
#include "platform/d3d/sw/Objects.h"
#include "platform/testing/Png.h"

namespace d3dtest {
namespace {

uint32_t Noise(int x, int y) {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

using Raster = DeviceTest;

// A texture of padded's size that keeps only the picture and its edge,
// [0, w] x [0, h]: made by a lock of those texels alone, as the renderer
// makes one.
Ptr<Texture> PartTexture(Device* device, const Image& padded, int w, int h) {
    Ptr<Texture> part;
    EXPECT_EQ(device->CreateTexture(padded.width, padded.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, part.Out()),
              platform::S_OK);
    const Rect edge{0, 0, w + 1, h + 1};
    LockedRect lr;
    if (!part || part->LockRect(0, &lr, &edge, 0) != platform::S_OK) {
        ADD_FAILURE() << "no part texture";
        return part;
    }
    for (int y = 0; y <= h; ++y)
        std::memcpy(static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch, &padded.pixels[size_t(y) * padded.width],
                    size_t(w + 1) * 4);
    part->UnlockRect(0);
    return part;
}

TEST_F(Raster, TexelAlignedQuadAtHalfPixelCopiesTheSourceExactly) {
    Image src = MakeImage(50, 40, [](int x, int y) { return Noise(x, y); });
    Ptr<Texture> tex = MakeTexture(src);
    Target t = MakeTarget(64, 48);
    RendererStates();
    ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
    dev()->SetTexture(0, tex.get());
    for (bool fast : {true, false}) {
        for (uint32_t filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
            SCOPED_TRACE(std::string(fast ? "fast " : "general ") + (filter == D3DTEXF_LINEAR ? "linear" : "point"));
            dev()->SetFastPaths(fast);
            SetFilter(0, filter);
            dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            DrawQuad(AlignedQuad(7, 3, 50, 40));
            Image out = ReadTarget(t);
            for (int y = 0; y < 48; ++y) {
                for (int x = 0; x < 64; ++x) {
                    bool inside = x >= 7 && x < 57 && y >= 3 && y < 43;
                    ASSERT_EQ(out.At(x, y), inside ? src.At(x - 7, y - 3) : 0u) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(Raster, FullScreenCopyToTheBackBufferKeepsEveryColour) {
    // The renderer's last step: its off-screen target onto the back buffer with word 9.
    DestroyDevice();
    CreateDevice(800, 600);
    Image src = MakeImage(800, 600, [](int x, int y) { return 0xFF000000u | (Noise(x, y) & 0xFFFFFF); });
    Target t = MakeTarget(800, 600);
    Ptr<Texture> pic = MakeTexture(src);
    RendererStates();
    ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
    dev()->SetTexture(0, pic.get());
    DrawQuad(AlignedQuad(0, 0, 800, 600));
    Ptr<Surface> back;
    dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Out());
    dev()->SetRenderTarget(back.get(), nullptr);
    dev()->SetTexture(0, t.texture.get());
    DrawQuad(AlignedQuad(0, 0, 800, 600));
    dev()->SetTexture(0, nullptr);
    ASSERT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
    Image shown = dev()->LastPresented();
    ASSERT_EQ(shown.width, 800);
    EXPECT_TRUE(shown.pixels == src.pixels);
}

TEST_F(Raster, SharedEdgesAreCoveredExactlyOnce) {
    // Additive quarter-grey quads tiling the target with fractional, shared and
    // diagonal edges: every pixel must be hit once, so every pixel reads 0x40.
    Target t = MakeTarget(61, 47);
    RendererStates();
    ApplyBlend({"add", D3DBLEND_ONE, D3DBLEND_ONE});
    dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    const float xs[] = {-0.5f, 10.25f, 17.5f, 30.0f, 44.75f, 60.5f};
    const float ys[] = {-0.5f, 3.0f, 19.5f, 33.125f, 46.5f};
    std::vector<TVertex> v;
    for (int j = 0; j + 1 < 5; ++j) {
        for (int i = 0; i + 1 < 6; ++i) {
            Quad q{xs[i], ys[j], xs[i + 1], ys[j + 1]};
            for (uint32_t& c : q.colours) c = 0x40404040;
            AppendQuad(&v, q);
        }
    }
    // A fan of triangles around an interior point over one more layer.
    const float cx = 23.3f, cy = 21.7f;
    const float ring[][2] = {{-0.5f, -0.5f}, {30.0f, -0.5f}, {60.5f, -0.5f}, {60.5f, 20.0f}, {60.5f, 46.5f},
                             {29.5f, 46.5f}, {-0.5f, 46.5f}, {-0.5f, 13.0f}, {-0.5f, -0.5f}};
    for (int k = 0; k + 1 < 9; ++k) {
        v.push_back({cx, cy, 0.5f, 1.0f, 0x40404040, 0, 0, 0, 0});
        v.push_back({ring[k][0], ring[k][1], 0.5f, 1.0f, 0x40404040, 0, 0, 0, 0});
        v.push_back({ring[k + 1][0], ring[k + 1][1], 0.5f, 1.0f, 0x40404040, 0, 0, 0, 0});
    }
    DrawTVertices(v);
    Image out = ReadTarget(t);
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 61; ++x) ASSERT_EQ(out.At(x, y), 0x80808080u) << x << "," << y;
}

TEST_F(Raster, EmptyStageAndMissingVertexColourAreWhite) {
    Target t = MakeTarget(16, 16);
    RendererStates();
    ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
    dev()->SetTexture(0, nullptr);
    Quad q = AlignedQuad(0, 0, 8, 16);
    for (uint32_t& c : q.colours) c = 0x80336699;
    DrawQuad(q);
    // Positions only: no colour in the format.
    struct P {
        float x, y, z, rhw;
    } verts[] = {{7.5f, -0.5f, 0.5f, 1},  {15.5f, -0.5f, 0.5f, 1}, {7.5f, 15.5f, 0.5f, 1},
                 {15.5f, -0.5f, 0.5f, 1}, {15.5f, 15.5f, 0.5f, 1}, {7.5f, 15.5f, 0.5f, 1}};
    Ptr<VertexBuffer> vb;
    ASSERT_EQ(dev()->CreateVertexBuffer(sizeof verts, 0, D3DFVF_XYZRHW, D3DPOOL_MANAGED, vb.Out()), platform::S_OK);
    uint8_t* data;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, verts, sizeof verts);
    vb->Unlock();
    dev()->SetStreamSource(0, vb.get(), sizeof(P));
    dev()->SetVertexShader(D3DFVF_XYZRHW);
    ASSERT_EQ(dev()->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), platform::S_OK);
    Image out = ReadTarget(t);
    EXPECT_EQ(out.At(3, 5), 0x80336699u);
    EXPECT_EQ(out.At(12, 5), 0xFFFFFFFFu);
}

TEST_F(Raster, AlphaReferencePassesAlphaUpToTheReference) {
    Image ramp = MakeImage(256, 1, [](int x, int) { return uint32_t(x) << 24 | 0x00C0FFEEu; });
    Ptr<Texture> tex = MakeTexture(ramp);
    Target t = MakeTarget(256, 2);
    RendererStates();
    dev()->SetTexture(0, tex.get());
    for (bool fast : {true, false}) {
        dev()->SetFastPaths(fast);
        for (uint32_t ref : {0u, 126u, 253u}) {
            SCOPED_TRACE(ref);
            ApplyBlend({"alpharef", D3DBLEND_ONE, D3DBLEND_ZERO, true, ref});
            dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0x11223344, 1.0f, 0);
            DrawQuad(AlignedQuad(0, 0, 256, 2));
            Image out = ReadTarget(t);
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(out.At(x, 1), uint32_t(x) <= ref ? ramp.At(x, 0) : 0x11223344u) << x;
        }
    }
}

TEST_F(Raster, LinesLeaveOutTheirLastPixel) {
    Target t = MakeTarget(32, 32);
    RendererStates();
    ApplyBlend({"line", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA});
    dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev()->SetTexture(0, nullptr);
    std::vector<TVertex> v = {
        {2, 2, 0, 1, 0xFFFF0000, 0, 0, 0, 0},   {12, 2, 0, 1, 0xFFFF0000, 0, 0, 0, 0},   // right
        {20, 5, 0, 1, 0xFF00FF00, 0, 0, 0, 0},  {20, 15, 0, 1, 0xFF00FF00, 0, 0, 0, 0},  // down
        {15, 20, 0, 1, 0xFF0000FF, 0, 0, 0, 0}, {5, 20, 0, 1, 0xFF0000FF, 0, 0, 0, 0},   // left
        {3, 30, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0},  {9, 24, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0},   // up-right diagonal
    };
    DrawTVertices(v, D3DPT_LINELIST);
    Image out = ReadTarget(t);
    auto lit = [&](int x, int y) { return out.At(x, y) != 0xFF000000u; };
    for (int x = 2; x < 12; ++x) EXPECT_TRUE(lit(x, 2)) << x;
    EXPECT_FALSE(lit(12, 2));
    EXPECT_FALSE(lit(1, 2));
    for (int y = 5; y < 15; ++y) EXPECT_TRUE(lit(20, y)) << y;
    EXPECT_FALSE(lit(20, 15));
    for (int x = 6; x <= 15; ++x) EXPECT_TRUE(lit(x, 20)) << x;
    EXPECT_FALSE(lit(5, 20));
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(lit(3 + k, 30 - k)) << k;
    EXPECT_FALSE(lit(9, 24));
    int count = 0;
    for (uint32_t p : out.pixels) count += p != 0xFF000000u;
    EXPECT_EQ(count, 10 + 10 + 10 + 6);
}

TEST_F(Raster, DrawsRecordedBeforeALockSeeTheOldTexels) {
    Image before = MakeImage(8, 8, [](int, int) { return 0xFF112233u; });
    Ptr<Texture> tex = MakeTexture(before);
    Target t = MakeTarget(8, 8);
    RendererStates();
    ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
    dev()->SetTexture(0, tex.get());
    dev()->BeginScene();
    DrawQuad(AlignedQuad(0, 0, 8, 4));  // recorded, not yet replayed
    LockedRect lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), platform::S_OK);
    for (int i = 0; i < 64; ++i) static_cast<uint32_t*>(lr.bits)[i] = 0xFF445566u;
    tex->UnlockRect(0);
    DrawQuad(AlignedQuad(0, 4, 8, 4));
    dev()->EndScene();
    Image out = ReadTarget(t);
    EXPECT_EQ(out.At(2, 1), 0xFF112233u);
    EXPECT_EQ(out.At(2, 6), 0xFF445566u);

    // A lock of the back buffer shows what was drawn into it before.
    Ptr<Surface> back;
    dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Out());
    dev()->SetRenderTarget(back.get(), nullptr);
    DrawQuad(AlignedQuad(0, 0, 8, 8));
    ASSERT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), platform::S_OK);
    EXPECT_EQ(static_cast<uint32_t*>(lr.bits)[3 * 128 + 3], 0xFF445566u);
    back->UnlockRect();
}

TEST_F(Raster, BrokenGeometryIsDroppedOrRefusedWithoutHarm) {
    Image img = MakeImage(4, 4, [](int x, int y) { return 0xFF000000u | uint32_t(x * 60 + y); });
    Ptr<Texture> tex = MakeTexture(img);
    Target t = MakeTarget(16, 16);
    RendererStates();
    ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
    dev()->SetTexture(0, tex.get());
    dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<TVertex> v;
    AppendQuad(&v, Quad{nan, 0, 8, 8});
    AppendQuad(&v, Quad{-inf, 0, inf, 8});
    AppendQuad(&v, Quad{-1e30f, -1e30f, 1e30f, 1e30f, nan, 0, 1e30f, -inf});  // covers all, absurd texels
    DrawTVertices(v);
    DrawTVertices({{-1e30f, 3, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0}, {1e30f, 5, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0}},
                  D3DPT_LINELIST);
    Image out = ReadTarget(t);
    for (uint32_t p : out.pixels) EXPECT_EQ(p >> 24, 0xFFu);  // drawn or not, every pixel is a texel or the clear

    // Indices and vertex ranges beyond the buffers are refused.
    Ptr<IndexBuffer> ib;
    ASSERT_EQ(dev()->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, ib.Out()), platform::S_OK);
    uint8_t* data;
    ib->Lock(0, 0, &data, 0);
    const uint16_t idx[6] = {0, 1, 2, 1, 3, 60000};
    std::memcpy(data, idx, sizeof idx);
    ib->Unlock();
    dev()->SetIndices(ib.get(), 0);
    EXPECT_EQ(dev()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 2), D3DERR_INVALIDCALL);  // past the indices
    EXPECT_EQ(dev()->DrawPrimitive(D3DPT_TRIANGLELIST, 65536 / sizeof(TVertex) - 2, 1), D3DERR_INVALIDCALL);
    dev()->SetVertexShader(0x7);  // not a vertex format the device reads
    EXPECT_EQ(dev()->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
}

// Random quads through every blend kind, filter, alignment and test: the bytes
// must not depend on the fast paths or on the number of bands.
TEST_F(Raster, FastPathsAndBandCountsGiveIdenticalBytes) {
    std::mt19937 rng(20240611);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    Image texA = MakeImage(64, 32, [](int x, int y) { return Noise(x, y) | (x < 8 ? 0xFF000000u : 0u); });
    Image texB = MakeImage(16, 16, [](int x, int y) { return 0xFF000000u | Noise(y, x); });
    Ptr<Texture> a = MakeTexture(texA), b = MakeTexture(texB);
    const BlendSetup blends[] = {
        {"normal", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
        {"add", D3DBLEND_ONE, D3DBLEND_ONE},
        {"copy", D3DBLEND_ONE, D3DBLEND_ZERO},
        {"color", D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
        {"destalpha", D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA},
        {"sat", D3DBLEND_SRCALPHASAT, D3DBLEND_ONE},
        {"alpharef", D3DBLEND_ONE, D3DBLEND_ZERO, true, 140},
    };
    struct Draw {
        Quad q;
        int blend, texture, filter, address;
        int depth;  // 0 off, 1 test and write, 2 test only
    };
    std::vector<Draw> draws;
    for (int i = 0; i < 300; ++i) {
        Draw d;
        int kind = pick(3);
        if (kind == 0) {  // texel aligned
            int x = pick(110) - 10, y = pick(70) - 10, w = 1 + pick(64), h = 1 + pick(32);
            d.q = AlignedQuad(x, y, w, h);
            d.q.u0 = float(pick(8)) / 64;
            d.q.v0 = float(pick(4)) / 32;
            d.q.u1 = d.q.u0 + float(w) / 64;
            d.q.v1 = d.q.v0 + float(h) / 32;
        } else {
            float x = uni(-20, 100), y = uni(-20, 60);
            d.q = Quad{x, y, x + uni(0.2f, 60), y + uni(0.2f, 40)};
            d.q.u0 = uni(-1, 1);
            d.q.v0 = uni(-1, 1);
            d.q.u1 = uni(-1, 2);
            d.q.v1 = uni(-1, 2);
        }
        bool flat = pick(2) == 0;
        uint32_t base = pick(3) == 0 ? 0xFFFFFFFFu : rng();
        for (uint32_t& c : d.q.colours) c = flat ? base : rng();
        d.q.z = uni(-0.2f, 1.2f);
        d.blend = pick(7);
        d.texture = pick(3);
        d.filter = pick(2) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        d.address = 1 + pick(3);
        d.depth = i < 100 ? 2 * pick(2) : pick(3);  // test-only draws first, over the cleared depth
        draws.push_back(d);
    }
    auto render = [&](bool fast, int bands) {
        dev()->SetFastPaths(fast);
        dev()->SetBandCount(bands);
        Target t = MakeTarget(97, 61);
        RendererStates();
        dev()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80402010, 1.0f, 0);
        dev()->BeginScene();
        for (const Draw& d : draws) {
            ApplyBlend(blends[d.blend]);
            dev()->SetTexture(0, d.texture == 0 ? nullptr : d.texture == 1 ? a.get() : b.get());
            SetFilter(0, d.filter);
            SetAddress(0, d.address);
            dev()->SetRenderState(D3DRS_ZENABLE, d.depth != 0);
            dev()->SetRenderState(D3DRS_ZWRITEENABLE, d.depth == 1);
            DrawQuad(d.q);
        }
        dev()->EndScene();
        return ReadTarget(t);
    };
    Image reference = render(false, 1);
    for (bool fast : {true, false}) {
        for (int bands : {1, 2, 3, 8}) {
            SCOPED_TRACE(std::string(fast ? "fast" : "general") + " bands " + std::to_string(bands));
            Image out = render(fast, bands);
            EXPECT_EQ(platform::testing::CompareImages(out, reference).pixels, 0u);
        }
    }
    int distinct = 0;
    for (size_t i = 1; i < reference.pixels.size(); ++i) distinct += reference.pixels[i] != reference.pixels[i - 1];
    EXPECT_GT(distinct, 2000) << "the scene should cover the target with varied pixels";
}

// A padded picture written through a lock of only the picture and its
// repeated edge: the device keeps about the picture's bytes, yet every draw
// (any filter, addressing mode, path and band count, reaching far into the
// padding) gives the bytes of the same texture written whole, and a lock of
// the whole texture, on the device's thread or on another after draws used
// it, shows and takes the whole layout.
TEST_F(Raster, APictureLockedAsAPartDrawsAndLocksAsTheWholeTexture) {
    struct Case {
        int width, height, paddedWidth, paddedHeight;
    };
    // A small texture (sampled from a padded copy) and a larger one.
    for (const Case& c : {Case{45, 21, 64, 32}, Case{300, 130, 512, 256}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        const int w = c.width, h = c.height;
        // The picture with its edge as the renderer pads it, 0 past them.
        Image padded(c.paddedWidth, c.paddedHeight);
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x)
                padded.At(x, y) = Noise(std::min(x, w - 1), std::min(y, h - 1)) | (x < 10 ? 0xFF000000u : 0u);
        const size_t floor = StoreBytes();
        Ptr<Texture> part;
        ASSERT_EQ(dev()->CreateTexture(c.paddedWidth, c.paddedHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       part.Out()),
                  platform::S_OK);
        const Rect edge{0, 0, w + 1, h + 1};
        LockedRect lr;
        ASSERT_EQ(part->LockRect(0, &lr, &edge, 0), platform::S_OK);
        ASSERT_GE(lr.pitch, (w + 1) * 4);
        for (int y = 0; y <= h; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch, &padded.pixels[size_t(y) * padded.width],
                        size_t(w + 1) * 4);
        part->UnlockRect(0);
        const size_t partBytes = StoreBytes() - floor;
        EXPECT_GE(partBytes, size_t(w + 1) * (h + 1) * 4);
        EXPECT_LE(partBytes, size_t(w + 2) * (h + 2) * 4) << "of " << size_t(c.paddedWidth) * c.paddedHeight * 4;
        Ptr<Texture> whole = MakeTexture(padded);

        std::mt19937 rng(20261216);
        auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
        struct Draw {
            Quad q;
            int filter, address;
            bool add;
        };
        std::vector<Draw> draws;
        for (int i = 0; i < 160; ++i) {
            Draw d;
            const int kind = pick(3);
            if (kind == 0) {  // texel aligned, over the picture's right or bottom border
                const int x = pick(60) - 10, y = pick(40) - 10, qw = 1 + pick(40), qh = 1 + pick(30);
                d.q = AlignedQuad(x, y, qw, qh);
                d.q.u0 = float(w - pick(20)) / c.paddedWidth;
                d.q.v0 = float(h - pick(12)) / c.paddedHeight;
                d.q.u1 = d.q.u0 + float(qw) / c.paddedWidth;
                d.q.v1 = d.q.v0 + float(qh) / c.paddedHeight;
            } else {  // magnified, minified, mirrored, reaching past the texture
                const float x = uni(-20, 100), y = uni(-20, 60);
                d.q = Quad{x, y, x + uni(0.2f, 80), y + uni(0.2f, 50)};
                d.q.u0 = uni(-1.5f, 1.5f);
                d.q.v0 = uni(-1.5f, 1.5f);
                d.q.u1 = kind == 1 ? d.q.u0 + uni(-0.2f, 0.2f) : uni(-1.5f, 2.5f);
                d.q.v1 = kind == 1 ? d.q.v0 + uni(-0.2f, 0.2f) : uni(-1.5f, 2.5f);
            }
            for (uint32_t& colour : d.q.colours) colour = pick(2) ? 0xFFFFFFFFu : rng();
            d.filter = pick(2) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
            d.address = 1 + pick(3);
            d.add = pick(3) == 0;
            draws.push_back(d);
        }
        auto render = [&](Texture* tex, bool fast, int bands) {
            dev()->SetFastPaths(fast);
            dev()->SetBandCount(bands);
            Target t = MakeTarget(97, 61);
            RendererStates();
            dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80402010, 1.0f, 0);
            dev()->BeginScene();
            dev()->SetTexture(0, tex);
            for (const Draw& d : draws) {
                ApplyBlend(d.add ? BlendSetup{"add", D3DBLEND_ONE, D3DBLEND_ONE}
                                 : BlendSetup{"normal", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA});
                SetFilter(0, d.filter);
                SetAddress(0, d.address);
                DrawQuad(d.q);
            }
            dev()->EndScene();
            dev()->SetTexture(0, nullptr);
            return ReadTarget(t);
        };
        for (bool fast : {true, false}) {
            for (int bands : {1, 3}) {
                SCOPED_TRACE(std::string(fast ? "fast" : "general") + " bands " + std::to_string(bands));
                const Image want = render(whole.get(), fast, bands);
                EXPECT_EQ(platform::testing::CompareImages(render(part.get(), fast, bands), want).pixels, 0u);
            }
        }

        // A whole lock from another thread, the texture used by draws: the
        // padded layout; what it writes in the picture goes back in place.
        Ptr<Surface> level;
        ASSERT_EQ(part->GetSurfaceLevel(0, level.Out()), platform::S_OK);
        const size_t drawn = StoreBytes();  // with the last target's
        auto lockWhole = [&](int x, int y, uint32_t value) {
            LockedRect whole;
            ASSERT_EQ(part->LockRect(0, &whole, nullptr, 0), platform::S_OK);
            ASSERT_EQ(whole.pitch, c.paddedWidth * 4);
            for (int row = 0; row < c.paddedHeight; ++row)
                ASSERT_EQ(std::memcmp(static_cast<uint8_t*>(whole.bits) + size_t(row) * whole.pitch,
                                      &padded.pixels[size_t(row) * padded.width], size_t(padded.width) * 4),
                          0)
                    << "row " << row;
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(whole.bits) + size_t(y) * whole.pitch)[x] = value;
            padded.At(x, y) = value;
            part->UnlockRect(0);
        };
        std::thread([&] { lockWhole(w - 1, h - 1, 0xFF0000FFu); }).join();
        const size_t wholeBytes = size_t(c.paddedWidth) * c.paddedHeight * 4;
        EXPECT_EQ(StoreBytes(), drawn) << "still a part";
        EXPECT_EQ(platform::testing::CompareImages(Read(level.get()), padded).pixels, 0u);
        // A write past the part, from another thread or on the device's: the
        // store takes the whole layout.
        if (c.width == 45) std::thread([&] { lockWhole(c.paddedWidth - 1, c.paddedHeight - 1, 0xFF00FF00u); }).join();
        else lockWhole(w + 3, 0, 0xFFFF0000u);
        EXPECT_EQ(platform::testing::CompareImages(Read(level.get()), padded).pixels, 0u);
        EXPECT_EQ(StoreBytes(), drawn - partBytes + wholeBytes);
        // Drawn again, the two agree.
        ASSERT_EQ(whole->LockRect(0, &lr, nullptr, 0), platform::S_OK);
        for (int y = 0; y < c.paddedHeight; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch, &padded.pixels[size_t(y) * padded.width],
                        size_t(padded.width) * 4);
        whole->UnlockRect(0);
        EXPECT_EQ(platform::testing::CompareImages(render(part.get(), true, 1), render(whole.get(), true, 1)).pixels,
                  0u);
        dev()->SetFastPaths(true);
        dev()->SetBandCount(1);
    }
}

// A whole lock from another thread that writes past the part of a texture a
// replay on band threads is sampling: moving the store to the whole layout
// there would free the part under the replay (and change the rows it reads),
// so the whole layout waits for the device's thread. The replay draws the
// picture whole whenever the lock comes; the next read has the write, and
// the part's block goes back then.
TEST_F(Raster, AWholeLockFromAnotherThreadMovesNothingAReplayReads) {
    // A part of 302 x 132 words: pages of its own.
    const int w = 300, h = 130, paddedWidth = 512, paddedHeight = 256;
    Image padded(paddedWidth, paddedHeight);
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x) padded.At(x, y) = Noise(std::min(x, w - 1), std::min(y, h - 1)) | 0xFF000000u;
    Ptr<Texture> whole = MakeTexture(padded);
    dev()->SetBandCount(3);
    Target t = MakeTarget(1024, 192);
    RendererStates();
    ApplyBlend({"add", D3DBLEND_ONE, D3DBLEND_ONE});
    SetAddress(0, D3DTADDRESS_CLAMP);
    // Sheared over the target, so that each span reads its texels from the
    // store itself (a texture this large has no padded copy, and the rows of
    // a span across texel rows are not shared), from the texels left of the
    // picture's last column and above its last row only: the texel the lock
    // writes is never sampled.
    auto record = [&](Texture* texture) {
        dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        dev()->BeginScene();
        dev()->SetTexture(0, texture);
        for (int i = 0; i < 12; ++i) {
            const float u0 = float(i) / paddedWidth, u1 = (w - 2.0f - float(i)) / paddedWidth;
            const float v1 = (h - 2.0f) / paddedHeight;
            const uint32_t c = 0xFF151515u;
            const TVertex tl{-0.5f, -0.5f, 0.5f, 1.0f, c, u0, 0, u0, 0};
            const TVertex tr{1023.5f, -0.5f, 0.5f, 1.0f, c, u1, v1 / 2, u1, v1 / 2};
            const TVertex bl{-0.5f, 191.5f, 0.5f, 1.0f, c, u0, v1 / 2, u0, v1 / 2};
            const TVertex br{1023.5f, 191.5f, 0.5f, 1.0f, c, u1, v1, u1, v1};
            DrawTVertices({tl, tr, bl, tr, br, bl});
        }
        dev()->SetTexture(0, nullptr);
    };
    record(whole.get());
    dev()->EndScene();
    const Image want = ReadTarget(t);
    const size_t partBytes = size_t(w + 2) * (h + 2) * 4, wholeBytes = size_t(paddedWidth) * paddedHeight * 4;
    Image written = padded;
    written.At(w + 3, 0) = 0xFF00FF00u;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        Ptr<Texture> part = PartTexture(dev(), padded, w, h);
        ASSERT_TRUE(part);
        const size_t before = StoreBytes();
        record(part.get());
        // Started now, the lock (a copy of the whole layout, its check and
        // the unlock) ends while the replay that EndScene runs is under way.
        std::thread locker([&] {
            LockedRect all;
            ASSERT_EQ(part->LockRect(0, &all, nullptr, 0), platform::S_OK);
            EXPECT_EQ(all.pitch, paddedWidth * 4);
            static_cast<uint32_t*>(all.bits)[w + 3] = 0xFF00FF00u;
            part->UnlockRect(0);
        });
        dev()->EndScene();
        locker.join();
        EXPECT_EQ(platform::testing::CompareImages(ReadTarget(t), want).pixels, 0u);
        Ptr<Surface> level;
        ASSERT_EQ(part->GetSurfaceLevel(0, level.Out()), platform::S_OK);
        EXPECT_EQ(platform::testing::CompareImages(Read(level.get()), written).pixels, 0u);
        EXPECT_EQ(StoreBytes(), before - partBytes + wholeBytes);
    }
    dev()->SetBandCount(1);
}

// Locks from another thread of a texture draws have sampled, before the
// device's thread takes the whole layout the first one left: each starts
// from what the one before wrote, and one that puts back what lies past the
// part keeps what the earlier ones wrote in it, outside its own rectangle too.
TEST_F(Raster, LocksFromAnotherThreadStartFromTheWholeLayoutWaitingForTheDevice) {
    const int w = 45, h = 21;
    Image padded(64, 32);
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x) padded.At(x, y) = Noise(std::min(x, w - 1), std::min(y, h - 1));
    Ptr<Texture> part = PartTexture(dev(), padded, w, h);
    ASSERT_TRUE(part);
    Target t = DrawSampling(part.get(), 64, 32);

    Image want = padded;
    std::thread([&] {
        // In the part and past it.
        LockedRect all;
        ASSERT_EQ(part->LockRect(0, &all, nullptr, 0), platform::S_OK);
        auto* row3 = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(all.bits) + size_t(3) * all.pitch);
        auto* row30 = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(all.bits) + size_t(30) * all.pitch);
        row3[3] = want.At(3, 3) = 0xFF0000FFu;
        row30[60] = 0xFF00FF00u;
        part->UnlockRect(0);
        // Past the part alone: it reads what the lock before wrote, and puts back what was there.
        const Rect corner{60, 30, 61, 31};
        LockedRect one;
        ASSERT_EQ(part->LockRect(0, &one, &corner, 0), platform::S_OK);
        EXPECT_EQ(*static_cast<uint32_t*>(one.bits), 0xFF00FF00u);
        *static_cast<uint32_t*>(one.bits) = padded.At(60, 30);
        part->UnlockRect(0);
    }).join();
    Ptr<Surface> level;
    ASSERT_EQ(part->GetSurfaceLevel(0, level.Out()), platform::S_OK);
    EXPECT_EQ(platform::testing::CompareImages(Read(level.get()), want).pixels, 0u);
}

// A lock from another thread that reaches past the part of a texture draws
// have sampled gets a copy of the whole layout; its unlock puts back its own
// rectangle, whether what it wrote lies in the part or past it: a write the
// device's thread made to the store outside the rectangle meanwhile stays.
TEST_F(Raster, AnUnlockFromAnotherThreadPutsBackOnlyItsRectangle) {
    const int w = 45, h = 21;
    Image padded(64, 32);
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x) padded.At(x, y) = Noise(std::min(x, w - 1), std::min(y, h - 1)) | 0xFF000000u;
    struct Case {
        const char* what;
        int x;  // the texel the lock writes, in row 5 of the rectangle [40, 50) x [5, 6)
    };
    for (const Case& c : {Case{"written in the part", 42}, Case{"written past the part", 48}}) {
        SCOPED_TRACE(c.what);
        Ptr<Texture> part = PartTexture(dev(), padded, w, h);
        ASSERT_TRUE(part);
        Target t = DrawSampling(part.get(), 64, 32);

        const Rect rect{40, 5, 50, 6};
        LockedRect locked;
        std::thread([&] { ASSERT_EQ(part->LockRect(0, &locked, &rect, 0), platform::S_OK); }).join();
        // The device's thread writes the store outside the rectangle.
        const platform::d3d::sw::StorePtr& store = static_cast<platform::d3d::sw::SwTexture*>(part.get())->Store();
        ASSERT_GT(store->WritableWidth(), 3);
        ASSERT_GT(store->WritableHeight(), 3);
        store->colour[size_t(3) * store->Columns() + 3] = 0xFF123456u;
        Image want = padded;
        want.At(3, 3) = 0xFF123456u;
        want.At(c.x, 5) = 0xFF0000FFu;
        std::thread([&] {
            static_cast<uint32_t*>(locked.bits)[c.x - rect.left] = 0xFF0000FFu;
            ASSERT_EQ(part->UnlockRect(0), platform::S_OK);
        }).join();
        Ptr<Surface> level;
        ASSERT_EQ(part->GetSurfaceLevel(0, level.Out()), platform::S_OK);
        const Image got = Read(level.get());
        EXPECT_EQ(got.At(3, 3), 0xFF123456u) << "the device's write went back to what the lock copied";
        EXPECT_EQ(platform::testing::CompareImages(got, want).pixels, 0u);
    }
}

// A draw may sample the target it draws into (a smear of the picture over
// itself). Each band then reads rows another band writes, so such a flush
// has to give the one-band picture whatever the band count.
TEST_F(Raster, DrawSamplingItsOwnTargetGivesTheOneBandPictureWithEveryBandCount) {
    Image src = MakeImage(64, 96, [](int x, int y) { return 0xFF000000u | (Noise(x, y) & 0xFFFFFF); });
    Ptr<Texture> pic = MakeTexture(src);
    auto render = [&](bool fast, int bands) {
        dev()->SetFastPaths(fast);
        dev()->SetBandCount(bands);
        Target t = MakeTarget(64, 96);
        RendererStates();
        dev()->BeginScene();
        ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
        SetFilter(0, D3DTEXF_POINT);
        dev()->SetTexture(0, pic.get());
        DrawQuad(AlignedQuad(0, 0, 64, 96));
        // The lower half stretched over the whole target: the top band reads
        // the rows the bottom band is overwriting, and the bottom band its own.
        ApplyBlend({"add", D3DBLEND_ONE, D3DBLEND_ONE});
        dev()->SetTexture(0, t.texture.get());
        Quad smear = AlignedQuad(0, 0, 64, 96);
        smear.v0 = 0.5f;
        smear.v1 = 1.0f;
        DrawQuad(smear);
        dev()->EndScene();
        dev()->SetTexture(0, nullptr);
        return ReadTarget(t);
    };
    Image reference = render(false, 1);
    for (bool fast : {false, true}) {
        for (int bands : {1, 2, 3, 8}) {
            SCOPED_TRACE(std::string(fast ? "fast" : "general") + " bands " + std::to_string(bands));
            EXPECT_EQ(platform::testing::CompareImages(render(fast, bands), reference).pixels, 0u);
        }
    }
    // The smear changed the picture: the second draw read something.
    EXPECT_NE(platform::testing::CompareImages(reference, src).pixels, 0u);
}

}  // namespace
}  // namespace d3dtest
