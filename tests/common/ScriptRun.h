// The fixture of the scripted user-interface runs: the headless window
// backend fed by a ScriptDriver, the working folder set to a folder of
// fixtures, an application made on demand with the fake clock, and the frame
// loop that feeds a script, runs one fixed 16 ms step (update, then render)
// per script frame and compares the trace with the .trace file beside the
// script.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/StandIn.h"
#include "gfx/Gfx.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Fs.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "tests/common/HeadlessUiFixture.h"
#include "tests/common/ScriptDriver.h"
#include "tests/common/SingletonScope.h"
#include "tests/common/TempDir.h"
#include "tests/common/UiTrace.h"
#include "ui/PanelControl.h"

namespace testutil {

class ScriptRunTest : public ::testing::Test {
protected:
    static constexpr double kStepMs = 16.0;
    using FrameHook = std::function<void(int frame)>;

    // fixtureDir is the working folder; scriptDir holds <name>.txt and
    // <name>.trace; a mismatch goes to <build>/test-artifacts/<area>.
    ScriptRunTest(std::string fixtureDir, std::string scriptDir, std::string area)
        : fixtureDir_(std::move(fixtureDir)), scriptDir_(std::move(scriptDir)), area_(std::move(area)) {}

    void SetUp() override {
        StandInCalls().clear();
        platform::win::ResetForTests();
        auto backend = std::make_unique<platform::win::HeadlessBackend>();
        driver_ = std::make_unique<ScriptDriver>(backend.get());
        platform::win::SetBackend(std::move(backend));
        startDir_ = std::filesystem::current_path().string();
        ASSERT_TRUE(platform::SetWorkingDir(fixtureDir_)) << fixtureDir_;
    }
    void TearDown() override {
        clock_.reset();
        trace_.reset();
        app_.reset();
        uitest::EndHeadlessUi(singletons_, startDir_);
    }

    // The application on a 320 x 240 window with the headless device, its
    // time the fake clock's, the picture cleared to black.
    void StartApp(const char* title) {
        clock_ = std::make_unique<platform::ScopedFakeClock>();
        (*clock_)->SetSleepMovesTime(false);
        app_ = std::make_unique<ScriptApp>(320, 240);
        app_->SetDataFolder(home_.str().c_str());
        ASSERT_TRUE(app_->Create(title, title, nullptr, nullptr));
        Gfx::Instance()->SetClearColor(0xFF000000u);
    }

    // Runs the frames of script <name>: before each frame's update the hook
    // runs (the driver's own steps), after its render afterFrame (to keep a
    // picture). The trace is compared with <name>.trace.
    void RunScript(const std::string& name, int frames, const FrameHook& beforeUpdate,
                   const FrameHook& afterFrame = nullptr) {
        ASSERT_NE(clock_, nullptr) << "StartApp first";
        ASSERT_TRUE(driver_->Load(scriptDir_ + name + ".txt"));
        std::string actual;
        StandInCalls().clear();
        for (int frame = 0; frame < frames; ++frame) {
            driver_->Feed(static_cast<uint64_t>(frame));
            ScriptDriver::Pump();
            if (beforeUpdate) beforeUpdate(frame);
            if (HasFatalFailure()) return;
            app_->OnIdle();
            actual += ScriptDriver::TakeTrace(frame);
            if (afterFrame) afterFrame(frame);
            (*clock_)->AdvanceMs(kStepMs);
        }
        ASSERT_TRUE(driver_->AllFed()) << "events after the last frame";
        ExpectTrace(actual, scriptDir_ + name + ".trace", area_, name + ".trace");
    }

    SingletonScope singletons_;
    TempDir home_;
    std::unique_ptr<ScriptDriver> driver_;
    std::unique_ptr<ScriptApp> app_;
    std::unique_ptr<uitest::SignalTrace> trace_;

private:
    std::string fixtureDir_;
    std::string scriptDir_;
    std::string area_;
    std::string startDir_;
    std::unique_ptr<platform::ScopedFakeClock> clock_;
};

}  // namespace testutil
