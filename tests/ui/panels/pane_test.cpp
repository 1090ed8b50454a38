// Panes (exposure, closing, owner objects) and start-up logos.
#include "ui/CustomData.h"
#include "scene/Sprite.h"
#include "tests/ui/panels/UiFixture.h"
#include "ui/LogoObject.h"

namespace uitest {
namespace {

class PaneTest : public UiTest {};

// The "exposure" button is clicked in the first update that takes the timer
// below 0, and only then; 0 set from code clicks in the first update.
TEST_F(PaneTest, ExposureClicksItsButtonOnce) {
    BUTTON_DESCRIPTOR* exposure = ButtonAt("exposure", 200, 200);
    exposure->AddAction(Functors::Instance()->FindAction("test_act"), "timeout");
    PANEL_DESCRIPTOR* d = Define("P", {exposure});
    d->exposure = 2.5f;
    PaneObject* p = Panels()->AddPanel("P", nullptr);
    Events();
    Step(1.0f);
    Step(1.0f);
    EXPECT_EQ(Events(), Trace{});
    Step(1.0f);
    EXPECT_EQ(Events(), (Trace{"snd btn_press", "sig2 exposure", "act test_act timeout", "sig4 exposure"}));
    EXPECT_LT(p->GetExposure(), 0.0f);
    Step(1.0f);
    Step(1.0f);
    EXPECT_EQ(Events(), Trace{});

    p->SetExposure(0.0f);
    Step(0.016f);
    EXPECT_EQ(Events(), (Trace{"snd btn_press", "sig2 exposure", "act test_act timeout", "sig4 exposure"}));
}

// Closing twice: the second call changes nothing (the music is restored once).
TEST_F(PaneTest, CloseTwice) {
    Define("Base")->music = "base_theme";
    PANEL_DESCRIPTOR* m = Define("M");
    m->modal = true;
    m->music = "m_theme";
    m->fadeOut.push_back(Transition(nullptr, "fade_in", 100));
    Panels()->AddPanel("Base", nullptr);
    PaneObject* p = Panels()->AddPanel("M", nullptr);
    Events();
    p->Close(true, true);
    EXPECT_FALSE(p->IsAlive());
    p->Close(true, true);
    EXPECT_EQ(Events(), (Trace{"mus base_theme"}));
    EXPECT_EQ(PanelManager::MusicStack().size(), 1u);
    EXPECT_EQ(Panels()->FindPanel("M"), nullptr);
    EXPECT_EQ(Panels()->FindPanels("M").size(), 1u);  // still there, closing
    Step(0.06f);
    Step(0.06f);
    EXPECT_EQ(Events(), (Trace{"sig1 M"}));
    EXPECT_TRUE(Panels()->FindPanels("M").empty());
}

struct Owner : CustomData {
    Owner(bool owned, std::vector<std::string>* log) : owned_(owned), log_(log) {}
    ~Owner() override { log_->push_back("deleted"); }
    void OnPaneDestroy() override { log_->push_back(std::string("pane gone, owner was ") + GetOwnerPane()->GetName()); }
    bool IsOwnedByPane() override { return owned_; }
    bool owned_;
    std::vector<std::string>* log_;
};

TEST_F(PaneTest, OwnerDataIsDeletedOnlyWhenOwnedByThePane) {
    Define("P");
    for (bool owned : {true, false}) {
        std::vector<std::string> log;
        auto* data = new Owner(owned, &log);
        PaneObject* p = Panels()->AddPanel("P", data);
        EXPECT_EQ(p->GetCustomData(), data);
        EXPECT_EQ(data->GetOwnerPane(), p);
        p->Close(true, true);  // no close transition: released at once
        if (owned) {
            EXPECT_EQ(log, (std::vector<std::string>{"pane gone, owner was P", "deleted"}));
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{"pane gone, owner was P"}));
            delete data;
        }
    }
}

class LogoTest : public UiTest {
protected:
    // The logo takes its size from the application.
    TestPanelHost app_{320, 240};
    static constexpr const char* kImage = "data/tex/buttons.png";  // 128 x 128
};

// 4 s with a 2 s hold: 1 s in, 2 s held, 1 s out. A click while fading in is
// ignored; one during the hold starts the fade-out; the logo button plays no
// sound and raises no signal 2.
TEST_F(LogoTest, FadesInHoldsAndFadesOut) {
    auto* l = dynamic_cast<LogoObject*>(Panels()->ShowLogo(kImage, 4.0f, 2.0f, 0, 1.0f));
    ASSERT_NE(l, nullptr);
    ref<PaneObject> alive(l);
    PanelControlButtonLogo* b = l->GetButton();
    EXPECT_FLOAT_EQ(l->GetFadeInEnd(), 1.0f);
    EXPECT_FLOAT_EQ(l->GetHoldEnd(), 3.0f);
    EXPECT_EQ(Events(), Trace{});  // a logo raises no signal 0

    MoveTo(100, 100);
    Press(true);
    Step(0.25f);
    Press(false);
    Step(0.25f);
    EXPECT_FLOAT_EQ(l->GetClock(), 0.5f);
    EXPECT_EQ(b->GetColor(), 0x7FFFFFFFu);
    EXPECT_EQ(Events(), Trace{});

    Step(0.75f);  // 1.25: held, and hovered
    EXPECT_EQ(b->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(Events(), (Trace{"sig3 "}));
    Press(true);
    Step(0.125f);
    Press(false);
    Step(0.125f);  // the click moves the clock to the hold's end
    EXPECT_FLOAT_EQ(l->GetClock(), 3.0f);
    EXPECT_EQ(Events(), Trace{});

    Step(0.5f);
    EXPECT_EQ(b->GetColor(), 0x7FFFFFFFu);
    Step(0.5f);  // the end: the application hears of it and the logo goes
    EXPECT_EQ(app_.logosEnded, 1);
    EXPECT_FALSE(alive.IsValid());
    EXPECT_EQ(Events(), (Trace{"sig1 "}));
}

TEST_F(LogoTest, RotationTurnsAndPlacesTheImage) {
    struct Case {
        int32_t rotation;
        float angle, x, y, width, height;
    } cases[] = {{0, 0.0f, 0, 0, 320, 240}, {-1, -1.5707963f, 0, 64, 240, 320}, {1, 1.5707963f, 64, 0, 240, 320}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        auto* l = static_cast<LogoObject*>(Panels()->ShowLogo(kImage, 4.0f, 2.0f, c.rotation, 0.5f));
        PanelControlButtonLogo* b = l->GetButton();
        EXPECT_NEAR(b->GetRotation(), c.angle, 1e-6f);
        EXPECT_VEC2(b->GetPosition(), c.x, c.y);
        EXPECT_VEC2(b->GetScale(), 0.5f, 0.5f);
        ASSERT_EQ(b->GetSpriteCount(), 1);
        EXPECT_FLOAT_EQ(b->GetSprite(0)->GetBounds().Width(), c.width);
        EXPECT_FLOAT_EQ(b->GetSprite(0)->GetBounds().Height(), c.height);
        EXPECT_EQ(b->GetColor(), 0x00FFFFFFu);
        l->Release();
    }
}

TEST_F(LogoTest, NegativeTimesOpenAPanel) {
    Define("Splash");
    PaneObject* p = Panels()->ShowLogo("Splash", -1.0f, -1.0f, 0, 1.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(dynamic_cast<LogoObject*>(p), nullptr);
    EXPECT_STREQ(p->GetName(), "Splash");
    EXPECT_EQ(Events(), (Trace{"sig0 Splash"}));
}

}  // namespace
}  // namespace uitest
