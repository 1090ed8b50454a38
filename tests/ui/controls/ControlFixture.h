// The controls tests' fixture: a headless device renderer whose working folder
// is <build>/fixtures/controls (atlas, font, strings, models, animations,
// panels, tutorials), the log captured in a file, the functors with the
// tests' actions, and a recorder that adds the value and tutorial signals
// (5, 6, 8, 13, 14), a check box's state on its click and the debugger lines
// to the call record of tests/common/UiTrace.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Document.h"
#include "core/Functors.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Signal.h"
#include "core/StandIn.h"
#include "core/Timer.h"
#include "gfx/Gfx_DX8.h"
#include "platform/sys/Diag.h"
#include "platform/sys/Fs.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "scene/AnimationLoad.h"
#include "scene/AnimationManager.h"
#include "scene/ModelLoad.h"
#include "scene/PaneObject.h"
#include "tests/common/SingletonScope.h"
#include "tests/common/TempDir.h"
#include "tests/common/UiTrace.h"
#include "ui/PanelControl.h"
#include "ui/PanelDescriptors.h"
#include "ui/PanelManager.h"

namespace ctltest {

using Trace = std::vector<std::string>;

inline std::string FixtureDir() { return std::string(QH_BINARY_DIR) + "/fixtures/controls"; }

// Loaded in this order, so "obj_out" has the id 7.
inline const char* const kAnimations[] = {"fade_in",  "fade_out", "fill",  "text_in",
                                          "text_out", "obj_in",   "blink", "obj_out"};

// The parameter of the first action of the control's list that has index.
inline const char* ActionParam(PanelControl* control, int32_t index) {
    auto* d = control ? dynamic_cast<BUTTON_DESCRIPTOR*>(control->GetDescriptor()) : nullptr;
    if (d)
        for (int32_t i = 0; i < d->ActionCount(); ++i)
            if (d->ActionIndex(i) == index) return d->ActionParam(i);
    return nullptr;
}

// "test_act": its name and its parameter.
inline void TestAction(PanelControl* control) {
    const char* param = ActionParam(control, Functors::Instance()->FindAction("test_act"));
    StandInRecord(std::string("act test_act ") + (param ? param : ""));
}

inline std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// "name_ok": the text of the first edit box of the clicked button's panel.
inline void NameOkAction(PanelControl* control) {
    PaneObject* panel = control ? control->GetPanel() : nullptr;
    auto* box = panel ? panel->FindChild<PanelControlEditBox>("*") : nullptr;
    StandInRecord("act name_ok " + (box ? Utf8(box->GetText()) : std::string("(no box)")));
}

inline std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// Signals 0 to 8 and 13, 14 in the call record, and the debugger lines.
struct ControlTrace : uitest::SignalTrace {
    Signal committed, moved, progress, tutorialEvent, tutorialState;
    ControlTrace() {
        committed.Connect(GetSignal(SIGNAL_SLIDER_VALUE_SET), &ControlTrace::OnCommitted, this);
        moved.Connect(GetSignal(SIGNAL_SLIDER_MOVED), &ControlTrace::OnMoved, this);
        progress.Connect(GetSignal(SIGNAL_PROGRESS_CHANGED), &ControlTrace::OnProgress, this);
        tutorialEvent.Connect(GetSignal(SIGNAL_TUTORIAL_EVENT), &ControlTrace::OnTutorialEvent, this);
        tutorialState.Connect(GetSignal(SIGNAL_TUTORIAL_STATE), &ControlTrace::OnTutorialState, this);
        platform::SetDebugSink([](const char* text) {
            std::string line = text ? text : "";
            if (!line.empty() && line.back() == '\n') line.pop_back();
            StandInRecord("dbg " + line);
        });
    }
    ~ControlTrace() override { platform::SetDebugSink(nullptr); }

    static float SliderValue(PanelControl* c) {
        auto* slider = dynamic_cast<PanelControlSliderHor*>(c);
        return slider ? slider->GetValue() : -1.0f;
    }
    void OnCommitted(PanelControl* c) {
        StandInRecord("sig5 " + std::string(c->GetName()) + " " + Num(SliderValue(c)));
    }
    void OnMoved(PanelControl* c) { StandInRecord("sig6 " + std::string(c->GetName()) + " " + Num(SliderValue(c))); }
    void OnProgress(PanelControl* c) {
        auto* bar = dynamic_cast<PanelControlProgress*>(c);
        StandInRecord("sig8 " + std::string(c->GetName()) + " " + Num(bar ? bar->GetProgress() : -1.0f));
    }
    void OnTutorialEvent(int32_t e) { StandInRecord("sig13 " + std::to_string(e)); }
    void OnTutorialState(bool pause) { StandInRecord(std::string("sig14 ") + (pause ? "1" : "0")); }

protected:
    std::string ButtonSuffix(PanelControl* c) override {
        auto* box = dynamic_cast<PanelControlCheckBox*>(c);
        return box ? std::string(" checked ") + (box->IsChecked() ? "1" : "0") : "";
    }
};

// Registers the tests' actions (before any panel file names them), loads
// the models, the animations in their order, the font and the strings.
inline void LoadControlData(Gfx* gfx) {
    Functors* functors = Functors::Instance();
    functors->AddAction("test_act", &TestAction);
    functors->AddAction("name_ok", &NameOkAction);
    ASSERT_EQ(gfx->AddFont("sans", "data/fonts/sans.xml"), 0);
    ASSERT_TRUE(LoadModelsFile("models.xml"));
    for (const char* name : kAnimations) ASSERT_TRUE(LoadSplinesFile(("anims/" + std::string(name) + ".xml").c_str()));
    ASSERT_TRUE(PanelManager::Instance()->LoadLocalisation("data/%%/ui.txt"));
}

inline platform::win::LParam PointParam(int x, int y) {
    return static_cast<platform::win::LParam>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu));
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        StandInCalls().clear();
        platform::win::ResetForTests();
        platform::win::SetBackend(std::make_unique<platform::win::HeadlessBackend>());
        SetLogPath(log_ / "controls_log.txt");
        startDir_ = std::filesystem::current_path().string();
        ASSERT_TRUE(platform::SetWorkingDir(FixtureDir())) << FixtureDir();
        gfx_ = static_cast<Gfx_DX8*>(Gfx::Instance());
        ASSERT_TRUE(gfx_->Init(320, 240, true, 32, false, true));
        gfx_->SetClearColor(0xFF000000u);
        root_ = gfx_->GetRootNode();
        Functors::Instance()->Init();
        trace_ = std::make_unique<ControlTrace>();
        Timer::Instance()->SetRealDelta(0.0);
        LoadControlData(gfx_);
        ClearLog();
    }

    void TearDown() override {
        trace_.reset();
        singletons_.Reset();
        PanelControl::SetMouseOwner(nullptr);
        SetLogPath("");
        platform::SetWorkingDir(startDir_);
        platform::win::ResetForTests();
        StandInCalls().clear();
    }

    PanelManager* Panels() { return PanelManager::Instance(); }
    bool LoadPanels(const char* file = "panels.xml") { return WalkDocument(file); }
    // Loads the panels and opens one.
    PaneObject* Open(const char* name) {
        if (!Panels()->GetPanelDescriptor(name) && !LoadPanels()) return nullptr;
        return Panels()->AddPanel(name, nullptr);
    }
    template <class T>
    static T* Find(PaneObject* pane, const char* name) {
        return pane ? pane->FindChild<T>(name) : nullptr;
    }

    // ---- input and frames ----
    static void MoveTo(int x, int y) {
        GetWinMouse()->HandleMessage(nullptr, platform::win::WM_MOUSEMOVE, 0, PointParam(x, y));
    }
    static void Press(bool down) {
        GetWinMouse()->HandleMessage(nullptr, down ? platform::win::WM_LBUTTONDOWN : platform::win::WM_LBUTTONUP, 0, 0);
    }
    // One frame's panel and animation steps with dt as the last frame's
    // real and smoothed time, then the mouse's frame end.
    void Step(float dt = 0.016f) {
        Timer* timer = Timer::Instance();
        timer->SetRealDelta(dt);
        timer->SetDelta(dt);
        Panels()->Update();
        AnimationManager::Instance()->Update();
        GetWinMouse()->EndFrame();
    }
    // The trace recorded since the last call.
    Trace Events() {
        Trace out = uitest::TraceOf(StandInCalls());
        StandInCalls().clear();
        return out;
    }
    // Only the lines that start with prefix.
    Trace EventsStarting(const std::string& prefix) {
        Trace out;
        for (const std::string& line : Events())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    std::string LogText() const { return testutil::ReadFile(log_ / "controls_log.txt"); }
    // The log without the walker's "Loading:" lines.
    std::string LogWithoutLoading() const {
        std::string out, text = LogText();
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            if (text.compare(at, 8, "Loading:") != 0) out += text.substr(at, end - at);
            at = end;
        }
        return out;
    }
    void ClearLog() const { std::filesystem::remove(log_ / "controls_log.txt"); }

    testutil::SingletonScope singletons_;
    testutil::TempDir log_;
    std::string startDir_;
    Gfx_DX8* gfx_ = nullptr;
    TransformNode* root_ = nullptr;
    std::unique_ptr<ControlTrace> trace_;
};

#define EXPECT_VEC2(value, ex, ey)                     \
    do {                                               \
        const math::vector2 v_ = (value);              \
        EXPECT_FLOAT_EQ(v_.x, static_cast<float>(ex)); \
        EXPECT_FLOAT_EQ(v_.y, static_cast<float>(ey)); \
    } while (0)

}  // namespace ctltest
