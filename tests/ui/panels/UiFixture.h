// The panel tests' fixture: the headless interface of
// tests/common/HeadlessUiFixture.h on <build>/fixtures/ui (models, atlas, box
// font, strings, fade_in, panels), with the tests' own action and panel
// create handler. Events() reads the call record as a compact trace
// ("sig3 b", "snd btn_over", "mus x", "act ...").
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "core/Signal.h"
#include "core/Singleton.h"
#include "scene/AnimationLoad.h"
#include "scene/ModelLoad.h"
#include "ui/PaneObject.h"
#include "tests/common/AudioFixture.h"
#include "tests/common/HeadlessUiFixture.h"
#include "ui/PanelHost.h"

namespace uitest {

inline std::string FixtureDir() { return std::string(QH_BINARY_DIR) + "/fixtures/ui"; }

// The application as the panels see it, installed while it lives: a screen
// size, and what the panels told it.
class TestPanelHost : public IPanelHost {
public:
    TestPanelHost(int32_t width = 800, int32_t height = 600) : width_(width), height_(height) { SetPanelHost(this); }
    ~TestPanelHost() {
        if (GetPanelHost() == this) SetPanelHost(nullptr);
    }
    TestPanelHost(const TestPanelHost&) = delete;
    TestPanelHost& operator=(const TestPanelHost&) = delete;
    void AddEditBox(PanelControlEditBox*) override {}
    void RemoveEditBox(PanelControlEditBox*) override {}
    void AddShortcutButton(PanelControlButton*) override {}
    void RemoveShortcutButton(PanelControlButton*) override {}
    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return height_; }
    void NextLogo() override { ++logosEnded; }
    void SetPanelAfterLoad(const char* name) override { panelAfterLoad = name ? name : ""; }

    int logosEnded = 0;
    std::string panelAfterLoad;

private:
    int32_t width_, height_;
};

inline void OnCreateHandler(PaneObject* pane) { StandInRecord(std::string("create ") + pane->GetName()); }

class UiTest : public HeadlessUiTest {
protected:
    UiTest() : HeadlessUiTest(FixtureDir(), "ui_log.txt") {}

    void LoadData() override {
        Functors* functors = Functors::Instance();
        functors->AddAction("test_act", &TestAction);
        functors->AddPanelCreate("on_create", &OnCreateHandler);
        ASSERT_TRUE(LoadModelsFile("models.xml"));
        ASSERT_TRUE(LoadSplinesFile("fade_in.xml"));
        ASSERT_TRUE(Panels()->LoadLocalisation("data/%%/ui.txt"));
        LoadFonts();
    }

    void LoadFonts() { ASSERT_EQ(gfx_->AddFont("box", "box.xml"), 0); }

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

    // The sounds and tracks the panels play (the panels' music changes go by
    // the current track).
    testutil::AudioScope audio_;
};

}  // namespace uitest
