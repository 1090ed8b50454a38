#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../../common/TempDir.h"
#include "platform/Platform.h"
#include "platform/testing/ForkedChild.h"
#include "platform/win/BoxClose.h"
#include "platform/win/Headless.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Diag.h"
#include "platform/win/Backend.h"
#include "platform/win/Window.h"

namespace {

using namespace platform::win;
using ::testing::HasSubstr;

const char* const kVariables[] = {"QH_VIDEO",        "QH_EXIT_AFTER_FRAMES", "QH_FIXED_STEP_MS", "QH_INPUT_SCRIPT",
                                  "SDL_VIDEODRIVER", "DISPLAY",              "WAYLAND_DISPLAY",  "QH_DEBUG"};

class PlatformInit : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override {
        platform::Shutdown();
        EXPECT_EQ(platform::GetClockSource(), nullptr);
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;

    static LResult Proc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    }

    WindowHandle CreateMain() {
        WindowClass cls;
        cls.proc = &Proc;
        cls.name = "InitTest";
        RegisterClass(cls);
        return CreateWindowEx(0, "InitTest", "InitTest", WS_POPUP, 0, 0, 100, 100, nullptr);
    }

    // Idle turns until WM_QUIT (at most max), with the millisecond clock at each.
    std::vector<uint32_t> Run(int max) {
        std::vector<uint32_t> idleTimes;
        Message msg;
        while (static_cast<int>(idleTimes.size()) < max) {
            if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                idleTimes.push_back(platform::Milliseconds());
                continue;
            }
            if (msg.message == WM_QUIT) break;
            DispatchMessage(&msg);
        }
        return idleTimes;
    }
};

TEST_F(PlatformInit, HooksFromTheEnvironmentDriveTheRun) {
    setenv("QH_VIDEO", "headless", 1);
    setenv("QH_EXIT_AFTER_FRAMES", "3", 1);
    setenv("QH_FIXED_STEP_MS", "16", 1);
    ASSERT_TRUE(platform::Init());
    EXPECT_STREQ(GetBackend()->Name(), "headless");
    ASSERT_NE(CreateMain(), nullptr);
    EXPECT_THAT(Run(100), ::testing::ElementsAre(16u, 32u, 48u));
}

// The window layer copies each presented frame only when a screenshot is
// asked for: the game reads it back for nothing else. Either way the frame
// is presented.
TEST_F(PlatformInit, PresentsAreKeptOnlyForAScreenshot) {
    testutil::TempDir dir;
    const std::string shot = dir / "shot.png";
    const uint32_t pixels[] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    setenv("QH_VIDEO", "headless", 1);
    for (const bool screenshot : {false, true}) {
        SCOPED_TRACE(screenshot ? "QH_SCREENSHOT set" : "no QH_SCREENSHOT");
        if (screenshot)
            setenv("QH_SCREENSHOT", shot.c_str(), 1);
        else
            unsetenv("QH_SCREENSHOT");
        ASSERT_TRUE(platform::Init());
        ASSERT_STREQ(GetBackend()->Name(), "headless");
        const HeadlessBackend* headless = static_cast<const HeadlessBackend*>(GetBackend());
        WindowHandle w = CreateMain();
        ASSERT_NE(w, nullptr);
        PresentPixels(w, pixels, 2, 2, 8, false);
        EXPECT_EQ(headless->PresentCount(), 1);
        if (screenshot) {
            EXPECT_THAT(LastPresented().pixels, ::testing::ElementsAreArray(pixels));
        } else {
            EXPECT_TRUE(LastPresented().pixels.empty());
        }
        platform::Shutdown();
    }
    unsetenv("QH_SCREENSHOT");
}

TEST_F(PlatformInit, TerminationSignalsCloseTheMainWindow) {
    setenv("QH_VIDEO", "headless", 1);
    ASSERT_TRUE(platform::Init());
    WindowHandle w = CreateMain();
    ASSERT_NE(w, nullptr);
    Run(1);
    std::raise(SIGTERM);
    EXPECT_EQ(Run(100).size(), 0u) << "WM_CLOSE, WM_DESTROY and WM_QUIT before any frame";
    EXPECT_FALSE(IsWindow(w));
}

struct BadEnvironment {
    const char* name;
    const char* variable;
    const char* value;
    const char* message;
};

void PrintTo(const BadEnvironment& c, std::ostream* os) { *os << c.name; }

class PlatformInitErrors : public PlatformInit, public ::testing::WithParamInterface<BadEnvironment> {};

TEST_P(PlatformInitErrors, StopStartUpWithAReason) {
    const BadEnvironment& c = GetParam();
    setenv("QH_VIDEO", "headless", 1);
    setenv(c.variable, c.value, 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::Init());
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, PlatformInitErrors,
    ::testing::Values(BadEnvironment{"ExitNotANumber", "QH_EXIT_AFTER_FRAMES", "ten",
                                     "QH_EXIT_AFTER_FRAMES: expected a whole number of 0 or more, got 'ten'"},
                      BadEnvironment{"NegativeStep", "QH_FIXED_STEP_MS", "-16", "QH_FIXED_STEP_MS: expected"},
                      BadEnvironment{"MissingScript", "QH_INPUT_SCRIPT", "/nonexistent/in.txt",
                                     "/nonexistent/in.txt: cannot open the input script"}),
    [](const ::testing::TestParamInfo<BadEnvironment>& info) { return std::string(info.param.name); });

TEST_F(PlatformInit, AMalformedScriptLineIsNamed) {
    testutil::TempDir dir;
    const std::string script = dir.Write("in.txt", "1 jump\n");
    setenv("QH_VIDEO", "headless", 1);
    setenv("QH_INPUT_SCRIPT", script.c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::Init());
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(script + ":1: unknown event 'jump'"));
}

#if QH_WITH_SDL
// Without a display the program would run invisibly for ever: unless the
// headless backend is asked for, that is a start-up failure with one line.
TEST_F(PlatformInit, NoDisplayIsAStartUpFailureUnlessHeadlessIsAskedFor) {
    testutil::TempDir runtime;
    const std::string runtimeDir = runtime.str();
    const char* savedRuntime = getenv("XDG_RUNTIME_DIR");
    const std::string runtimeBefore = savedRuntime ? savedRuntime : "";
    const std::string unset = "no display: set DISPLAY, or QH_VIDEO=headless to run without a window\n";
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> environment;
        bool starts;
        std::string err;
    } cases[] = {
        {"nothing set", {}, false, unset},
        {"sdl asked for", {{"QH_VIDEO", "sdl"}}, false, unset},
        // The names come from the backends' table, the default (SDL) first.
        {"a backend this build lacks",
         {{"QH_VIDEO", "vulkan"}},
         false,
         "QH_VIDEO: unknown backend 'vulkan' (sdl or headless); using the default\n" + unset},
        // A display that is named but does not answer is named back, not
        // answered with the advice to set one.
        {"a display that does not answer", {{"DISPLAY", ":31999"}}, false, "cannot open display :31999\n"},
        {"a Wayland display that does not answer",
         {{"WAYLAND_DISPLAY", "qh-no-such-display"}, {"XDG_RUNTIME_DIR", runtimeDir.c_str()}},
         false,
         "cannot open display qh-no-such-display\n"},
        {"neither display answers",
         {{"DISPLAY", ":31999"}, {"WAYLAND_DISPLAY", "qh-no-such-display"}, {"XDG_RUNTIME_DIR", runtimeDir.c_str()}},
         false,
         "cannot open display :31999\ncannot open display qh-no-such-display\n"},
        {"an SDL driver that does not exist", {{"SDL_VIDEODRIVER", "no-such-driver"}}, false, unset},
        {"headless asked for", {{"QH_VIDEO", "headless"}}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : kVariables) unsetenv(name);
        for (const auto& [name, value] : c.environment) setenv(name, value, 1);
        ::testing::internal::CaptureStderr();
        const bool started = platform::Init();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(started, c.starts);
        EXPECT_EQ(err, c.err);
        if (c.starts) {
            EXPECT_STREQ(GetBackend()->Name(), "headless");
        } else {
            EXPECT_EQ(platform::InitFailureCode(), 1);
            EXPECT_EQ(platform::GetClockSource(), nullptr);
        }
        platform::Shutdown();
    }
    if (savedRuntime)
        setenv("XDG_RUNTIME_DIR", runtimeBefore.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

// Debugger lines reach the terminal only with QH_DEBUG=1; a sink (a test, the
// walk driver) gets every line whatever the variable says.
TEST_F(PlatformInit, DebuggerLinesReachTheTerminalOnlyWithQhDebug) {
    struct Case {
        const char* value;  // null: unset
        bool terminal;
        std::string initErr;
    } cases[] = {
        {nullptr, false, ""},
        {"", false, ""},
        {"0", false, ""},
        {"1", true, ""},
        {"yes", false, "QH_DEBUG: expected 0 or 1, got 'yes'; debugger lines stay off the terminal\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        setenv("QH_VIDEO", "headless", 1);
        if (c.value) setenv("QH_DEBUG", c.value, 1);
        else unsetenv("QH_DEBUG");
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(platform::Init());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.initErr);
        EXPECT_EQ(platform::IsDebugTerminal(), c.terminal);

        ::testing::internal::CaptureStderr();
        platform::DebugOutput("signals added\n");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.terminal ? "dbg: signals added\n" : "");

        std::string captured;
        platform::SetDebugSink([&captured](const char* text) { captured += text; });
        ::testing::internal::CaptureStderr();
        platform::DebugOutput("Out app\n");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        platform::SetDebugSink(nullptr);
        EXPECT_EQ(captured, "Out app\n");
        platform::Shutdown();
    }
}

TEST_F(PlatformInit, AMalformedHookStillEndsWithCodeTwo) {
    setenv("QH_EXIT_AFTER_FRAMES", "ten", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::Init());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(platform::InitFailureCode(), 2) << "checked before the display";
}

// The set-up of libraries above the platform (curl's global state) follows
// Init's success and is undone at Shutdown, the last registered first.
std::vector<std::string> g_layerCalls;

TEST_F(PlatformInit, LayerHooksRunAfterASuccessfulInitAndInReverseAtShutdown) {
    platform::AddLayerHooks([] { g_layerCalls.push_back("a up"); }, [] { g_layerCalls.push_back("a down"); });
    platform::AddLayerHooks([] { g_layerCalls.push_back("b up"); }, nullptr);
    platform::AddLayerHooks(nullptr, [] { g_layerCalls.push_back("c down"); });
    g_layerCalls.clear();
    setenv("QH_EXIT_AFTER_FRAMES", "ten", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::Init());
    ::testing::internal::GetCapturedStderr();
    platform::Shutdown();
    EXPECT_TRUE(g_layerCalls.empty()) << "nothing set up by a failed Init, nothing undone";

    unsetenv("QH_EXIT_AFTER_FRAMES");
    setenv("QH_VIDEO", "headless", 1);
    ASSERT_TRUE(platform::Init());
    EXPECT_TRUE(platform::Init()) << "a second Init sets up nothing again";
    platform::Shutdown();
    platform::Shutdown();
    EXPECT_THAT(g_layerCalls, ::testing::ElementsAre("a up", "b up", "c down", "a down"));
}

TEST_F(PlatformInit, SdlRunsWithoutADisplay) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("QH_EXIT_AFTER_FRAMES", "2", 1);
    ASSERT_TRUE(platform::Init());
    EXPECT_STREQ(GetBackend()->Name(), "sdl") << "the default with SDL built in";
    ASSERT_NE(CreateMain(), nullptr);
    EXPECT_EQ(Run(100).size(), 2u);
}
#else
// A build without SDL has only the headless row: it is the default, and an
// unknown or missing name falls back to it with one line.
TEST_F(PlatformInit, WithoutSdlTheHeadlessBackendIsTheDefault) {
    for (const char* asked : {"", "sdl"}) {
        SCOPED_TRACE(asked);
        if (*asked) setenv("QH_VIDEO", asked, 1);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(platform::Init());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_STREQ(GetBackend()->Name(), "headless");
        // (The sound's own line, this build having no default output, may follow.)
        if (*asked) {
            EXPECT_THAT(err, HasSubstr("QH_VIDEO: unknown backend 'sdl' (headless); using the default\n"));
        } else {
            EXPECT_THAT(err, ::testing::Not(HasSubstr("QH_VIDEO")));
        }
        platform::Shutdown();
    }
}
#endif

// A termination signal while a start-up error box is open closes the box as
// its OK would; the program then ends as it does after OK. Each case runs in
// a child of the test process, which the test signals (or which raises the
// signal itself). No wait here is timed: each lasts until what it waits for
// happens, however busy the machine; the guard only ends a run that hangs.
constexpr int kHangGuardMs = 10 * 60 * 1000;

enum class SignalAt {
    kOpenBox,             // the test signals once the box is open
    kBeforeTheBox,        // the child raises it before the box opens
    kBeforeTheBoxProcess  // the child raises it while the box opens, before its process starts
};

struct BoxCase {
    const char* name;
    int signal;
    bool boxProcess;  // the box runs in a process of its own that never ends by itself (as SDL's does)
    SignalAt at;
    std::vector<std::string> lines;  // what the child says, in order
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class TerminationAndBoxes : public PlatformInit, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(TerminationAndBoxes, TheSignalClosesTheBoxAsOkDoes) {
    const BoxCase& c = GetParam();
    platform::testing::ForkedChild child([&c](platform::testing::ForkedChild& self) {
        setenv("QH_VIDEO", "headless", 1);
        if (!platform::Init()) return 10;
        Headless()->HoldMessageBoxes([&c, &self] {
            if (!c.boxProcess) {
                self.Tell("open");
                WaitUntilBoxClosed();
                return;
            }
            if (c.at == SignalAt::kBeforeTheBoxProcess) std::raise(c.signal);
            // The box's process says a word once it runs, then waits to be ended.
            platform::testing::ForkedChild box([](platform::testing::ForkedChild& boxSelf) -> int {
                boxSelf.Tell("up");
                platform::testing::ForkedChild::BlockForever();
            });
            std::string word;
            const bool ran = box.Hear(&word, kHangGuardMs);
            if (c.at == SignalAt::kOpenBox) self.Tell("open");
            // A box process that started after the signal must not run at all.
            const bool killed = (c.at == SignalAt::kOpenBox || !ran) && box.Wait(kHangGuardMs) == 128 + SIGKILL;
            self.Tell(killed ? "box process killed" : "box process not killed");
        });
        if (c.at == SignalAt::kBeforeTheBox) std::raise(c.signal);
        const int answer = MessageBox(nullptr, "can't load:Data/config.xml", "Error", MB_OK);
        self.Tell(answer == IDOK ? "ok" : "not ok");
        platform::Shutdown();
        return 0;
    });
    ASSERT_TRUE(child.Started());
    std::vector<std::string> heard;
    std::string line;
    while (child.Hear(&line, kHangGuardMs)) {
        heard.push_back(line);
        if (line == "open") child.Signal(c.signal);
    }
    EXPECT_EQ(heard, c.lines);
    EXPECT_EQ(child.Wait(kHangGuardMs), 0) << "the child ends normally, not by the signal";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TerminationAndBoxes,
    ::testing::Values(
        BoxCase{"Term", SIGTERM, false, SignalAt::kOpenBox, {"open", "ok"}},
        BoxCase{"Interrupt", SIGINT, false, SignalAt::kOpenBox, {"open", "ok"}},
        BoxCase{"TermEndsTheBoxProcess", SIGTERM, true, SignalAt::kOpenBox, {"open", "box process killed", "ok"}},
        BoxCase{"ABoxAfterTheSignalClosesAtOnce", SIGTERM, false, SignalAt::kBeforeTheBox, {"ok"}},
        BoxCase{"ABoxProcessAfterTheSignalEndsAsItStarts",
                SIGTERM,
                true,
                SignalAt::kBeforeTheBoxProcess,
                {"box process killed", "ok"}}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
