// Running tutorials in their panel: events, states, the panel's controls,
// the pointer, transient models, activation and deactivation.
#include "core/Mouse.h"
#include "scene/SpriteText.h"
#include "tests/ui/controls/TutorialDump.h"
#include "ui/TutorialCD.h"

namespace ctltest {
namespace {

class TutorialRunTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(LoadPanels());
        ASSERT_TRUE(WalkDocument("tut.xml"));
        Events();
    }
    static TutorialManager* Tutorials() { return TutorialManager::Instance(); }
    Tutorial* Define(const std::string& name, const std::string& states, const std::string& panel = "TutPanel") {
        const std::string xml = "<Tutorial name=\"" + name + "\" panel=\"" + panel + "\">" + states + "</Tutorial>";
        EXPECT_TRUE(WalkText(dir_, name + ".xml", xml));
        return Tutorials()->GetTutorial(name.c_str());
    }
    static void Raise(int32_t event) { GetSignal(SIGNAL_TUTORIAL_EVENT)->Emit(event); }
    static bool Shown(PaneObject* pane, const char* name) {
        TransformNode* node = pane ? pane->FindChild<TransformNode>(name) : nullptr;
        return node && node->IsOwnVisible();
    }
    static math::vector2 PointerAt(int x, int y) {
        MoveTo(x, y);
        return Mouse::Instance()->GetPosition();
    }
    testutil::TempDir dir_;
};

TEST_F(TutorialRunTest, StartAndClickThrough) {
    Tutorial* t = Tutorials()->GetTutorial("tut_intro");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->IsActive());
    EXPECT_TRUE(Tutorials()->StartTutorial("tut_intro"));
    EXPECT_TRUE(t->IsActive());
    EXPECT_EQ(t->GetCurrentRow(), 1);
    EXPECT_EQ(EventsStarting("sig1"), (Trace{"sig14 1", "sig13 1"}));
    PaneObject* pane = t->GetPanel();
    ASSERT_NE(pane, nullptr);
    EXPECT_STREQ(pane->GetName(), "TutPanel");
    EXPECT_EQ(pane->GetCustomData(), dynamic_cast<CustomData*>(t));
    EXPECT_EQ(pane->GetTutorial(), t);
    auto* text = Find<PanelControl>(pane, "text_1");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsOwnVisible());
    EXPECT_VEC2(text->GetWorldPosition(), 44, 160);
    EXPECT_TRUE(Shown(pane, "click_1"));
    EXPECT_FALSE(Shown(pane, "ok_1"));
    EXPECT_FALSE(Shown(pane, "skip_1"));

    Raise(Tutorial::EVENT_CLICK);
    EXPECT_EQ(t->GetCurrentRow(), 2);
    EXPECT_EQ(EventsStarting("sig1"), (Trace{"sig14 0", "sig13 1"}));
    EXPECT_TRUE(Shown(pane, "skip_1"));
    EXPECT_VEC2(text->GetTextSprite()->GetOffset(), 0, 6);  // state 1's caption

    Raise(Tutorial::EVENT_CLICK);
    EXPECT_EQ(t->GetCurrentRow(), -1);  // finished
    EXPECT_EQ(Events(), (Trace{"dbg state:2 ev:CLICK  1", "sig14 0", "dbg EnableMouse", "sig13 1"}));
    EXPECT_TRUE(Shown(pane, "ok_1"));
    EXPECT_FALSE(Shown(pane, "click_1"));
    EXPECT_FALSE(Shown(pane, "skip_1"));

    // Finished: events are traced and ignored.
    Raise(Tutorial::EVENT_CLICK);
    EXPECT_EQ(Events(), (Trace{"dbg state:-1 ev:CLICK  1", "sig13 1"}));
    EXPECT_TRUE(t->IsActive());
}

TEST_F(TutorialRunTest, UnknownNames) {
    EXPECT_EQ(Tutorials()->GetTutorial("nope"), nullptr);
    EXPECT_EQ(Tutorials()->GetTutorial(nullptr), nullptr);
    EXPECT_FALSE(Tutorials()->StartTutorial("nope"));
    EXPECT_FALSE(Tutorials()->ActivateTutorial("nope"));
    EXPECT_EQ(Events(), Trace{});
}

// Events that no cell takes change nothing: ANIM in a CLICK-only row, an
// index past the columns, a "minus" link on state 0 (its state to show is
// -2) and a cell whose next row lies outside the table.
TEST_F(TutorialRunTest, IgnoredEvents) {
    Tutorial* t = Define("back",
                         "<State val=\"0\" plus=\"CLICK\" minus=\"ANIM\"/><State val=\"1\" plus=\"CLICK\"/>"
                         "<State val=\"2\" plus=\"CLICK\"/>");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Tutorials()->ActivateTutorial("back"));
    Events();
    Raise(Tutorial::EVENT_ANIM);
    EXPECT_EQ(t->GetCurrentRow(), 0);
    EXPECT_EQ(t->GetPanel(), nullptr);
    EXPECT_EQ(Events(), (Trace{"dbg state:0 ev:ANIM  2", "sig13 2"}));

    Raise(Tutorial::EVENT_CLICK);
    ASSERT_EQ(t->GetCurrentRow(), 1);
    Events();
    for (int32_t event : {int32_t{Tutorial::EVENT_ANIM}, int32_t{Tutorial::EVENT_BEGIN}, 7, -1}) {
        Raise(event);
        EXPECT_EQ(t->GetCurrentRow(), 1);
    }
    EXPECT_EQ(EventsStarting("dbg"), (Trace{"dbg state:1 ev:ANIM  2", "dbg state:1 ev:BEGIN  0",
                                            "dbg state:1 ev:(null)  7", "dbg state:1 ev:(null)  -1"}));
    t->GetCell(1, Tutorial::EVENT_CLICK)->nextRow = 99;
    Raise(Tutorial::EVENT_CLICK);
    EXPECT_EQ(t->GetCurrentRow(), 1);
    EXPECT_EQ(EventsStarting("sig14"), Trace{});
    t->GetCell(1, Tutorial::EVENT_CLICK)->state = 3;  // no such state
    t->GetCell(1, Tutorial::EVENT_CLICK)->nextRow = 2;
    Raise(Tutorial::EVENT_CLICK);
    EXPECT_EQ(t->GetCurrentRow(), 1);
    EXPECT_EQ(EventsStarting("sig14"), Trace{});
}

// The end of the tutorial panel's FadeIn is the ANIM event; the end of
// another panel's animation is not.
TEST_F(TutorialRunTest, PanelAnimationEndIsAnim) {
    auto other = std::make_unique<PANEL_DESCRIPTOR>();
    other->exposure = -1.0f;
    PANELANIM_DESCRIPTOR fade;
    fade.name = "fade_in";
    fade.duration = 100;
    other->fadeIn.push_back(fade);
    Panels()->RegisterDescriptor("Other", std::move(other));
    Tutorial* t = Define("anim", "<State val=\"0\" plus=\"CLICK\"/><State val=\"1\" plus=\"ANIM\"/>");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Tutorials()->StartTutorial("anim"));
    ASSERT_NE(Panels()->AddPanel("Other", nullptr), nullptr);
    Events();
    for (int i = 0; i < 10; ++i) Step();  // 160 ms: the other panel is open
    EXPECT_EQ(t->GetCurrentRow(), 1);
    EXPECT_EQ(EventsStarting("sig1"), Trace{});
    for (int i = 0; i < 12; ++i) Step();  // past 300 ms: the tutorial panel too
    EXPECT_EQ(t->GetCurrentRow(), -1);
    EXPECT_EQ(EventsStarting("sig1"), (Trace{"sig14 0", "sig13 2"}));
}

// A model of a state carries its exit (delay << 12 | animation id); on the
// next state it moves to the root, waits out the delay, plays its exit and
// is released. Without an exit animation it is released at once.
TEST_F(TutorialRunTest, TransientModels) {
    ASSERT_EQ(AnimationManager::Instance()->FindAnimationId("obj_out"), 7);
    Tutorial* t = Define("objects",
                         "<State val=\"0\" plus=\"CLICK\" text=\"x\" fadeout=\"text_out\">"
                         "<Object name=\"arrow\" x=\"100\" y=\"50\" fadeout=\"obj_out\" delayout=\"0.5\"/>"
                         "<Object name=\"knob\" x=\"10\" y=\"10\" fadein=\"obj_in\" delayin=\"0.2\"/></State>"
                         "<State val=\"1\" plus=\"CLICK\" text=\"y\"/>");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Tutorials()->StartTutorial("objects"));
    PaneObject* pane = t->GetPanel();
    ASSERT_NE(pane, nullptr);
    ref<Model> arrow(Find<Model>(pane, "__delme_arrow"));
    ref<Model> knob(Find<Model>(pane, "__delme_knob"));
    ref<Model> copy(Find<Model>(pane, "__delme_text"));
    ASSERT_TRUE(arrow.IsValid());
    ASSERT_TRUE(knob.IsValid());
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(arrow->GetValue(), 2048007);
    EXPECT_EQ(arrow->GetValue(), static_cast<int32_t>(Tutorial::PackTransient(0.5f, 7)));
    EXPECT_EQ(knob->GetValue() & 0xFFF, 0xFFF);
    EXPECT_VEC2(arrow->GetWorldPosition(), 100, 50);
    EXPECT_FLOAT_EQ(knob->GetTime(), -0.2f);  // its entrance waits
    EXPECT_FALSE(copy->IsOwnVisible());
    EXPECT_EQ(copy->GetParent(), Find<PanelControl>(pane, "text_1"));
    EXPECT_EQ(copy->GetValue(), AnimationManager::Instance()->FindAnimationId("text_out"));

    Raise(Tutorial::EVENT_CLICK);
    EXPECT_FALSE(knob.IsValid());
    ASSERT_TRUE(arrow.IsValid());
    EXPECT_EQ(arrow->GetParent(), root_);
    EXPECT_VEC2(arrow->GetWorldPosition(), 100, 50);
    EXPECT_TRUE(arrow->IsOwnVisible());
    EXPECT_FLOAT_EQ(arrow->GetTime(), -0.5f);
    ASSERT_TRUE(copy.IsValid());  // the text's copy leaves with "text_out"
    EXPECT_EQ(copy->GetParent(), root_);
    EXPECT_TRUE(copy->IsOwnVisible());
    // The new state's copy has no exit animation: the next state releases it.
    ref<Model> next(Find<Model>(pane, "__delme_text"));
    ASSERT_TRUE(next.IsValid());
    EXPECT_EQ(next->GetValue(), -1);

    for (int i = 0; i < 40; ++i) Step();  // 0.64 s: the arrow is fading out
    EXPECT_TRUE(arrow.IsValid());
    EXPECT_FALSE(copy.IsValid());
    for (int i = 0; i < 10; ++i) Step();  // 0.8 s: past 0.5 s + 0.25 s
    EXPECT_FALSE(arrow.IsValid());
}

// The packed exit of a transient model, in 32 bits: negative and very long
// delays keep their low bits; no animation (-1) and ids from 4095 on read as
// 4095, which releases the model at once.
TEST_F(TutorialRunTest, PackTransient) {
    const struct Case {
        float delay;
        int32_t id;
        uint32_t packed;
    } cases[] = {
        {0.5f, 7, 2048007u},
        {0.0f, -1, 0xFFFu},
        {0.25f, 4095, (250u << 12) | 0xFFFu},
        {0.0f, 4096 + 3, 3u},
        {-0.5f, 7, (static_cast<uint32_t>(-500) << 12) | 7u},
        {600.0f, 1, (600000u << 12) | 1u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.delay) + " " + std::to_string(c.id));
        EXPECT_EQ(Tutorial::PackTransient(c.delay, c.id), c.packed);
    }
}

// The pointer: pinned without rectangles, usable only inside them, pinned
// again by the click flag, free after Deactivate.
TEST_F(TutorialRunTest, Pointer) {
    Tutorial* t = Define("pointer",
                         "<State val=\"0\" plus=\"CLICK\"/>"
                         "<State val=\"1\" plus=\"CLICK\"><Rect xmin=\"10\" ymin=\"10\" xmax=\"50\" ymax=\"50\"/>"
                         "<Rect xmin=\"200\" ymin=\"100\" xmax=\"250\" ymax=\"150\"/></State>"
                         "<State val=\"2\" plus=\"CLICK\" click=\"true\">"
                         "<Rect xmin=\"0\" ymin=\"0\" xmax=\"320\" ymax=\"240\"/></State>");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Tutorials()->ActivateTutorial("pointer"));
    EXPECT_VEC2(PointerAt(100, 100), 0, 0);  // pinned before the first state
    Raise(Tutorial::EVENT_CLICK);
    EXPECT_VEC2(PointerAt(100, 100), 0, 0);
    Raise(Tutorial::EVENT_CLICK);
    EXPECT_VEC2(PointerAt(20, 30), 20, 30);
    EXPECT_VEC2(PointerAt(220, 120), 220, 120);
    EXPECT_VEC2(PointerAt(100, 100), 0, 0);
    Raise(Tutorial::EVENT_CLICK);
    EXPECT_VEC2(PointerAt(100, 100), 0, 0);
    EXPECT_TRUE(Shown(t->GetPanel(), "click_1"));
    t->Deactivate();
    EXPECT_FALSE(Mouse::Instance()->HasAllowedAreas());
    EXPECT_VEC2(PointerAt(100, 100), 100, 100);
}

// A panel without "text_*": the text steps are skipped, the objects and the
// pointer still follow the state. A panel without any control deactivates.
TEST_F(TutorialRunTest, PanelWithoutText) {
    for (const char* name : {"TutBare", "TutEmpty"}) {
        auto d = std::make_unique<PANEL_DESCRIPTOR>();
        d->exposure = -1.0f;
        if (std::string(name) == "TutBare") {
            CONTROL_DESCRIPTOR* label = NewControlDescriptor(CONTROL_PLAIN);
            label->name = "label";
            d->firstControl = label;
        }
        Panels()->RegisterDescriptor(name, std::move(d));
    }
    const std::string states =
        "<State val=\"0\" plus=\"CLICK\" text=\"x\"><Object name=\"arrow\" fadeout=\"obj_out\"/>"
        "<Rect xmin=\"10\" ymin=\"10\" xmax=\"50\" ymax=\"50\"/></State><State val=\"1\" plus=\"CLICK\"/>";
    for (const char* panel : {"TutBare", "TutEmpty"}) {
        SCOPED_TRACE(panel);
        Tutorial* t = Define(std::string("no_text_") + panel, states, panel);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(Tutorials()->StartTutorial((std::string("no_text_") + panel).c_str()));
        PaneObject* pane = t->GetPanel();
        ASSERT_NE(pane, nullptr);
        ref<Model> arrow(Find<Model>(pane, "__delme_arrow"));
        ASSERT_TRUE(arrow.IsValid());
        EXPECT_VEC2(PointerAt(20, 20), 20, 20);
        EXPECT_VEC2(PointerAt(100, 100), 0, 0);
        Raise(Tutorial::EVENT_CLICK);
        ASSERT_TRUE(arrow.IsValid());
        EXPECT_EQ(arrow->GetParent(), root_);  // leaving
        Raise(Tutorial::EVENT_CLICK);
        t->SetFadeIndexes(0, -1);
        ref<PaneObject> alive(pane);
        t->Deactivate();
        EXPECT_FALSE(alive.IsValid());  // fade-out index -1: released at once
    }
}

// Activating twice leaves one connection to each signal: one step per
// event, one ANIM per end of the panel's animation.
TEST_F(TutorialRunTest, ActivateTwice) {
    Tutorial* t = Tutorials()->GetTutorial("tut_intro");
    t->Activate();
    t->Activate();
    Raise(Tutorial::EVENT_CLICK);
    EXPECT_EQ(EventsStarting("dbg state"), (Trace{"dbg state:0 ev:CLICK  1"}));
    ASSERT_NE(t->GetPanel(), nullptr);
    AnimationManager::RaiseAnimationComplete(ref<TransformNode>(t->GetPanel()));
    EXPECT_EQ(EventsStarting("sig13"), (Trace{"sig13 2"}));
    // Another node's end raises nothing.
    AnimationManager::RaiseAnimationComplete(ref<TransformNode>(root_));
    EXPECT_EQ(EventsStarting("sig13"), Trace{});
}

// Deactivate: the pointer free, the current row -1, no connections, the
// panel without owner object and closing with its FadeOut.
TEST_F(TutorialRunTest, Deactivate) {
    ASSERT_TRUE(Tutorials()->StartTutorial("tut_intro"));
    Tutorial* t = Tutorials()->GetTutorial("tut_intro");
    ref<PaneObject> pane(t->GetPanel());
    ASSERT_TRUE(pane.IsValid());
    ref<Model> arrow(Find<Model>(pane.Get(), "__delme_arrow"));
    ASSERT_TRUE(arrow.IsValid());
    Events();
    t->Deactivate();
    EXPECT_EQ(EventsStarting("dbg"), (Trace{"dbg Deact", "dbg EnableMouse"}));
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(t->GetCurrentRow(), -1);
    EXPECT_FALSE(Mouse::Instance()->HasAllowedAreas());
    ASSERT_TRUE(pane.IsValid());
    EXPECT_EQ(pane->GetCustomData(), nullptr);
    EXPECT_NE(AnimationManager::Instance()->FindAnimator(pane.Get()), nullptr);
    ASSERT_TRUE(arrow.IsValid());
    EXPECT_EQ(arrow->GetParent(), root_);  // the transients leave
    Raise(Tutorial::EVENT_CLICK);
    EXPECT_EQ(Events(), (Trace{"sig13 1"}));
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_FALSE(pane.IsValid());
    EXPECT_EQ(EventsStarting("sig1 "), (Trace{"sig1 TutPanel"}));
}

// "tut_close" on a panel without a tutorial does nothing; on the tutorial's
// panel it ends the tutorial.
TEST_F(TutorialRunTest, TutClose) {
    PaneObject* options = Open("Options");
    Functors* f = Functors::Instance();
    f->RunAction(f->FindAction("tut_close"), Find<PanelControl>(options, "snd_on"));
    EXPECT_FALSE(options->IsClosing());
    EXPECT_EQ(options->GetCustomData(), nullptr);

    ASSERT_TRUE(Tutorials()->StartTutorial("tut_intro"));
    Tutorial* t = Tutorials()->GetTutorial("tut_intro");
    f->RunAction(f->FindAction("tut_close"), Find<PanelControl>(t->GetPanel(), "ok_1"));
    EXPECT_FALSE(t->IsActive());
}

// A panel closed by other means: the next state opens it again with its FadeIn.
TEST_F(TutorialRunTest, ClosedPanelReopens) {
    ASSERT_TRUE(Tutorials()->StartTutorial("tut_intro"));
    Tutorial* t = Tutorials()->GetTutorial("tut_intro");
    PaneObject* first = t->GetPanel();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 25; ++i) Step();  // the FadeIn is over
    EXPECT_EQ(AnimationManager::Instance()->FindAnimator(first), nullptr);
    first->Release();
    EXPECT_EQ(t->GetPanel(), nullptr);
    Raise(Tutorial::EVENT_CLICK);
    PaneObject* again = t->GetPanel();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetTutorial(), t);
    EXPECT_NE(AnimationManager::Instance()->FindAnimator(again), nullptr);
    EXPECT_FALSE(Shown(again, "ok_1"));
}

}  // namespace
}  // namespace ctltest
