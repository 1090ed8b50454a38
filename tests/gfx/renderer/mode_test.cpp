// Display modes: desktop aspect and wide-screen mode, the full-screen mode
// search, and the switches that do or do not reset the device.
#include <functional>
#include <tuple>

#include "core/Mouse.h"
#include "tests/common/RendererFixture.h"

namespace gfxtest {
namespace {

using d3d::D3DFMT_A8R8G8B8;
using d3d::D3DFMT_R5G6B5;
using d3d::D3DFMT_X8R8G8B8;

// Fixture for changes of display mode. A reset of the device is the costly part of a switch, so
// the tests count resets around an action as well as checking the resulting mode.
class ModeTest : public RendererTest {
protected:
    // Records the device calls while the action runs. The renderer must already have a device, and
    // the action must not replace the renderer, because the log is a local that has to be detached
    // from that same device before returning.
    size_t Resets(const std::function<void()>& action) {
        d3d::CallLog log;
        Gfx_DX8* gfx = static_cast<Gfx_DX8*>(Gfx::Instance());
        gfx->GetDevice()->SetCallLog(&log);
        action();
        gfx->GetDevice()->SetCallLog(nullptr);
        return log.Count(d3d::Call::Reset);
    }
};

// The aspect is height over width: 1050 / 1680 = 0.625 and 1080 / 1920 = 0.5625 are wide.
// 1280x1024 would be 0.8 but is reported as 0.75, like 1024x768.
TEST_F(ModeTest, DesktopAspectDecidesTheWideScreenMode) {
    struct Case {
        int w, h;
        float aspect;
        int32_t mode;
    } cases[] = {
        {1680, 1050, 0.625f, 2},
        {1920, 1080, 0.5625f, 2},
        {1280, 1024, 0.75f, 1},
        {1024, 768, 0.75f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The desktop has to be set before the renderer is made, and the reset at the end of the
        // loop lets the next case start a new renderer that sees its own desktop.
        win::Headless()->SetDesktop(c.w, c.h);
        Gfx_DX8* gfx = MakeRenderer();
        // The expected fractions are exact in binary, so a plain comparison is enough.
        EXPECT_EQ(gfx->GetDesktopAspect(), c.aspect);
        EXPECT_EQ(gfx->GetWideScreenMode(), c.mode);
        EXPECT_EQ(gfx->IsDesktopWide(), c.mode == 2);
        singletons_.Reset();
    }
}

TEST_F(ModeTest, AWindowedDisplayIgnoresTheWideFlag) {
    Gfx_DX8* gfx = MakeRenderer(true, true);
    // The arguments are full screen, then wide. The wide request is dropped while windowed, so the
    // mode stays 1 and the device is not touched.
    EXPECT_EQ(Resets([&] { gfx->SetDisplayMode(false, true); }), 0u);
    EXPECT_TRUE(gfx->IsWindowed());
    EXPECT_EQ(gfx->GetWideScreenMode(), 1);
}

// Wide or normal does not alter the device's full-screen parameters, so a change of that flag
// alone clips the cursor again and needs no reset.
TEST_F(ModeTest, WideAndNormalWhileFullScreenReclipTheCursorWithoutAReset) {
    Gfx_DX8* gfx = MakeRenderer(false, true);
    // Forgets the window calls made while starting, so the ClipCursor found below comes from
    // SetDisplayMode.
    win::Headless()->ClearCalls();
    EXPECT_EQ(Resets([&] { gfx->SetDisplayMode(true, true); }), 0u);
    EXPECT_TRUE(gfx->IsWideScreen());
    EXPECT_EQ(win::Headless()->CallTexts("ClipCursor"), std::vector<std::string>{"ClipCursor(0, 0, 1024, 768)"});
    win::Headless()->ClearCalls();
    EXPECT_EQ(Resets([&] { gfx->SetDisplayMode(true, true); }), 0u);
    EXPECT_TRUE(win::Headless()->CallTexts("ClipCursor").empty()) << "no change, nothing done";
    EXPECT_EQ(Resets([&] { gfx->SetDisplayMode(false, false); }), 1u) << "leaving full screen resets";
    EXPECT_TRUE(gfx->IsWindowed());
}

// Switching between the window and full screen moves and scales the picture:
// the pointer goes with the point of the picture it was on (through the new
// window's client-to-screen mapping), there and back again.
TEST_F(ModeTest, ThePointerStaysOnItsPointOfThePictureAcrossSwitches) {
    win::Headless()->SetDesktop(1280, 1024);
    // The frame adds 3 pixels left, right and below and 22 above: 806 - 6 = 800 wide and 625 - 25
    // = 600 high. It must be set before MakeRenderer.
    windowedRect_ = win::Rect{237, 199, 1043, 824};  // centred: the 800x600 client at (240, 221)
    Gfx_DX8* gfx = MakeRenderer(true, true);
    ASSERT_TRUE(win::SetCursorPos(900, 700));        // client (660, 479): picture point (660, 479)
    struct Step {
        const char* name;
        std::function<void()> change;
        int x, y;  // the pointer afterwards, on the screen
    } steps[] = {
        // Full screen stretches 800x600 over 1280x1024: the centre of pixel
        // (660, 479) lands at (660.5 * 1.6, 479.5 * 1024 / 600) = (1056.8, 818.3).
        {"to full screen", [&] { gfx->SetFullscreen(true); }, 1056, 818},
        {"back to the window", [&] { gfx->SetFullscreen(false); }, 900, 700},
        {"full screen by display mode", [&] { gfx->SetDisplayMode(true, false); }, 1056, 818},
        {"window by display mode", [&] { gfx->SetDisplayMode(false, false); }, 900, 700},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Screen positions are whole pixels, so 1056.8 and 818.3 become 1056 and 818. Picture
        // column 660 covers 1056 to 1057.6 and row 479 covers 817.5 to 819.2, so the rounded
        // pointer is still on its pixel and the way back reaches 900, 700.
        win::Point p;
        ASSERT_TRUE(win::GetCursorPos(&p));
        EXPECT_EQ(p.x, step.x);
        EXPECT_EQ(p.y, step.y);
        const math::vector2 game = Mouse::Instance()->GetRawPosition();
        // The game position may carry a fraction; the casts compare the pixel it lies in.
        EXPECT_EQ(static_cast<int>(game.x), 660);
        EXPECT_EQ(static_cast<int>(game.y), 479);
    }
}

// Asking for the mode already in use costs nothing, while the toggle is always a change and resets
// once.
TEST_F(ModeTest, SetFullscreenActsOnlyOnAChange) {
    Gfx_DX8* gfx = MakeRenderer(false, true);
    EXPECT_EQ(Resets([&] { gfx->SetFullscreen(true); }), 0u);
    EXPECT_EQ(Resets([&] { gfx->ToggleFullscreen(); }), 1u);
    EXPECT_TRUE(gfx->IsWindowed());
}

// With no window there is nothing to switch yet, so the flag changes without a device reset.
TEST_F(ModeTest, BeforeAWindowIsAttachedSetFullscreenOnlyStoresTheFlag) {
    Gfx_DX8* gfx = MakeRenderer(true, false);
    EXPECT_EQ(Resets([&] { gfx->SetFullscreen(true); }), 0u);
    EXPECT_FALSE(gfx->IsWindowed());
}

// The renderer is asked for 800x600, but the full-screen back buffer takes the desktop's size.
TEST_F(ModeTest, FullScreenOnA1920x1080DesktopTakesTheThirtyTwoBitMode) {
    for (bool vsync : {false, true}) {
        SCOPED_TRACE(vsync ? "vertical sync" : "immediate");
        win::Headless()->SetDesktop(1920, 1080);
        Gfx_DX8* gfx = MakeRenderer(false, true, 800, 600, vsync);
        const d3d::PresentParams& p = gfx->GetFullscreenParams();
        EXPECT_EQ(p.backBufferWidth, 1920u);
        EXPECT_EQ(p.backBufferHeight, 1080u);
        EXPECT_EQ(p.backBufferFormat, D3DFMT_X8R8G8B8);
        EXPECT_EQ(p.fullScreenPresentationInterval,
                  vsync ? d3d::D3DPRESENT_INTERVAL_ONE : d3d::D3DPRESENT_INTERVAL_IMMEDIATE);
        gfx->Render();
        EXPECT_EQ(gfx->GetDevice()->LastPresented().width, 1920);
        EXPECT_EQ(win::Headless()->LastVsync(), vsync);
        // The second pass needs a fresh start: the renderer goes first, then the window state it
        // was using, and a new headless backend takes its place.
        singletons_.Reset();
        win::ResetForTests();
        win::SetBackend(std::make_unique<win::HeadlessBackend>());
    }
}

// An exact search accepts the asked size alone. Otherwise a mode is ruled out when it is larger in
// both directions: against 1024x768, 1280x720 is a candidate and 1280x1024 is not. Among modes of
// one size the higher format rank wins, whatever the order of the list.
TEST_F(ModeTest, TheModeSearch) {
    using Modes = std::vector<std::tuple<uint32_t, uint32_t, d3d::Format>>;
    struct Case {
        const char* name;
        Modes modes;
        bool exact;
        // The size the search should answer, 0 by 0 when nothing fits.
        int32_t w, h;
        d3d::Format format;
    } cases[] = {
        {"exact, 32 bits after 16",
         {{1024, 768, D3DFMT_R5G6B5}, {1024, 768, D3DFMT_X8R8G8B8}},
         true,
         1024,
         768,
         D3DFMT_X8R8G8B8},
        {"exact, 32 bits before 16",
         {{1024, 768, D3DFMT_X8R8G8B8}, {1024, 768, D3DFMT_R5G6B5}},
         true,
         1024,
         768,
         D3DFMT_X8R8G8B8},
        {"alpha ranks above",
         {{1024, 768, D3DFMT_X8R8G8B8}, {1024, 768, D3DFMT_A8R8G8B8}},
         true,
         1024,
         768,
         D3DFMT_A8R8G8B8},
        {"exact misses", {{800, 600, D3DFMT_X8R8G8B8}}, true, 0, 0, d3d::D3DFMT_UNKNOWN},
        {"larger in width only is a candidate",
         {{800, 600, D3DFMT_X8R8G8B8}, {1280, 720, D3DFMT_X8R8G8B8}},
         false,
         1280,
         720,
         D3DFMT_X8R8G8B8},
        {"larger both ways is not",
         {{800, 600, D3DFMT_X8R8G8B8}, {1280, 1024, D3DFMT_X8R8G8B8}},
         false,
         800,
         600,
         D3DFMT_X8R8G8B8},
        {"a smaller later mode does not qualify",
         {{1024, 768, D3DFMT_R5G6B5}, {800, 600, D3DFMT_X8R8G8B8}},
         false,
         1024,
         768,
         D3DFMT_R5G6B5},
    };
    Gfx_DX8* gfx = MakeRenderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d3d::AdapterInfo info;
        info.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
        for (const auto& [w, h, f] : c.modes) info.modes.push_back({w, h, 60, f});
        d3d::SetAdapterInfo(info);
        // The result is the same for both depths asked for, so the format rank decides and not the
        // requested bits.
        for (int32_t bits : {16, 32}) {
            // Starting from -1 shows that a failed search really writes its zeros.
            int32_t w = -1, h = -1;
            EXPECT_EQ(gfx->FindFullscreenMode(1024, 768, bits, &w, &h, c.exact), c.format);
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
    // A higher rank is preferred. A format outside the ranking, here a depth format, gets 0.
    const std::pair<d3d::Format, int> ranks[] = {{D3DFMT_A8R8G8B8, 5},      {D3DFMT_X8R8G8B8, 4},
                                                 {d3d::D3DFMT_A1R5G5B5, 3}, {d3d::D3DFMT_X1R5G5B5, 2},
                                                 {D3DFMT_R5G6B5, 1},        {d3d::D3DFMT_D16, 0}};
    for (const auto& [format, rank] : ranks) EXPECT_EQ(Gfx_DX8::FormatRank(format), rank);
}

// When the mode search fails, Init still succeeds and runs in the window, but IsWindowed goes on
// answering false. Code that needs to know whether full screen can be had must ask
// IsFullscreenAvailable.
TEST_F(ModeTest, WithoutAFullScreenModeTheWindowedParametersServeWhileTheFlagSaysFullScreen) {
    auto* gfx = static_cast<Gfx_DX8*>(Gfx::Instance());
    AttachWindow(gfx);
    // Set before Init, which runs the mode search against this size.
    fullscreenRect_ = win::Rect{0, 0, 320, 200};  // smaller than every mode
    ASSERT_TRUE(gfx->Init(800, 600, false, 32, false, true));
    EXPECT_NE(LogText().find("Can't find appropriate full screen video mode\n"), std::string::npos);
    EXPECT_FALSE(gfx->IsFullscreenAvailable());
    EXPECT_FALSE(gfx->IsWindowed());
    gfx->Render();
    const d3d::Image shown = gfx->GetDevice()->LastPresented();
    // The picture has the size passed to Init, not that of the full-screen rectangle.
    EXPECT_EQ(shown.width, 800);
    EXPECT_EQ(shown.height, 600);
    win::WindowPlacement placement;
    ASSERT_TRUE(win::GetPlacement(window_, &placement));
    EXPECT_TRUE(placement.Captioned()) << "the windowed style is used";
    win::Rect outer;
    win::GetWindowRect(window_, &outer);
    // The window also sits at the windowed position, not at the full-screen rectangle's corner.
    EXPECT_EQ(outer.left, windowedRect_.left);
    EXPECT_EQ(outer.top, windowedRect_.top);
}

}  // namespace
}  // namespace gfxtest
