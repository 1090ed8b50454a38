// Present hands the back buffer's frame over without copying it: what the
// back buffer shows afterwards and what LastPresented answers stay as if it
// had been copied.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "DeviceFixture.h"

namespace {

using namespace d3dtest;
using Image = d3dtest::Image;

class PresentFrame : public DeviceTest {
protected:
    Ptr<Surface> Back() {
        Ptr<Surface> back;
        EXPECT_EQ(dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Out()), platform::S_OK);
        return back;
    }
    void ClearRect(int x0, int y0, int x1, int y1, uint32_t colour) {
        Rect r{x0, y0, x1, y1};
        ASSERT_EQ(dev()->Clear(1, &r, D3DCLEAR_TARGET, colour, 1.0f, 0), platform::S_OK);
    }
};

TEST_F(PresentFrame, TheBackBufferKeepsItsPixelsAndTheLastFrameStays) {
    ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0), platform::S_OK);
    ClearRect(10, 10, 20, 20, 0xFFFF0000u);
    ASSERT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
    Image first = dev()->LastPresented();
    ASSERT_EQ(first.width, 128);
    EXPECT_EQ(first.At(15, 15), 0xFFFF0000u);
    EXPECT_EQ(first.At(0, 0), 0xFF102030u);

    // A partial draw lands on the presented pixels; the presented frame is untouched.
    ClearRect(0, 0, 5, 5, 0xFF00FF00u);
    Image back = Read(Back().get());
    EXPECT_EQ(back.At(2, 2), 0xFF00FF00u);
    EXPECT_EQ(back.At(15, 15), 0xFFFF0000u) << "the back buffer kept its pixels";
    EXPECT_EQ(dev()->LastPresented().pixels, first.pixels);

    // Presenting twice with nothing drawn between shows the same frame.
    ASSERT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
    Image second = dev()->LastPresented();
    EXPECT_EQ(second.At(2, 2), 0xFF00FF00u);
    ASSERT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
    EXPECT_EQ(dev()->LastPresented().pixels, second.pixels);

    // A lock right after a present sees the presented pixels.
    Ptr<Surface> surface = Back();
    LockedRect lr;
    ASSERT_EQ(surface->LockRect(&lr, nullptr, 0), platform::S_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(lr.bits)[15 * 128 + 15], 0xFFFF0000u);
    static_cast<uint32_t*>(lr.bits)[0] = 0xFF0000FFu;
    surface->UnlockRect();
    EXPECT_EQ(dev()->LastPresented().pixels, second.pixels) << "a write after the present is not in the last frame";

    // A whole clear skips the restore; the frame that follows is still exact.
    ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF445566u, 1.0f, 0), platform::S_OK);
    ASSERT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
    Image cleared = dev()->LastPresented();
    for (uint32_t p : cleared.pixels) ASSERT_EQ(p, 0xFF445566u);

    // A reset keeps the last frame.
    surface.Reset();
    PresentParams p = params_;
    ASSERT_EQ(dev()->Reset(&p), platform::S_OK);
    EXPECT_EQ(dev()->LastPresented().pixels, cleared.pixels);
}

// A frame changed twice between presents (a lock's write, then a draw in
// other rows) is there whole for the next frame that draws over it.
TEST_F(PresentFrame, AFrameChangedTwiceBetweenPresentsIsKeptWhole) {
    ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0), platform::S_OK);
    ASSERT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
    Ptr<Surface> surface = Back();
    LockedRect lr;
    ASSERT_EQ(surface->LockRect(&lr, nullptr, 0), platform::S_OK);
    static_cast<uint32_t*>(lr.bits)[100 * 128 + 7] = 0xFFFFFFFFu;
    surface->UnlockRect();
    ClearRect(0, 10, 128, 20, 0xFFFF0000u);
    ASSERT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
    ClearRect(0, 0, 5, 5, 0xFF00FF00u);
    ASSERT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
    const Image last = dev()->LastPresented();
    EXPECT_EQ(last.At(7, 100), 0xFFFFFFFFu) << "the lock's pixel";
    EXPECT_EQ(last.At(50, 15), 0xFFFF0000u);
    EXPECT_EQ(last.At(2, 2), 0xFF00FF00u);
    EXPECT_EQ(last.At(50, 50), 0xFF102030u);
}

// Each present names its picture: a present with nothing drawn into the back
// buffer since the one before, a repeated flush included, hands over the same
// name and pixels; anything that may have changed a pixel gives a new name,
// and a new picture made by one replay over the one before names that one
// with the rows where the two differ.
TEST_F(PresentFrame, APictureKeepsItsNameUntilSomethingMayHaveChangedIt) {
    struct Shown {
        platform::win::Picture picture;
        std::vector<uint32_t> pixels;
    };
    std::vector<Shown> shown;
    struct Unset {
        ~Unset() { SetPresentCallback(nullptr); }
    } unset;
    SetPresentCallback([&shown](WindowHandle, const uint32_t* argb, int width, int height, int, bool,
                                const platform::win::Picture& picture) {
        shown.push_back(Shown{picture, std::vector<uint32_t>(argb, argb + size_t(width) * height)});
    });
    auto whole = [this](uint32_t colour) {
        ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), platform::S_OK);
    };
    constexpr int kNone = -1;  // no picture named as the one changed
    struct Step {
        const char* name;
        std::function<void()> draw;
        bool same;         // the picture of the present before
        int rowY0, rowY1;  // the rows changed since the picture before, or kNone
    };
    const Step steps[] = {
        {"a whole clear", [&] { whole(0xFFFF0000u); }, false, kNone, kNone},
        {"nothing drawn", [] {}, true, kNone, kNone},
        {"the same clear again (a repeat)", [&] { whole(0xFFFF0000u); }, true, kNone, kNone},
        {"another colour", [&] { whole(0xFF0000FFu); }, false, 0, 128},
        {"the first colour again", [&] { whole(0xFFFF0000u); }, false, 0, 128},
        {"a clear of a part", [&] { ClearRect(0, 30, 5, 35, 0xFF00FF00u); }, false, 30, 35},
        {"nothing drawn again", [] {}, true, kNone, kNone},
        {"two clears of parts",
         [&] {
             ClearRect(0, 40, 5, 42, 0xFF0000FFu);
             Read(Back().get());  // a flush between them
             ClearRect(0, 50, 5, 51, 0xFF0000FFu);
         },
         false, kNone, kNone},
        {"a lock of the back buffer",
         [&] {
             Ptr<Surface> back = Back();
             LockedRect lr;
             ASSERT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), platform::S_OK);
             back->UnlockRect();
         },
         false, kNone, kNone},
        {"a reset",
         [&] {
             PresentParams p = params_;
             ASSERT_EQ(dev()->Reset(&p), platform::S_OK);
         },
         false, kNone, kNone},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const size_t before = shown.size();
        step.draw();
        ASSERT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
        ASSERT_EQ(shown.size(), before + 1);
        const Shown& now = shown.back();
        EXPECT_NE(now.picture.id, 0u);
        EXPECT_EQ(now.pixels, dev()->LastPresented().pixels);
        if (before == 0) continue;
        const Shown& previous = shown[before - 1];
        EXPECT_EQ(now.picture.id == previous.picture.id, step.same);
        if (step.same) { EXPECT_EQ(now.pixels, previous.pixels); }
        if (step.rowY0 == kNone) {
            EXPECT_EQ(now.picture.since, 0u);
            continue;
        }
        EXPECT_EQ(now.picture.since, previous.picture.id);
        EXPECT_EQ(now.picture.changedY0, step.rowY0);
        EXPECT_EQ(now.picture.changedY1, step.rowY1);
        // The oracle: outside those rows the pixels are the picture's before.
        for (int y = 0; y < 128; ++y) {
            if (y < step.rowY0 || y >= step.rowY1) {
                for (int x = 0; x < 128; ++x) ASSERT_EQ(now.pixels[y * 128 + x], previous.pixels[y * 128 + x]) << y;
            }
        }
    }
    // A name is never given twice, and another device's pictures have their own.
    std::vector<uint64_t> names;
    for (const Shown& s : shown)
        if (names.empty() || names.back() != s.picture.id) names.push_back(s.picture.id);
    CreateDevice(64, 64);
    ASSERT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
    names.push_back(shown.back().picture.id);
    std::vector<uint64_t> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
}

}  // namespace

namespace {

class ClearsOnDemand : public d3dtest::DeviceTest {
protected:
    // Solid diffuse quads, depth tested (less) and written.
    void DepthTestedColours() {
        dev()->SetRenderState(D3DRS_ZENABLE, 1);
        dev()->SetRenderState(D3DRS_ZWRITEENABLE, 1);
        dev()->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        dev()->SetRenderState(D3DRS_LIGHTING, 0);
        dev()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev()->SetTexture(0, nullptr);
        dev()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        dev()->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        dev()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        dev()->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    // A quad of one colour at depth z from the corner to (edge, edge).
    void FlatQuad(float edge, float z, uint32_t colour) {
        Quad q{-0.5f, -0.5f, edge, edge};
        q.z = z;
        for (uint32_t& c : q.colours) c = colour;
        DrawQuad(q);
    }
};

// A whole depth clear waits until a draw needs the depth: the draws see the
// cleared values whichever flush they come in.
TEST_F(ClearsOnDemand, AWaitingDepthClearIsThereWhenADrawTestsDepth) {
    DepthTestedColours();
    auto quad = [this](float z, uint32_t colour) { FlatQuad(127.5f, z, colour); };
    Ptr<Surface> back;
    ASSERT_EQ(dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Out()), platform::S_OK);

    // Cleared near, flushed alone: a farther quad drawn later fails the test.
    ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 0.25f, 0), platform::S_OK);
    EXPECT_EQ(Read(back.get()).At(64, 64), 0xFF000000u);
    quad(0.5f, 0xFFFF0000u);
    EXPECT_EQ(Read(back.get()).At(64, 64), 0xFF000000u) << "depth 0.5 is behind the cleared 0.25";
    quad(0.125f, 0xFF00FF00u);
    EXPECT_EQ(Read(back.get()).At(64, 64), 0xFF00FF00u);

    // Cleared far with a draw in the same flush, then a deferred clear near again.
    ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), platform::S_OK);
    quad(0.75f, 0xFF0000FFu);
    EXPECT_EQ(Read(back.get()).At(64, 64), 0xFF0000FFu);
    ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), platform::S_OK);
    ASSERT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
    quad(0.0625f, 0xFFFFFFFFu);
    EXPECT_EQ(Read(back.get()).At(64, 64), 0xFF0000FFu) << "nothing is nearer than the cleared 0.0";
}

// A depth store nothing has cleared holds the farthest value everywhere, the
// device's own and one made for a render target alike; a clear of part of it
// leaves the rest so.
TEST_F(ClearsOnDemand, ANewDepthStoreIsFarthestWhereverNothingClearedIt) {
    DepthTestedColours();
    auto quad = [this](float z, uint32_t colour) { FlatQuad(63.5f, z, colour); };
    struct Case {
        const char* name;
        bool ownTarget;
        bool partClear;
    };
    for (const Case& c : {Case{"the device's", false, false}, Case{"a target's", true, false},
                          Case{"a target's, part cleared", true, true}}) {
        SCOPED_TRACE(c.name);
        Ptr<Surface> back;
        ASSERT_EQ(dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Out()), platform::S_OK);
        Target target;
        if (c.ownTarget) target = MakeTarget(64, 64);
        Surface* colour = c.ownTarget ? target.surface.get() : back.get();
        ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), platform::S_OK);
        if (c.partClear) {
            const Rect near{0, 0, 16, 16};
            ASSERT_EQ(dev()->Clear(1, &near, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), platform::S_OK);
        }
        quad(0.99f, 0xFFFF0000u);
        const Image drawn = Read(colour);
        EXPECT_EQ(drawn.At(40, 40), 0xFFFF0000u) << "0.99 is nearer than the farthest";
        EXPECT_EQ(drawn.At(8, 8), c.partClear ? 0xFF000000u : 0xFFFF0000u);
        quad(0.995f, 0xFF00FF00u);
        EXPECT_EQ(Read(colour).At(40, 40), 0xFFFF0000u) << "the first quad's depth was written";
        if (c.ownTarget) {
            ASSERT_EQ(dev()->SetRenderTarget(back.get(), nullptr), platform::S_OK);
        }
    }
}

}  // namespace
