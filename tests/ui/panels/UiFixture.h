// The panel tests' fixture: a headless device renderer whose working folder is
// <build>/fixtures/ui (models, atlas, box font, strings, fade_in, panels), the
// log captured in a file, the functors with the test's own action, and the
// signal recorder of tests/common/UiTrace.h. Events() reads the call record
// as a compact trace ("sig3 b", "snd btn_over", "mus x", "act ...").
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/Document.h"
#include "core/Functors.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Signal.h"
#include "core/Singleton.h"
#include "core/StandIn.h"
#include "core/Timer.h"
#include "gfx/Gfx_DX8.h"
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

namespace uitest {

inline std::string FixtureDir() { return std::string(QH_BINARY_DIR) + "/fixtures/ui"; }

// The action the tests register: it records its name and its own parameter.
inline void TestAction(PanelControl* control) {
    const char* param = nullptr;
    auto* d = control ? dynamic_cast<BUTTON_DESCRIPTOR*>(control->GetDescriptor()) : nullptr;
    const int32_t self = Functors::Instance()->FindAction("test_act");
    if (d)
        for (int32_t i = 0; i < d->ActionCount(); ++i)
            if (d->ActionIndex(i) == self) {
                param = d->ActionParam(i);
                break;
            }
    StandInRecord(std::string("act test_act ") + (param ? param : ""));
}

inline void OnCreateHandler(PaneObject* pane) { StandInRecord(std::string("create ") + pane->GetName()); }

inline platform::win::LParam PointParam(int x, int y) {
    return static_cast<platform::win::LParam>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu));
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        StandInCalls().clear();
        platform::win::ResetForTests();
        platform::win::SetBackend(std::make_unique<platform::win::HeadlessBackend>());
        SetLogPath(log_ / "ui_log.txt");
        startDir_ = std::filesystem::current_path().string();
        ASSERT_TRUE(platform::SetWorkingDir(FixtureDir())) << FixtureDir();
        gfx_ = static_cast<Gfx_DX8*>(Gfx::Instance());
        ASSERT_TRUE(gfx_->Init(320, 240, true, 32, false, true));
        gfx_->SetClearColor(0xFF000000u);
        root_ = gfx_->GetRootNode();
        Functors* functors = Functors::Instance();
        functors->Init();
        functors->AddAction("test_act", &TestAction);
        functors->AddPanelCreate("on_create", &OnCreateHandler);
        trace_ = std::make_unique<SignalTrace>();
        Timer::Instance()->SetRealDelta(0.0);
        ASSERT_TRUE(LoadModelsFile("models.xml"));
        ASSERT_TRUE(LoadSplinesFile("fade_in.xml"));
        ASSERT_TRUE(Panels()->LoadLocalisation("data/%%/ui.txt"));
        LoadFonts();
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

    void LoadFonts() { ASSERT_EQ(gfx_->AddFont("box", "box.xml"), 0); }

    PanelManager* Panels() { return PanelManager::Instance(); }
    bool LoadPanels(const char* file = "panels.xml") { return WalkDocument(file); }

    // ---- panels defined in code ----
    static BUTTON_DESCRIPTOR* ButtonAt(const char* name, float x, float y, int32_t sort = 0) {
        auto* d = new BUTTON_DESCRIPTOR();
        d->controlType = CONTROL_BUTTON;
        d->name = name;
        d->modelName = "button";
        d->position = math::vector2(x, y);
        d->sort = sort;
        return d;
    }
    static CONTROL_DESCRIPTOR* PlainAt(const char* name, float x, float y, const char* model = nullptr) {
        CONTROL_DESCRIPTOR* d = NewControlDescriptor(CONTROL_PLAIN);
        d->name = name;
        d->modelName = model;
        d->position = math::vector2(x, y);
        return d;
    }
    // Registers a panel whose top-level controls stand in the given order.
    PANEL_DESCRIPTOR* Define(const char* name, std::initializer_list<CONTROL_DESCRIPTOR*> controls = {}) {
        auto d = std::make_unique<PANEL_DESCRIPTOR>();
        d->exposure = -1.0f;
        for (CONTROL_DESCRIPTOR* c : controls) {
            c->next = d->firstControl;
            d->firstControl = c;
        }
        return Panels()->RegisterDescriptor(name, std::move(d));
    }
    static PANELANIM_DESCRIPTOR Transition(const char* panel, const char* animation, int32_t duration = 0,
                                           float enable = 0.0f, float delay = 0.0f) {
        PANELANIM_DESCRIPTOR t;
        t.panel = panel;
        t.name = animation;
        t.duration = duration;
        t.enable = enable;
        t.delay = delay;
        return t;
    }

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
    // The trace recorded since the last call.
    std::vector<std::string> Events() {
        std::vector<std::string> out = TraceOf(StandInCalls());
        StandInCalls().clear();
        return out;
    }

    std::string LogText() const { return testutil::ReadFile(log_ / "ui_log.txt"); }
    void ClearLog() const { std::filesystem::remove(log_ / "ui_log.txt"); }

    testutil::SingletonScope singletons_;
    testutil::TempDir log_;
    std::string startDir_;
    Gfx_DX8* gfx_ = nullptr;
    TransformNode* root_ = nullptr;
    std::unique_ptr<SignalTrace> trace_;
};

using Trace = std::vector<std::string>;

// Both coordinates of a vector, each within float rounding.
#define EXPECT_VEC2(value, ex, ey)                     \
    do {                                               \
        const math::vector2 v_ = (value);              \
        EXPECT_FLOAT_EQ(v_.x, static_cast<float>(ex)); \
        EXPECT_FLOAT_EQ(v_.y, static_cast<float>(ey)); \
    } while (0)

}  // namespace uitest
