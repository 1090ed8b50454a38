// The controls tests' fixture: the headless interface of
// tests/common/HeadlessUiFixture.h on <build>/fixtures/controls (atlas, font,
// strings, models, animations, panels, tutorials) with the tests' actions,
// and a recorder that adds the value and tutorial signals
// (5, 6, 8, 13, 14), a check box's state on its click and the debugger lines
// to the call record of tests/common/UiTrace.h.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "core/Functors.h"
#include "core/Signal.h"
#include "core/StandIn.h"
#include "platform/base/Text.h"
#include "platform/sys/Diag.h"
#include "scene/AnimationLoad.h"
#include "scene/ModelLoad.h"
#include "ui/PaneObject.h"
#include "tests/common/HeadlessUiFixture.h"

namespace ctltest {

inline std::string FixtureDir() { return std::string(QH_BINARY_DIR) + "/fixtures/controls"; }

// Loaded in this order, so "obj_out" has the id 7.
inline const char* const kAnimations[] = {"fade_in",  "fade_out", "fill",  "text_in",
                                          "text_out", "obj_in",   "blink", "obj_out"};

using uitest::PointParam;
using uitest::TestAction;
using uitest::Trace;

// "name_ok": the text of the first edit box of the clicked button's panel.
inline void NameOkAction(PanelControl* control) {
    PaneObject* panel = control ? control->GetPanel() : nullptr;
    auto* box = panel ? panel->FindChild<PanelControlEditBox>("*") : nullptr;
    StandInRecord("act name_ok " + (box ? platform::ToUtf8(box->GetText()) : std::string("(no box)")));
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

class ControlTest : public uitest::HeadlessUiTest {
protected:
    ControlTest() : HeadlessUiTest(FixtureDir(), "controls_log.txt") {}

    std::unique_ptr<uitest::SignalTrace> MakeTrace() override { return std::make_unique<ControlTrace>(); }
    void LoadData() override { LoadControlData(gfx_); }

    // Loads the panels and opens one.
    PaneObject* Open(const char* name) {
        if (!Panels()->GetPanelDescriptor(name) && !LoadPanels()) return nullptr;
        return Panels()->AddPanel(name, nullptr);
    }
    template <class T>
    static T* Find(PaneObject* pane, const char* name) {
        return pane ? pane->FindChild<T>(name) : nullptr;
    }

    // Only the lines that start with prefix.
    Trace EventsStarting(const std::string& prefix) {
        Trace out;
        for (const std::string& line : Events())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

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
};

}  // namespace ctltest
