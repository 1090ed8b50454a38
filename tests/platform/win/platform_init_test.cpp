#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "../../common/TempDir.h"
#include "platform/Platform.h"
#include "platform/sys/Clock.h"
#include "platform/win/Backend.h"
#include "platform/win/Window.h"

namespace {

using namespace platform::win;
using ::testing::HasSubstr;

const char* const kVariables[] = {"QH_VIDEO", "QH_EXIT_AFTER_FRAMES", "QH_FIXED_STEP_MS", "QH_INPUT_SCRIPT",
                                  "SDL_VIDEODRIVER"};

class PlatformInit : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) unsetenv(name);
    }
    void TearDown() override {
        platform::Shutdown();
        for (const char* name : kVariables) unsetenv(name);
        EXPECT_EQ(platform::GetClockSource(), nullptr);
    }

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
TEST_F(PlatformInit, SdlThatCannotStartFallsBackToHeadless) {
    setenv("QH_VIDEO", "sdl", 1);
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(platform::Init());
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("using the headless window backend"));
    EXPECT_STREQ(GetBackend()->Name(), "headless");
}

TEST_F(PlatformInit, SdlRunsWithoutADisplay) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("QH_EXIT_AFTER_FRAMES", "2", 1);
    ASSERT_TRUE(platform::Init());
    EXPECT_STREQ(GetBackend()->Name(), "sdl") << "the default with SDL built in";
    ASSERT_NE(CreateMain(), nullptr);
    EXPECT_EQ(Run(100).size(), 2u);
}
#endif

}  // namespace
