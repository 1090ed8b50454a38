// A flush that repeats an earlier one over unchanged stores is not replayed
// again, one that differs from it in a few draws or reads a store changed in
// a few rows replays only the rows that can change, and a colour clear that
// the next draw overwrites whole is not filled: every frame of a script that
// changes textures, pulses a small part of the target, locks the back buffer,
// reads the target, clears parts and tests depth between repeats shows the
// bytes of the device that replays every flush and every clear.
#include <gtest/gtest.h>

#include <vector>

#include "DeviceFixture.h"
#include "tests/common/SimdLevels.h"

namespace {

using namespace d3dtest;
using Image = d3dtest::Image;
using platform::simd::Level;
using testutil::ForcedSimdLevel;
using testutil::SimdLevels;

enum class Step {
    Menu,            // clears, a target texture drawn whole, sprites on it, the target scaled onto the back buffer
    ChangeTexels,    // a lock of the sprite texture writes other texels
    WriteTexels,     // ... and nothing is drawn (a movie's next picture before its frame)
    ReplaceSprite,   // the sprite texture released, another of the same size made
    WriteBackBuffer, // a lock of the back buffer writes pixels
    Add,             // an additive quad over what the back buffer holds
    Partial,         // clears of parts, quads that cover them or not
    Depth,           // a whole depth clear, quads tested against it
    Feedback,        // the target texture cleared, then drawn onto itself shifted
    Smear,           // the target texture drawn onto itself shifted, not cleared
    Tilted,          // draws whose depth varies a little over them, or past the far plane
    Pulse,           // the menu with a small quad in the target whose colour changes each time
    PulseEdge,       // ... at the target's bottom rows, the target wrapped onto the back buffer
    PulseTiled,      // ... inside, the target repeated over the back buffer
    Capture,         // the target copied into a texture of its own (a picture of the screen), then the menu
};

const char* Name(Step s) {
    static const char* names[] = {"menu", "change texels", "write texels", "replace sprite", "write back buffer",
                                  "add", "partial", "depth", "feedback", "smear", "tilted", "pulse",
                                  "pulse at the edge", "pulse, tiled", "capture"};
    return names[static_cast<int>(s)];
}

class RepeatedFrames : public DeviceTest {
protected:
    static Image SpriteImage(uint32_t seed) {
        Image img(12, 10);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                img.At(x, y) = (seed * 0x9E3779B9u) ^ (uint32_t(x) * 0x01030507u + uint32_t(y) * 0x0B0D1113u);
        return img;
    }

    void Solid(const Quad& q, uint32_t colour) {
        Quad c = q;
        for (uint32_t& k : c.colours) k = colour;
        dev()->SetTexture(0, nullptr);
        dev()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        dev()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        DrawQuad(c);
        StandardProgram();
    }

    // As the game draws a frame: the scene into a target texture (one flush),
    // then that texture onto the back buffer (another). A pulse adds a small
    // quad of another colour each time to the target.
    enum class Pulsing { None, Inside, AtTheEdge, Tiled };
    void Menu(Surface* back, Pulsing pulse = Pulsing::None) {
        dev()->SetRenderTarget(target_.surface.get(), target_.depth.get());
        ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), platform::S_OK);
        RendererStates();
        // A background that covers the target: its clear is dead.
        ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
        dev()->SetTexture(0, background_.get());
        DrawQuad(AlignedQuad(0, 0, 80, 60));
        // Sprites, magnified (texel rows shared along their spans) and blended.
        ApplyBlend({"normal", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA});
        dev()->SetTexture(0, sprite_.get());
        for (int i = 0; i < 3; ++i) {
            Quad q{3.25f + 21 * i, 4.5f + 9 * i, 40.75f + 13 * i, 31.0f + 9 * i};
            q.u0 = -0.2f;
            q.u1 = 1.3f;
            q.v0 = 0.1f;
            q.v1 = 0.9f;
            DrawQuad(q);
        }
        if (pulse != Pulsing::None) {
            ++pulses_;
            const uint32_t colour = 0x60000000u | (pulses_ * 0x2F1B07u & 0xFFFFFFu);
            Solid(pulse == Pulsing::AtTheEdge ? AlignedQuad(30, 57, 12, 3) : AlignedQuad(6 + int(pulses_ % 3), 20, 10, 5),
                  colour);
        }
        // The target scaled onto the whole back buffer: the back buffer's clear is dead too.
        dev()->SetRenderTarget(back, depth_.get());
        ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040u, 1.0f, 0), platform::S_OK);
        ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
        dev()->SetTexture(0, target_.texture.get());
        Quad full{-0.5f, -0.5f, 127.5f, 127.5f};
        if (pulse == Pulsing::AtTheEdge || pulse == Pulsing::Tiled) SetAddress(0, D3DTADDRESS_WRAP);
        if (pulse == Pulsing::Tiled) {
            full.v0 = -0.75f;
            full.v1 = 1.5f;
        }
        DrawQuad(full);
        SetAddress(0, D3DTADDRESS_MIRROR);
        dev()->SetTexture(0, nullptr);
    }

    void Partial(Surface* back) {
        dev()->SetRenderTarget(back, depth_.get());
        RendererStates();
        Rect a{10, 10, 50, 40}, b{60, 60, 100, 90}, c{0, 100, 128, 128};
        ASSERT_EQ(dev()->Clear(1, &a, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), platform::S_OK);
        ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
        Solid(AlignedQuad(0, 0, 30, 128), 0xFF800000u);  // covers a in part
        ASSERT_EQ(dev()->Clear(1, &b, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), platform::S_OK);
        ApplyBlend({"test", D3DBLEND_ONE, D3DBLEND_ZERO, true, 0x40});
        Solid(AlignedQuad(60, 60, 40, 30), 0x80FFFF00u);  // covers b whole, but fails the alpha test
        ASSERT_EQ(dev()->Clear(1, &c, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF00FFu, 0.25f, 0), platform::S_OK);
        dev()->SetRenderState(D3DRS_ZENABLE, 1);
        dev()->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
        Quad behind = AlignedQuad(0, 100, 128, 28);
        behind.z = 0.5f;
        Solid(behind, 0xFF00FFFFu);  // covers c whole, but behind its depth
        dev()->SetRenderState(D3DRS_ZENABLE, 0);
    }

    void Depth(Surface* back) {
        dev()->SetRenderTarget(back, depth_.get());
        RendererStates();
        ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101010u, 0.5f, 0), platform::S_OK);
        dev()->SetRenderState(D3DRS_ZENABLE, 1);
        dev()->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
        Quad nearQ = AlignedQuad(-10, -10, 148, 148);
        nearQ.z = 0.25f;
        Solid(nearQ, 0xFF406080u);  // covers the whole clear and passes: that clear is dead
        Quad far = AlignedQuad(20, 20, 50, 50);
        far.z = 0.75f;
        Solid(far, 0xFFFFFFFFu);
        dev()->SetRenderState(D3DRS_ZWRITEENABLE, 1);
        Quad mid = AlignedQuad(40, 40, 50, 50);
        mid.z = 0.375f;
        Solid(mid, 0xFFC0A000u);
        Quad next = AlignedQuad(60, 60, 50, 50);
        next.z = 0.4375f;
        Solid(next, 0xFF00A0C0u);  // behind the quad written just before, where they overlap
        dev()->SetRenderState(D3DRS_ZWRITEENABLE, 0);
        dev()->SetRenderState(D3DRS_ZENABLE, 0);
    }

    // One solid triangle over the whole back buffer whose depth goes from z
    // at its left edge to z + dz at its far right corner.
    void TiltedCover(float z, float dz, uint32_t colour) {
        std::vector<TVertex> v = {
            {-2.0f, -2.0f, z, 1.0f, colour, 0, 0, 0, 0},
            {300.0f, -2.0f, z + dz, 1.0f, colour, 0, 0, 0, 0},
            {-2.0f, 300.0f, z, 1.0f, colour, 0, 0, 0, 0},
        };
        dev()->SetTexture(0, nullptr);
        dev()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        dev()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        DrawTVertices(v);
        StandardProgram();
    }

    // Clears under draws tested against the cleared depth: one whose depth
    // differs by rounding noise over it covers its clear (dead), one whose
    // depth passes the far plane on the right does not (the clear shows there).
    void Tilted(Surface* back) {
        dev()->SetRenderTarget(back, depth_.get());
        RendererStates();
        dev()->SetRenderState(D3DRS_ZENABLE, 1);
        dev()->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
        ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0), platform::S_OK);
        TiltedCover(0.5f, 3e-7f, 0xFF70A0D0u);
        ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF405060u, 1.0f, 0), platform::S_OK);
        TiltedCover(0.5f, 2.5f, 0xFFE0C0A0u);
        dev()->SetRenderState(D3DRS_ZENABLE, 0);
    }

    // The target texture onto itself, one pixel right and down; then onto the back buffer.
    void Feedback(Surface* back, bool clear) {
        dev()->SetRenderTarget(target_.surface.get(), target_.depth.get());
        RendererStates();
        if (clear) Solid(AlignedQuad(10, 10, 20, 20), 0xFF00C000u);  // something for the clear to wipe
        if (clear) {
            ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF8000FFu, 1.0f, 0), platform::S_OK);
        }
        ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
        SetFilter(0, D3DTEXF_POINT);
        dev()->SetTexture(0, target_.texture.get());
        Quad q = AlignedQuad(-1, -1, 80, 60);
        q.x1 += 2;  // covers the whole target
        q.y1 += 2;
        DrawQuad(q);
        dev()->SetRenderTarget(back, depth_.get());
        ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0), platform::S_OK);
        DrawQuad(AlignedQuad(0, 0, 80, 60));
        dev()->SetTexture(0, nullptr);
    }

    // Runs the script (each step drawn or not, when `draw` is given); answers
    // every presented frame.
    // `targets`: the target texture's pixels after each step, read back.
    std::vector<Image> Run(const std::vector<Step>& script, bool fast, int bands,
                           const std::vector<bool>* draw = nullptr, std::vector<Image>* targets = nullptr,
                           std::vector<uint64_t>* pixels = nullptr) {
        dev()->SetFastPaths(fast);
        dev()->SetBandCount(bands);
        pulses_ = 0;
        target_ = MakeTarget(80, 60);
        EXPECT_EQ(dev()->CreateDepthStencilSurface(128, 128, D3DFMT_D16, D3DMULTISAMPLE_NONE, depth_.Out()),
                  platform::S_OK);
        background_ = MakeTexture(MakeImage(80, 60, [](int x, int y) {
            return 0xFF000000u | uint32_t(x * 3) << 16 | uint32_t(y * 4) << 8 | uint32_t((x ^ y) * 5 & 0xFF);
        }));
        sprite_ = MakeTexture(SpriteImage(1));
        Ptr<Surface> back;
        EXPECT_EQ(dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Out()), platform::S_OK);
        std::vector<Image> frames;
        uint32_t seed = 2;
        for (size_t i = 0; i < script.size(); ++i) {
            const Step s = script[i];
            if (draw) platform::d3d::SetRasterEnabled((*draw)[i]);
            switch (s) {
                case Step::Menu: Menu(back.get()); break;
                case Step::ChangeTexels:
                case Step::WriteTexels: {
                    LockedRect lr;
                    EXPECT_EQ(sprite_->LockRect(0, &lr, nullptr, 0), platform::S_OK);
                    for (int t : {13, 40, 77}) static_cast<uint32_t*>(lr.bits)[t] ^= 0x00FFFFFFu;
                    sprite_->UnlockRect(0);
                    if (s == Step::ChangeTexels) Menu(back.get());
                    break;
                }
                case Step::ReplaceSprite:
                    sprite_.Reset();
                    sprite_ = MakeTexture(SpriteImage(seed++));
                    Menu(back.get());
                    break;
                case Step::WriteBackBuffer: {
                    LockedRect lr;
                    EXPECT_EQ(back->LockRect(&lr, nullptr, 0), platform::S_OK);
                    for (int i = 0; i < 128; ++i) static_cast<uint32_t*>(lr.bits)[i * 129] = 0xFFFFFFFFu;
                    back->UnlockRect();
                    Partial(back.get());
                    break;
                }
                case Step::Add:
                    dev()->SetRenderTarget(back.get(), depth_.get());
                    RendererStates();
                    ApplyBlend({"add", D3DBLEND_ONE, D3DBLEND_ONE});
                    Solid(AlignedQuad(16, 16, 96, 96), 0xFF101820u);
                    break;
                case Step::Partial: Partial(back.get()); break;
                case Step::Depth: Depth(back.get()); break;
                case Step::Feedback: Feedback(back.get(), true); break;
                case Step::Smear: Feedback(back.get(), false); break;
                case Step::Tilted: Tilted(back.get()); break;
                case Step::Pulse: Menu(back.get(), Pulsing::Inside); break;
                case Step::PulseEdge: Menu(back.get(), Pulsing::AtTheEdge); break;
                case Step::PulseTiled: Menu(back.get(), Pulsing::Tiled); break;
                case Step::Capture:
                    if (!capture_.texture) capture_ = MakeTarget(80, 60);
                    dev()->SetRenderTarget(capture_.surface.get(), capture_.depth.get());
                    RendererStates();
                    ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
                    SetFilter(0, D3DTEXF_POINT);
                    dev()->SetTexture(0, target_.texture.get());
                    DrawQuad(AlignedQuad(0, 0, 80, 60));
                    Menu(back.get());
                    break;
            }
            EXPECT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
            frames.push_back(dev()->LastPresented());
            if (pixels) pixels->push_back(dev()->GetLastFrameStats().pixels);
            if (targets) targets->push_back(dev()->ReadSurface(target_.surface.get()));
            if (targets && capture_.texture) targets->push_back(dev()->ReadSurface(capture_.surface.get()));
        }
        // The last frame undrawn: presented again with raster on and nothing
        // recorded since, the device draws it from its waiting draws.
        presentedAgain_ = Image();
        if (draw && !draw->empty() && !draw->back()) {
            platform::d3d::SetRasterEnabled(true);
            EXPECT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
            presentedAgain_ = dev()->LastPresented();
        }
        // What the pictures hold at the end, read while raster is still as the last step had it.
        endReads_.clear();
        endReads_.push_back(dev()->ReadSurface(target_.surface.get()));
        if (capture_.texture) endReads_.push_back(dev()->ReadSurface(capture_.surface.get()));
        platform::d3d::SetRasterEnabled(true);
        sprite_.Reset();
        background_.Reset();
        depth_.Reset();
        target_ = Target{};
        capture_ = Target{};
        return frames;
    }

    Target target_, capture_;
    std::vector<Image> endReads_;  // the target's and the capture's pixels after Run's last step
    Image presentedAgain_;         // the last undrawn frame, presented again with raster on
    Ptr<Surface> depth_;
    Ptr<Texture> background_, sprite_;
    uint32_t pulses_ = 0;
};

TEST_F(RepeatedFrames, EveryFrameShowsTheBytesOfTheDeviceThatReplaysAll) {
    const std::vector<Step> script = {
        Step::Menu,    Step::Menu,          Step::Menu,  Step::ChangeTexels,    Step::Menu, Step::Add,
        Step::Add,     Step::Menu,          Step::Menu,  Step::ReplaceSprite,   Step::Menu, Step::Partial,
        Step::Partial, Step::WriteBackBuffer, Step::Partial, Step::Depth,       Step::Depth, Step::Menu,
        Step::ReplaceSprite, Step::Depth,   Step::Menu, Step::Smear, Step::Smear, Step::Feedback, Step::Feedback,
        Step::Menu, Step::Tilted, Step::Tilted, Step::Menu, Step::Pulse, Step::Pulse, Step::Pulse,
        Step::ChangeTexels, Step::Pulse, Step::Menu, Step::PulseEdge, Step::PulseEdge, Step::PulseTiled,
        Step::PulseTiled, Step::Pulse, Step::WriteBackBuffer, Step::Pulse, Step::Pulse,
    };
    const std::vector<Image> want = Run(script, false, 1);
    ASSERT_EQ(want.size(), script.size());
    // The script has teeth: these steps change the frame.
    EXPECT_NE(want[3].pixels, want[2].pixels) << "changed texels";
    EXPECT_NE(want[6].pixels, want[5].pixels) << "the second add";
    EXPECT_NE(want[9].pixels, want[8].pixels) << "replaced sprite";
    EXPECT_NE(want[13].pixels, want[12].pixels) << "written back buffer";
    EXPECT_NE(want[18].pixels, want[17].pixels) << "replaced sprite again";
    EXPECT_NE(want[22].pixels, want[21].pixels) << "the second smear";
    for (size_t i = 1; i < script.size(); ++i)
        if (script[i] == script[i - 1] && script[i] >= Step::Pulse) { EXPECT_NE(want[i].pixels, want[i - 1].pixels) << i; }
    // What the clears of parts leave, as the reference draws it.
    EXPECT_EQ(want[11].At(40, 20), 0xFF00FF00u) << "the clear the quad covers in part";
    EXPECT_EQ(want[11].At(20, 20), 0xFF800000u);
    EXPECT_EQ(want[11].At(80, 75), 0xFF0000FFu) << "the clear under a quad that fails the alpha test";
    EXPECT_EQ(want[11].At(64, 110), 0xFFFF00FFu) << "the clear under a quad behind its depth";
    EXPECT_EQ(want[15].At(5, 5), 0xFF406080u);
    EXPECT_EQ(want[15].At(45, 45), 0xFFC0A000u);
    EXPECT_EQ(want[15].At(25, 25), 0xFF406080u) << "the far quad is hidden";
    EXPECT_EQ(want[15].At(85, 85), 0xFFC0A000u);
    EXPECT_EQ(want[15].At(100, 100), 0xFF00A0C0u);
    EXPECT_EQ(want[26].At(10, 64), 0xFFE0C0A0u) << "the tilted draw in front of the far plane";
    EXPECT_EQ(want[26].At(120, 64), 0xFF405060u) << "the clear where the tilted draw passes the far plane";
    for (Level level : SimdLevels()) {
        for (int bands : {1, 3}) {
            ForcedSimdLevel forced(level);
            const std::vector<Image> got = Run(script, true, bands);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                size_t differ = 0;
                for (size_t k = 0; k < got[i].pixels.size(); ++k) differ += got[i].pixels[k] != want[i].pixels[k];
                EXPECT_EQ(differ, 0u) << platform::simd::Name(level) << ", " << bands << " bands, frame " << i << " ("
                                      << Name(script[i]) << ")";
            }
        }
    }
}

// Without raster the back buffer's frames are skipped, a target texture's
// drawing is not: a frame that redraws the back buffer whole shows the bytes of
// the device that drew every frame, whatever was skipped before it, repeats
// and texel changes included.
TEST_F(RepeatedFrames, AFrameDrawnAfterSkippedOnesShowsWhatDrawingAllShows) {
    const std::vector<Step> script = {Step::Menu,     Step::Menu,  Step::ChangeTexels, Step::Menu, Step::ReplaceSprite,
                                      Step::Smear,    Step::Menu,  Step::Depth,        Step::Depth, Step::Feedback,
                                      Step::Feedback, Step::Tilted, Step::Menu};
    const std::vector<bool> draw = {true, false, false, true, false, false, true, false, true, false, true, false, true};
    const std::vector<Image> want = Run(script, true, 1);
    const std::vector<Image> got = Run(script, true, 1, &draw);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        if (draw[i]) { EXPECT_EQ(got[i].pixels, want[i].pixels) << "frame " << i << " (" << Name(script[i]) << ")"; }
    // The skipping has teeth: a skipped frame still shows the one before it.
    EXPECT_NE(got[2].pixels, want[2].pixels);
    EXPECT_EQ(got[2].pixels, want[0].pixels);
}

// Without raster a frame's drawing into the target texture waits: a frame
// that clears the target whole again leaves it unreplayed, and anything that
// needs the target's pixels (a read of it, a drawn frame that shows it, a
// draw into it without a clear first) gets what drawing every frame gives.
TEST_F(RepeatedFrames, SkippedFramesDrawTheirPicturesOnlyWhenSomethingNeedsThem) {
    const std::vector<Step> script = {Step::Menu, Step::Menu, Step::Menu, Step::Menu};
    std::vector<uint64_t> drawnPixels;
    Run(script, false, 1, nullptr, nullptr, &drawnPixels);
    const std::vector<bool> skipThenDraw = {false, false, false, true};
    std::vector<uint64_t> pixels;
    Run(script, false, 1, &skipThenDraw, nullptr, &pixels);
    ASSERT_EQ(pixels.size(), 4u);
    EXPECT_GT(drawnPixels[0], 0u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(pixels[i], 0u) << "skipped frame " << i << " replayed draws";
    EXPECT_EQ(pixels[3], drawnPixels[3]) << "the drawn frame replayed the skipped frames' dead draws too";

    // Read back while skipping, the target holds what drawing every frame leaves.
    const std::vector<Step> reads = {Step::Menu,  Step::Smear,         Step::ChangeTexels, Step::Feedback,
                                     Step::Smear, Step::ReplaceSprite, Step::Capture,      Step::Menu};
    std::vector<Image> want, got;
    Run(reads, false, 1, nullptr, &want);
    const std::vector<bool> none(reads.size(), false);
    Run(reads, false, 1, &none, &got);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].pixels, want[i].pixels) << "read back " << i;
    // A picture of the target copied in a skipped frame, before later ones
    // clear the target again, and read only at the end.
    const std::vector<Step> captured = {Step::Pulse, Step::Capture, Step::Pulse, Step::Pulse};
    const std::vector<Image> wantFrames = Run(captured, false, 1);
    const std::vector<Image> wantEnd = endReads_;
    const std::vector<bool> skipped(captured.size(), false);
    Run(captured, false, 1, &skipped);
    ASSERT_EQ(endReads_.size(), 2u);
    ASSERT_EQ(wantEnd.size(), 2u);
    EXPECT_EQ(presentedAgain_.pixels, wantFrames.back().pixels) << "the last frame presented again";
    EXPECT_EQ(endReads_[0].pixels, wantEnd[0].pixels) << "the target";
    EXPECT_EQ(endReads_[1].pixels, wantEnd[1].pixels) << "the capture";
}

// Without raster, a lock that writes a texture the waiting draws sample (a
// movie's next picture, every frame) gives them a copy of what it held instead
// of replaying them: the skipped frames replay nothing, and a later frame that
// needs their picture (the target drawn onto itself uncleared) shows the old
// texels in it, as drawing every frame does.
TEST_F(RepeatedFrames, ATextureWrittenUnderSkippedFramesIsCopiedForThemNotReplayed) {
    const std::vector<Step> script = {Step::Menu, Step::WriteTexels, Step::Smear, Step::ChangeTexels,
                                      Step::WriteTexels, Step::Menu};
    const std::vector<bool> draw = {false, false, true, false, false, true};
    const std::vector<Image> want = Run(script, false, 1);
    std::vector<uint64_t> pixels;
    const std::vector<Image> got = Run(script, false, 1, &draw, nullptr, &pixels);
    ASSERT_EQ(got.size(), want.size());
    ASSERT_EQ(pixels.size(), script.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (draw[i]) {
            EXPECT_EQ(got[i].pixels, want[i].pixels) << "frame " << i << " (" << Name(script[i]) << ")";
        } else {
            EXPECT_EQ(pixels[i], 0u) << "skipped frame " << i << " (" << Name(script[i]) << ") replayed draws";
        }
    }
    // The written texels show: the smear drawn with the new ones differs.
    const std::vector<Step> written = {Step::WriteTexels, Step::Menu, Step::Smear};
    EXPECT_NE(Run(written, false, 1).back().pixels, want[2].pixels);
}

// A pulse in a few rows of the target replays those rows of it and the rows
// of the back buffer that show them, not the whole frame.
TEST_F(RepeatedFrames, APulseReplaysTheRowsItChangesOnly) {
    Run({Step::Menu, Step::Pulse, Step::Pulse}, true, 1);
    const uint64_t pulse = dev()->GetLastFrameStats().pixels;
    Run({Step::Menu, Step::Pulse}, true, 1);
    const uint64_t whole = dev()->GetLastFrameStats().pixels;  // after another picture: replayed whole
    EXPECT_GT(pulse, 0u);
    EXPECT_LT(pulse * 4, whole);
}

// A repeat that is not replayed still counts its pixels, as the device that replays it does.
TEST_F(RepeatedFrames, ARepeatCountsThePixelsOfItsReplay) {
    const std::vector<Step> script = {Step::Menu, Step::Menu, Step::Menu};
    dev()->SetFastPaths(true);
    Run(script, true, 1);
    const uint64_t repeated = dev()->GetLastFrameStats().pixels;
    Run({Step::Menu}, false, 1);
    EXPECT_EQ(dev()->GetLastFrameStats().pixels, repeated);
    EXPECT_GT(repeated, 0u);
}

// The flushes kept to recognise a repeat hold the stores they drew with: a
// texture, target or depth surface released after its frames gives its store
// back at once, not when those flushes are pushed out (a loading screen's
// pictures were kept one frame past the scene that replaced them).
TEST_F(RepeatedFrames, PicturesReleasedAfterTheirFramesGiveTheirStoresBack) {
    const size_t before = platform::d3d::StoreBytes();
    Run({Step::Menu, Step::Menu, Step::Capture}, true, 1);  // releases every picture it made
    // The device lets go of the depth surface it was last given.
    Ptr<Surface> back;
    ASSERT_EQ(dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Out()), platform::S_OK);
    ASSERT_EQ(dev()->SetRenderTarget(back.get(), nullptr), platform::S_OK);
    EXPECT_EQ(platform::d3d::StoreBytes(), before);
}

}  // namespace
