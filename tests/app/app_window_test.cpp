/*
 * Drives the application's window code against a headless backend and a renderer that writes down
 * each call of interest, so a test can compare the order of events in Calls() with an expected
 * list. The WindowTest fixture installs the backend, the renderer factory and a temporary home
 * folder, and the tests then create an application, drain its start-up messages, clear the list,
 * inject input and check what was recorded. Window state, backend and singletons are shared by the
 * whole process. A test that creates several applications therefore repeats the reset sequence
 * between them: singletons, window state, new backend.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Log.h"
#include "core/Mouse.h"
#include "gfx/Gfx.h"
#include "platform/sys/Clock.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "tests/common/AppFixture.h"
#include "tests/common/TempDir.h"

using namespace platform::win;
using testutil::AppTest;
using testutil::TestApp;

namespace {

// A renderer that only records what the application asks of it.
class RecordingGfx : public Gfx {
public:
    // Keeps the requested mode in the inherited windowed_ and reports success without opening a
    // device.
    bool Init(int32_t, int32_t, bool windowed, int32_t, bool, bool) override {
        windowed_ = windowed;
        StandInRecord("gfx Init");
        return true;
    }
    void Render() override { StandInRecord("Render"); }
    void ClipCursorToScreen() override { StandInRecord("ClipCursorToScreen"); }
    void ReleaseCursorClip() override { StandInRecord("ReleaseCursorClip"); }
    bool ResetDevice() override {
        StandInRecord("ResetDevice");
        return true;
    }
    // The resource calls answer with fixed values and record nothing, so drawing and texture
    // traffic can't disturb the sequences the tests compare.
    int32_t CreateTexture(int32_t, int32_t, int32_t) override { return -1; }
    math::vector2 GetTextureSize(int32_t) override { return math::vector2(-1.0f, -1.0f); }
    int32_t ReleaseTexture(int32_t) override { return 0; }
    int32_t AddTextureRef(int32_t) override { return 0; }
    void* LockTexture(int32_t, int32_t*) override { return nullptr; }
    void UnlockTexture(int32_t) override {}
    int32_t CreateRenderTarget(int32_t, int32_t, bool) override { return -1; }
    void AddCustomDraw(GfxCustomDraw*) override {}
    GfxVertex* AddQuad(const GfxQuad*) override { return nullptr; }
    GfxVertex* AddQuadFaded(const GfxQuad*) override { return nullptr; }
    void AddLine(const math::vector2&, const math::vector2&, uint32_t) override {}
    // Updates the inherited cursorShown_ as well as recording; the cursor test calls HideCursor to
    // set up its hidden cases.
    void ShowCursor() override {
        cursorShown_ = true;
        StandInRecord("ShowCursor");
    }
    void HideCursor() override {
        cursorShown_ = false;
        StandInRecord("HideCursor");
    }
};

class RecordingApp : public TestApp {
public:
    // Records before forwarding, so the entry stands ahead of anything the base call records.
    void Activate(bool active) override {
        StandInRecord(std::string("Activate ") + (active ? "1" : "0"));
        TestApp::Activate(active);
    }
    void OnClose() override { StandInRecord("OnClose"); }
    // Records without forwarding to TestApp; the true result lets the idle turn go on to its
    // render step.
    bool Update() override {
        StandInRecord("Update");
        return true;
    }
};

class WindowTest : public AppTest {
protected:
    // The window state is reset before the new backend is installed, and tests that reset midway
    // keep the same order. HOME points into the temporary folder and the XDG variables are
    // removed, so the user's own settings can't move the Documents folder that the log test
    // expects.
    void SetUp() override {
        AppTest::SetUp();
        ResetForTests();
        SetBackend(std::make_unique<HeadlessBackend>());
        SetGfxFactory([]() -> Gfx* { return new RecordingGfx(); });
        // Copied into a string before setenv, which may invalidate the pointer getenv returned. A
        // null result is replaced first, because a std::string can't be built from null.
        oldHome_ = getenv("HOME") ? getenv("HOME") : "";
        setenv("HOME", home_.str().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DOCUMENTS_DIR");
        std::filesystem::create_directories(home_.path() / "Documents");
    }
    void TearDown() override {
        // The base teardown runs while the recording factory and the headless backend are still
        // installed; they are taken away afterwards.
        AppTest::TearDown();
        SetGfxFactory(nullptr);
        SetLogPath("");
        ResetForTests();
        setenv("HOME", oldHome_.c_str(), 1);
    }
    // The callback asks for the renderer first and records second, so a "creator" entry means that
    // Gfx::Instance() has already returned.
    bool Create(Application& app) {
        return app.Create("Quillhart", "Quillhart", [] { Gfx::Instance(); StandInRecord("creator"); }, nullptr);
    }
    // Runs the message loop until it is empty, then one idle turn.
    void PumpAll() {
        // PM_REMOVE takes each message off the queue; without it the loop would keep finding the
        // same one. OnIdle is not called here, so tests that want a frame call it themselves.
        Message m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    testutil::TempDir home_;
    std::string oldHome_;
};

}  // namespace

TEST_F(WindowTest, WindowedCreateCentresAnExact800x600Client) {
    RecordingApp app;
    app.SetWindowedForTest(true);
    ASSERT_TRUE(Create(app));
    Rect outer, client;
    GetWindowRect(GetMainWindow(), &outer);
    GetClientRect(GetMainWindow(), &client);
    // The 800x600 client gains 6 pixels of frame in width and 25 in height, giving 806x625.
    // Centred on the 1024x768 desktop, left is (1024 - 806) / 2 = 109 and top is (768 - 625) / 2 =
    // 71.5, cut to 71.
    EXPECT_EQ(outer.left, 109);
    EXPECT_EQ(outer.top, 71);
    EXPECT_EQ(outer.right - outer.left, 806);
    EXPECT_EQ(outer.bottom - outer.top, 625);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    // Activation arrives with WM_CREATE, before the renderer is made and Create returns.
    auto& calls = Calls();
    auto activate = std::find(calls.begin(), calls.end(), "Activate 1");
    auto creator = std::find(calls.begin(), calls.end(), "creator");
    // std::find returns the end when nothing matches, so a missing activation stops the test here,
    // before the positions are compared.
    ASSERT_NE(activate, calls.end());
    EXPECT_LT(activate, creator);
    EXPECT_TRUE(app.IsActive());
}

TEST_F(WindowTest, FullScreenCreateIsATopmostPopupOverTheDesktop) {
    RecordingApp app;  // windowed false, as the game starts
    app.SetWindowedForTest(false);
    ASSERT_TRUE(Create(app));
    EXPECT_EQ(app.GetFullscreenPlacement().rect.right, 1024);
    EXPECT_EQ(app.GetFullscreenPlacement().rect.bottom, 768);
    EXPECT_EQ(app.GetFullscreenPlacement().style, WS_POPUP | WS_VISIBLE);
    // The windowed placement is filled in even though this window starts full screen.
    EXPECT_EQ(app.GetWindowedPlacement().style, 0x96CA0000u);
    EXPECT_TRUE(static_cast<uint32_t>(GetWindowLong(GetMainWindow(), GWL_EXSTYLE)) & WS_EX_TOPMOST);
}

// The log starts with the revisions, then the data folder as the file system
// spells it and why it was chosen.
TEST_F(WindowTest, LogFileStartsWithTheRevisionsAndAnUnwritableFolderIsNoFailure) {
    {
        RecordingApp app;
        ASSERT_TRUE(Create(app));
        // The text has no line break of its own; the expected log shows that the logger adds one.
        LogPrintf("second");
        const std::string folder = home_ / "Documents/Brass Otter/Quillhart";
        const std::string log = testutil::ReadFile(folder + "/Quillhart_log.txt");
        EXPECT_EQ(log, "E:2361 A:$WCREV$\ndata folder:" + folder + " (the Documents folder)\nsecond\n");
        // The application keeps backslashes after the Documents part, while the log line above
        // spells the same folder with forward slashes.
        EXPECT_EQ(std::string(app.GetDataFolder()), home_.str() + "/Documents\\Brass Otter\\Quillhart");
        // Brings the shared state back to what SetUp gives, so the next application's Create
        // doesn't meet this one's window or renderer.
        singletons_.Reset();
        ResetForTests();
        SetBackend(std::make_unique<HeadlessBackend>());
    }
    {
        RecordingApp app;
        // Must come before Create, which writes the first log lines into this folder. The folder
        // itself may be made later, as long as it exists by then.
        app.SetDataFolder((home_ / "given").c_str());
        std::filesystem::create_directories(home_ / "given");
        ASSERT_TRUE(Create(app));
        EXPECT_EQ(testutil::ReadFile(home_ / "given/Quillhart_log.txt"),
                  "E:2361 A:$WCREV$\ndata folder:" + (home_ / "given") + " (set by the program)\n");
        singletons_.Reset();
        ResetForTests();
        SetBackend(std::make_unique<HeadlessBackend>());
    }
    RecordingApp app;
    // Neither level of this path is made by the test, so the log has no folder to go to, yet
    // Create must still succeed.
    app.SetDataFolder((home_ / "missing/deeper").c_str());
    EXPECT_TRUE(Create(app));
}

TEST_F(WindowTest, ASecondInstanceShowsTheFirstAndFails) {
    // Registered under the same two names that the fixture's Create passes, and before Create
    // runs, because that is when the other instance is looked for.
    Headless()->AddOtherInstance("Quillhart", "Quillhart");
    RecordingApp app;
    EXPECT_FALSE(Create(app));
    EXPECT_STREQ(app.GetErrorText(), "Quillhart is started");
    EXPECT_EQ(Headless()->ShowRequests("Quillhart", "Quillhart"), 1);
    EXPECT_EQ(GetMainWindow(), nullptr);
}

TEST_F(WindowTest, AllPostedMessagesRunBeforeTheNextFrameAndQuitComesLast) {
    RecordingApp app;
    ASSERT_TRUE(Create(app));
    // Start-up messages are drained and their records dropped, so the list below holds just the
    // injected input.
    PumpAll();
    Calls().clear();
    Headless()->KeyDown(65);
    Headless()->KeyUp(65);
    Headless()->Close();  // WM_CLOSE: OnClose, then the window is destroyed
    app.Run();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"OnKeyDown 65", "OnKeyUp 65", "OnClose"}));  // no frame between
    EXPECT_TRUE(IsQuitting());
}

TEST_F(WindowTest, IdleTurnUpdatesRendersAndStopsOnceQuitting) {
    platform::ScopedFakeClock clock;
    // Sleeps are still added to SleptMs() but don't advance the fake time, so the amounts below
    // depend on the idle turn alone.
    clock->SetSleepMovesTime(false);
    RecordingApp app;
    ASSERT_TRUE(Create(app));
    PumpAll();
    Calls().clear();
    EXPECT_EQ(app.OnIdle(), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Update", "Render"}));
    EXPECT_EQ(clock->SleptMs(), 0u);

    // Called directly rather than through a window message; it records an "Activate 0" entry,
    // which the next line drops.
    app.Activate(false);
    Calls().clear();
    app.OnIdle();
    EXPECT_EQ(clock->SleptMs(), 1u);  // an inactive window sleeps 1 ms per turn

    // Destroying the window starts the quit. The following turn still updates, but skips the
    // render and returns 0 where the earlier turn returned 1.
    DestroyWindow(GetMainWindow());
    Calls().clear();
    EXPECT_EQ(app.OnIdle(), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Update"}));  // no render after WM_DESTROY
}

TEST_F(WindowTest, AltEnterTogglesTheModeAndUnknownMessagesReachTheMouse) {
    RecordingApp app;
    app.SetWindowedForTest(true);
    ASSERT_TRUE(Create(app));
    PumpAll();
    // The key press takes effect when the queue is pumped, after which the application and the
    // renderer must agree on the mode.
    Headless()->AltEnter();
    PumpAll();
    EXPECT_FALSE(app.IsWindowed());
    EXPECT_FALSE(Gfx::Instance()->IsWindowed());
    Headless()->MoveMouse(30, 40);
    // Not released again, so button 0, the left one, is still down after the pump.
    Headless()->Press(MouseButton::Left);
    PumpAll();
    EXPECT_TRUE(Mouse::Instance()->IsButtonDown(0));
    EXPECT_FLOAT_EQ(Mouse::Instance()->GetRawPosition().x, 30.0f);
}

// Taps through the window procedure: press and release (twice for a double
// tap) between the same two frames reach the mouse in consecutive frames, so
// each frame's update sees the button's edges, and a double tap takes the
// double-click path.
TEST_F(WindowTest, TapsReachTheMouseFrameByFrame) {
    platform::ScopedFakeClock clock;  // both presses at one time: a double click
    RecordingApp app;
    app.SetWindowedForTest(true);
    ASSERT_TRUE(Create(app));
    PumpAll();
    Headless()->MoveMouse(30, 40);
    // All four events are queued before the first pump, so the mouse has to spread them over
    // frames by itself.
    for (int i = 0; i < 2; ++i) {
        Headless()->Press(MouseButton::Left);
        Headless()->Release(MouseButton::Left);
    }
    struct Frame {
        // Four events fill three frames, because the first release and the second press share one.
        // That second press shows up as doubleClicked, not as pressed or down.
        bool pressed, down, clicked, doubleClicked, released;
    } expected[] = {
        {true, true, false, false, false},   // the press
        {false, false, true, true, true},    // its release and the double-click press
        {false, false, true, false, true},   // the double-click's release
    };
    Mouse* mouse = Mouse::Instance();
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        PumpAll();
        EXPECT_EQ(mouse->IsButtonPressed(0), expected[f].pressed);
        EXPECT_EQ(mouse->IsButtonDown(0), expected[f].down);
        EXPECT_EQ(mouse->IsClicked(0), expected[f].clicked);
        EXPECT_EQ(mouse->IsDoubleClicked(0), expected[f].doubleClicked);
        EXPECT_EQ(mouse->IsButtonReleased(0), expected[f].released);
        // Comes after the checks because the edges belong to the frame being checked; the next
        // round then sees the next step of the tap.
        GetWinMouse()->EndFrame();
    }
}

TEST_F(WindowTest, CursorRuleInsideAndOutsideTheScreen) {
    struct Case {
        bool windowed, shown, inside;
        const char* expected;  // the renderer call or the system cursor
    } cases[] = {
        {true, true, true, "ShowCursor"},  {true, false, true, "HideCursor"}, {true, true, false, "arrow"},
        {false, true, true, "ShowCursor"}, {false, false, true, "HideCursor"}, {false, true, false, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected) + (c.windowed ? " windowed" : " full"));
        RecordingApp app;
        app.SetWindowedForTest(c.windowed);
        ASSERT_TRUE(Create(app));
        // The renderer sizes the full-screen popup; this one only records.
        // (A popup narrower than the desktop lets the pointer leave it.)
        if (!c.windowed) SetWindowPos(GetMainWindow(), HWND_TOPMOST, 0, 0, c.inside ? 1024 : 800, 600, 0);
        PumpAll();
        Gfx* gfx = Gfx::Instance();
        // Puts the renderer into the hidden state. The record this makes is cleared below, so a
        // "HideCursor" found later comes from WM_SETCURSOR.
        if (!c.shown) gfx->HideCursor();
        // Starts from no system cursor, so an arrow seen afterwards was set by the message.
        SetCursor(nullptr);
        Calls().clear();
        Rect outer;
        GetWindowRect(GetMainWindow(), &outer);
        // Screen points: the client's top-left, or just right of the screen area.
        Point client{0, 0};
        ClientToScreen(GetMainWindow(), &client);
        // The client is 800 wide, so an offset of 801 lies beyond its right edge. In the
        // full-screen case the popup was narrowed to 800, which leaves x = 801 outside it but
        // still on the 1024-wide desktop.
        SetCursorPos(c.inside ? client.x : client.x + 801, client.y);
        // SendMessage runs the window procedure before it returns, so the result can be checked
        // without pumping.
        SendMessage(GetMainWindow(), WM_SETCURSOR, 0, 0);
        if (std::string(c.expected) == "arrow") {
            EXPECT_EQ(Headless()->Cursor(), ArrowCursor());
        } else if (std::string(c.expected) == "none") {
            EXPECT_TRUE(Calls().empty());
        } else {
            EXPECT_EQ(Calls(), std::vector<std::string>{c.expected});
        }
        // Each case needs its own window and renderer, so the shared state is rebuilt before the
        // next round.
        singletons_.Reset();
        ResetForTests();
        SetBackend(std::make_unique<HeadlessBackend>());
    }
}
