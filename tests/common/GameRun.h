// The fixture of the game's in-process runs: the real game application
// started as the program starts it (game/GameMain.h) on the build's run
// folder (<build>/game), the headless window backend (1024 x 768 desktop)
// fed by a ScriptDriver, the fake clock moved 16 ms a frame (or the step a
// test sets, as QH_FIXED_STEP_MS sets the program's), a temporary
// HOME for the player files, the shell's record backend, and the debugger
// output in the call record ("dbg ..."), read with uitest::TraceOf. The run
// ends as the program does (EndGame), keeping the singletons made before it.
// Between frames a running score-server chain is waited for (at most 10 s
// of real time), so that a run meets the same frames however fast the
// server answers.
//
// ctest runs these under the quillhart_instance resource lock, as it does the
// whole-program runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Loading.h"
#include "app/Application.h"
#include "core/Singleton.h"
#include "core/StandIn.h"
#include "game/GameMain.h"
#include "game/qhApplication.h"
#include "platform/shell/Shell.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Diag.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "player/OnlineScores.h"
#include "tests/common/HeadlessUiFixture.h"
#include "tests/common/ScriptDriver.h"
#include "tests/common/SingletonScope.h"
#include "tests/common/TempDir.h"
#include "tests/common/UiTrace.h"
#include "tools/qhwalk/Frames.h"

namespace testutil {

class GameRunTest : public ::testing::Test {
protected:
    static constexpr double kStepMs = 16.0;

    // The fake clock's step of every later frame.
    void SetStepMs(double ms) { stepMs_ = ms; }

    void SetUp() override {
        StandInCalls().clear();
        const char* home = std::getenv("HOME");
        if (home) oldHome_ = home;
        std::filesystem::create_directories(home_.path() / "Documents");
        setenv("HOME", home_.str().c_str(), 1);
        platform::win::ResetForTests();
        auto backend = std::make_unique<platform::win::HeadlessBackend>();
        driver_ = std::make_unique<ScriptDriver>(backend.get());
        platform::win::SetBackend(std::move(backend));
        auto shell = std::make_unique<platform::shell::RecordBackend>();
        shell_ = shell.get();
        platform::shell::SetBackend(std::move(shell));
        platform::SetDebugSink([](const char* text) {
            std::string line = text;
            while (!line.empty() && line.back() == '\n') line.pop_back();
            StandInRecord("dbg " + line);
        });
        startDir_ = std::filesystem::current_path().string();
        clock_ = std::make_unique<platform::ScopedFakeClock>();
        (*clock_)->SetSleepMovesTime(false);
        keep_ = SingletonDestroyList::Global()->Size();
    }

    void TearDown() override {
        if (started_) EndGame(true, keep_);
        platform::SetDebugSink(nullptr);
        platform::shell::SetBackend(nullptr);
        clock_.reset();
        uitest::EndHeadlessUi(singletons_, startDir_);
        ResetGlobalPause();
        if (oldHome_) setenv("HOME", oldHome_->c_str(), 1);
        else unsetenv("HOME");
    }

    // The game starts as the program does, from the build's run folder.
    void StartGame() { StartGameIn(std::string(QH_BINARY_DIR) + "/game"); }
    // The same from another run folder.
    void StartGameIn(const std::string& runFolder) {
        started_ = ::StartGame(runFolder, false);
        ASSERT_TRUE(started_);
    }

    // One frame: the script's events of frame (relative to the script's
    // start), the window messages, the application's frame, the clock's
    // step. A loading thread and a running score-server chain are waited
    // for first, so that every run meets the same frames.
    void Frame() {
        WaitForLoadingThreads();
        WaitForOnlineChain();
        if (scriptStart_ >= 0) driver_->Feed(static_cast<uint64_t>(frame_ - scriptStart_));
        (void)walk::PumpMessages(false);
        qhApplication::Instance()->OnIdle();
        trace_ += ScriptDriver::TakeTrace(frame_);
        (*clock_)->AdvanceMs(stepMs_);
        ++frame_;
    }

    // The chain's worker ends on its own (a reply, an error or a timeout);
    // never inside a frame, which must not wait on the network.
    static void WaitForOnlineChain() { walk::WaitForOnlineChain(); }

    // Frames until done() holds, at most limit of them; false when it never did.
    bool RunUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    // The loaded script's frame 0 is the next frame.
    void BeginScript() { scriptStart_ = frame_; }
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }

    // The trace lines since the last call, without their frame numbers.
    std::vector<std::string> TakeTrace() {
        std::vector<std::string> out;
        size_t at = 0;
        while (at < trace_.size()) {
            const size_t end = trace_.find('\n', at);
            const std::string line = trace_.substr(at, end - at);
            out.push_back(line.substr(line.find(' ') + 1));
            at = end + 1;
        }
        trace_.clear();
        return out;
    }

    SingletonScope singletons_;
    TempDir home_;
    std::unique_ptr<ScriptDriver> driver_;
    platform::shell::RecordBackend* shell_ = nullptr;

private:
    std::optional<std::string> oldHome_;
    std::string startDir_;
    std::unique_ptr<platform::ScopedFakeClock> clock_;
    size_t keep_ = 0;
    double stepMs_ = kStepMs;
    bool started_ = false;
    int frame_ = 0;
    int scriptStart_ = -1;
    std::string trace_;
};

}  // namespace testutil
