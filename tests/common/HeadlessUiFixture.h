// The base of the user-interface tests' fixtures: a headless device renderer
// (320 x 240) whose working folder is a folder of fixtures, the log captured
// in a file of the test's own temporary folder, the functors, a signal
// recorder of tests/common/UiTrace.h, and the mouse, frame and trace helpers
// every panel and control test drives the interface with. A subclass names
// its folder and log file and loads its own data.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Document.h"
#include "core/Functors.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/StandIn.h"
#include "core/Timer.h"
#include "gfx/Gfx_DX8.h"
#include "platform/sys/Fs.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "scene/AnimationManager.h"
#include "tests/common/SingletonScope.h"
#include "tests/common/TempDir.h"
#include "tests/common/UiTrace.h"
#include "ui/PanelControl.h"
#include "ui/PanelDescriptors.h"
#include "ui/PanelManager.h"

namespace uitest {

using Trace = std::vector<std::string>;

// A mouse message's point parameter: y in the high word, x in the low one.
inline platform::win::LParam PointParam(int x, int y) {
    return static_cast<platform::win::LParam>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu));
}

// The parameter of the first action of the control's list that has index.
inline const char* ActionParam(PanelControl* control, int32_t index) {
    auto* d = control ? dynamic_cast<BUTTON_DESCRIPTOR*>(control->GetDescriptor()) : nullptr;
    if (d)
        for (int32_t i = 0; i < d->ActionCount(); ++i)
            if (d->ActionIndex(i) == index) return d->ActionParam(i);
    return nullptr;
}

// The action the tests register as "test_act": it records its name and its
// own parameter.
inline void TestAction(PanelControl* control) {
    const char* param = ActionParam(control, Functors::Instance()->FindAction("test_act"));
    StandInRecord(std::string("act test_act ") + (param ? param : ""));
}

// Puts back what a headless interface test changed: the singletons it made,
// the mouse owner, the log, the working folder, the window backend and the
// call record.
inline void EndHeadlessUi(testutil::SingletonScope& singletons, const std::string& startDir) {
    singletons.Reset();
    PanelControl::SetMouseOwner(nullptr);
    SetLogPath("");
    platform::SetWorkingDir(startDir);
    platform::win::ResetForTests();
    StandInCalls().clear();
}

class HeadlessUiTest : public ::testing::Test {
protected:
    HeadlessUiTest(std::string fixtureDir, std::string logName)
        : fixtureDir_(std::move(fixtureDir)), logName_(std::move(logName)) {}

    void SetUp() override {
        StandInCalls().clear();
        platform::win::ResetForTests();
        platform::win::SetBackend(std::make_unique<platform::win::HeadlessBackend>());
        SetLogPath(LogPath());
        startDir_ = std::filesystem::current_path().string();
        ASSERT_TRUE(platform::SetWorkingDir(fixtureDir_)) << fixtureDir_;
        gfx_ = static_cast<Gfx_DX8*>(Gfx::Instance());
        ASSERT_TRUE(gfx_->Init(320, 240, true, 32, false, true));
        gfx_->SetClearColor(0xFF000000u);
        root_ = gfx_->GetRootNode();
        Functors::Instance()->Init();
        // After Init, so that the recorder hears each raise before the functors do.
        trace_ = MakeTrace();
        Timer::Instance()->SetRealDelta(0.0);
        LoadData();
        ClearLog();
    }

    void TearDown() override {
        trace_.reset();
        EndHeadlessUi(singletons_, startDir_);
    }

    // The recorder of the call record; a subclass may record more signals.
    virtual std::unique_ptr<SignalTrace> MakeTrace() { return std::make_unique<SignalTrace>(); }
    // The tests' actions (before any panel file names them) and the data
    // files, read from the fixture folder.
    virtual void LoadData() = 0;

    PanelManager* Panels() { return PanelManager::Instance(); }
    bool LoadPanels(const char* file = "panels.xml") { return WalkDocument(file); }

    // ---- input and frames ----
    static void MoveTo(int x, int y) {
        GetWinMouse()->HandleMessage(nullptr, platform::win::WM_MOUSEMOVE, 0, PointParam(x, y));
    }
    static void Press(bool down) {
        GetWinMouse()->HandleMessage(nullptr, down ? platform::win::WM_LBUTTONDOWN : platform::win::WM_LBUTTONUP, 0, 0);
    }
    // One frame's panel and animation steps with dt as the last frame's real
    // and smoothed time, then the mouse's frame end.
    void Step(float dt = 0.016f) {
        Timer* timer = Timer::Instance();
        timer->SetRealDelta(dt);
        timer->SetDelta(dt);
        Panels()->Update();
        AnimationManager::Instance()->Update();
        GetWinMouse()->EndFrame();
    }
    // A click where the pointer stands: pressed in one frame, let go in the next.
    void Click() {
        Press(true);
        Step();
        Press(false);
        Step();
    }
    // The trace recorded since the last call.
    Trace Events() {
        Trace out = TraceOf(StandInCalls());
        StandInCalls().clear();
        return out;
    }

    std::string LogPath() const { return log_ / logName_; }
    std::string LogText() const { return testutil::ReadFile(LogPath()); }
    void ClearLog() const { std::filesystem::remove(LogPath()); }

    testutil::SingletonScope singletons_;
    testutil::TempDir log_;
    std::string startDir_;
    Gfx_DX8* gfx_ = nullptr;
    TransformNode* root_ = nullptr;
    std::unique_ptr<SignalTrace> trace_;

private:
    std::string fixtureDir_;
    std::string logName_;
};

// Both coordinates of a vector, each within float rounding.
#define EXPECT_VEC2(value, ex, ey)                     \
    do {                                               \
        const math::vector2 v_ = (value);              \
        EXPECT_FLOAT_EQ(v_.x, static_cast<float>(ex)); \
        EXPECT_FLOAT_EQ(v_.y, static_cast<float>(ey)); \
    } while (0)

}  // namespace uitest
