// Alt+Enter through the application on the device renderer: each switch
// resets the device, and the check-box hook sees each new mode.
#include <cstdlib>
#include <filesystem>

#include "app/Application.h"
#include "tests/common/AppFixture.h"
#include "tests/common/RendererFixture.h"

namespace gfxtest {
namespace {

class ResetTest : public RendererTest {};

// Compared as a whole, so a switch back that left the window moved, resized or with another style
// would fail even if the mode flag were right.
struct Snapshot {
    bool windowed;
    int width, height;  // presented back buffer
    win::Rect outer;
    uint32_t style;
    bool operator==(const Snapshot& o) const {
        return windowed == o.windowed && width == o.width && height == o.height && outer.left == o.outer.left &&
               outer.top == o.outer.top && outer.right == o.outer.right && outer.bottom == o.outer.bottom &&
               style == o.style;
    }
};

// Lives at namespace scope because the hook lambda captures nothing and has no object to write to.
std::vector<bool> g_checkBoxStates;

// A home folder with a Documents folder for the application's log, and the
// check-box hook recording each reset's full-screen flag.
class AppEnvironment {
public:
    // Must run before the application is created, so that its files land in the temporary home.
    // The two XDG variables are cleared because, if set, they would take precedence over HOME.
    AppEnvironment() {
        ResetGlobalPause();
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        oldHome_ = getenv("HOME") ? getenv("HOME") : "";
        setenv("HOME", home_.str().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DOCUMENTS_DIR");
        std::filesystem::create_directories(home_.path() / "Documents");
        g_checkBoxStates.clear();
        SetFullscreenCheckHook([](TransformNode* root, bool fullscreen) {
            EXPECT_EQ(root, Gfx::Instance()->GetRootNode());
            g_checkBoxStates.push_back(fullscreen);
        });
    }
    ~AppEnvironment() {
        // Unhooked here so that a device reset in a later test does not reach this hook's
        // expectation and list.
        SetFullscreenCheckHook(nullptr);
        ResetGlobalPause();
        setenv("HOME", oldHome_.c_str(), 1);
    }
    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

private:
    testutil::TempDir home_;
    std::string oldHome_;
};

// Drains the queue until it is empty; the null window takes messages for every window of this
// thread.
void PumpAll() {
    win::Message m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
}

// Renders first, so that the last presented image has the back buffer size of the current mode and
// not that of a frame from before the switch.
Snapshot Take(Application& app) {
    auto* gfx = static_cast<Gfx_DX8*>(Gfx::Instance());
    gfx->Render();
    const d3d::Image shown = gfx->GetDevice()->LastPresented();
    Snapshot s{gfx->IsWindowed(), shown.width, shown.height, {}, 0};
    win::GetWindowRect(app.GetWindow(), &s.outer);
    s.style = static_cast<uint32_t>(win::GetWindowLong(app.GetWindow(), win::GWL_STYLE));
    return s;
}

TEST_F(ResetTest, AltEnterTwiceResetsTwiceAndReturnsToTheSameMode) {
    // Declared before the application and so destroyed after it: HOME still names the temporary
    // folder while the application shuts down.
    AppEnvironment environment;
    testutil::TestApp app;
    app.SetWindowedForTest(true);
    ASSERT_TRUE(app.Create(
        "Quillhart", "Quillhart", [] { Gfx::Instance(); }, nullptr));
    PumpAll();
    const Snapshot before = Take(app);
    EXPECT_TRUE(before.windowed);
    EXPECT_EQ(before.width, 800);
    // Drops whatever start-up recorded, so the final list holds the two switches alone.
    g_checkBoxStates.clear();

    auto* gfx = static_cast<Gfx_DX8*>(Gfx::Instance());
    d3d::CallLog log;
    gfx->GetDevice()->SetCallLog(&log);
    win::Headless()->AltEnter();
    PumpAll();
    const Snapshot full = Take(app);
    EXPECT_FALSE(full.windowed);
    EXPECT_EQ(full.width, 1024);
    EXPECT_EQ(full.style, kFullscreenStyle);
    win::Headless()->AltEnter();
    PumpAll();
    // The device holds a pointer to the local log, so it is detached before the log goes out of
    // scope.
    gfx->GetDevice()->SetCallLog(nullptr);
    EXPECT_EQ(log.Count(d3d::Call::Reset), 2u);
    EXPECT_EQ(Take(app), before);
    EXPECT_EQ(g_checkBoxStates, (std::vector<bool>{true, false})) << "the check boxes follow each switch";
    // Done while the application and the environment still exist; by the fixture's own teardown
    // both locals would be gone.
    singletons_.Reset();
}

}  // namespace
}  // namespace gfxtest
