/*
 * Checks the registry that maps names to button actions, panel handlers and morph classes. A name
 * is looked up once to get an index, descriptors store that index, and a click or panel signal
 * later runs the function behind it. The tests therefore register, look up, fill a descriptor and
 * then either emit the signal or call RunAction directly. Registered functions are plain
 * functions, so their effects are collected in namespace variables, which the tests reset before
 * use. Refused and unknown names are checked through the exact text of the log.
 */
#include <gtest/gtest.h>

#include "core/Functors.h"
#include "core/Hash.h"
#include "core/Log.h"
#include "scene/MorphControl.h"
#include "tests/common/AppFixture.h"
#include "tests/common/TempDir.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelDescriptors.h"
#include "ui/PanelManager.h"
#include "ui/TutorialCD.h"

using testutil::AppTest;

namespace {

// All three signals write to one list, so a test checks their order relative to each other as well
// as their presence. Recording starts at construction: create it before the action under test.
struct SignalRecorder {
    std::vector<std::string> seen;
    Signal dim, tutorial, pause;
    SignalRecorder() {
        dim.Connect(GetSignal(SIGNAL_SCREEN_DIM), &SignalRecorder::OnDim, this);
        tutorial.Connect(GetSignal(SIGNAL_TUTORIAL_EVENT), &SignalRecorder::OnTutorial, this);
        pause.Connect(GetSignal(SIGNAL_GLOBAL_PAUSE), &SignalRecorder::OnPause, this);
    }
    void OnDim(bool on) { seen.push_back(on ? "dim on" : "dim off"); }
    void OnTutorial(int32_t e) { seen.push_back("tutorial " + std::to_string(e)); }
    void OnPause(bool p) { seen.push_back(p ? "paused" : "unpaused"); }
};

class FunctorsTest : public AppTest {
protected:
    // The log is redirected before Init, so lines written from there on go to this test's own
    // folder. Tests that compare the whole log rely on it starting empty.
    void SetUp() override {
        AppTest::SetUp();
        SetLogPath(dir / "log.txt");
        Functors::Instance()->Init();
    }
    void TearDown() override {
        SetLogPath("");
        AppTest::TearDown();
    }
    std::string Log() { return testutil::ReadFile(dir / "log.txt"); }
    Functors& F() { return *Functors::Instance(); }
    testutil::TempDir dir;
};

int g_calls = 0;
void CountAction(PanelControl*) { ++g_calls; }
void ReleaseOwnButton(PanelControl* control);
// Owned here and not by the test body, so that an action, which gets only a raw pointer, can
// destroy the button in the middle of its own click.
std::unique_ptr<PanelControlButton> g_button;
void ReleaseOwnButton(PanelControl*) { g_button.reset(); }

}  // namespace

TEST_F(FunctorsTest, BuiltInsHaveFixedIndexesAndHashKeys) {
    // The position in this array is the expected index, so the order matters: "close" is 0 and
    // "tut_click" is 11.
    const char* names[] = {"close",  "addpanel", "newpanel", "pause",      "resume",    "forceresume",
                           "fadein", "fadeout",  "exit",     "fullscreen", "tut_close", "tut_click"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(F().FindAction(names[i]), i) << names[i];
        // The key is the name's hash reinterpreted as signed, so a key may be negative. Lookup by
        // key must lead back to the same index.
        EXPECT_EQ(F().GetActionKey(i), static_cast<int32_t>(HashName(names[i])));
        EXPECT_EQ(F().FindActionByKey(F().GetActionKey(i)), i);
        EXPECT_STREQ(F().GetActionName(i), names[i]);
    }
    // Pins the hash function itself; the loop above would still pass if HashName changed, since
    // both sides would change together.
    EXPECT_EQ(HashName("abc"), 0x4DA0ADB7u);
    EXPECT_EQ(HashName(""), 0u);
    // Twelve built-ins fill 0 to 11, so 12 is the first index past the end.
    EXPECT_EQ(F().GetActionKey(12), -1);
    EXPECT_EQ(F().GetActionKey(-1), -1);
    EXPECT_EQ(F().GetActionName(-1), nullptr);
    EXPECT_EQ(F().FindActionByKey(12345), -1);
}

TEST_F(FunctorsTest, TakenNamesAreRefusedAndUnknownNamesLogged) {
    F().AddAction("close", CountAction);
    F().AddAction("mine", CountAction);
    EXPECT_EQ(F().FindAction("close"), 0);
    // The refused "close" used up no index: "mine" gets 12, right after the built-ins.
    EXPECT_EQ(F().FindAction("mine"), 12);
    EXPECT_EQ(F().FindAction("nope"), -1);
    EXPECT_EQ(F().FindPanelCreate(nullptr), -1);  // no log line for null
    // A null function still takes the name, so the second call of each pair is refused and logged.
    F().AddPanelCreate("pc", nullptr);
    F().AddPanelCreate("pc", nullptr);
    F().AddPanelDestroy("pd", nullptr);
    F().AddPanelDestroy("pd", nullptr);
    F().AddPanelAnimComplete("pa", nullptr);
    F().AddPanelAnimComplete("pa", nullptr);
    EXPECT_EQ(F().FindPanelDestroy("zz"), -1);
    EXPECT_EQ(F().FindPanelAnimComplete("zz"), -1);
    EXPECT_EQ(F().FindPanelCreate("zz"), -1);
    // Comparing the whole text also proves that successful registrations, successful lookups and
    // the null name wrote nothing.
    EXPECT_EQ(Log(),
              "Functor action exist:close\n"
              "Functor action:nope not found\n"
              "Functor panel_create exist:pc\n"
              "Functor panel_destroy exist:pd\n"
              "Functor panel_animcomplete exist:pa\n"
              "Functor panel_destroy:zz not found\n"
              "Functor panel_animcomplete:zz not found\n"
              "Functor panel_create:zz not found\n");
}

TEST_F(FunctorsTest, AClickRunsTheActionsInOrderSkippingUnknownOnes) {
    SignalRecorder rec;
    BUTTON_DESCRIPTOR d;
    d.AddAction(F().FindAction("pause"), nullptr);
    // The unknown index sits between two real ones, so a click that stopped at it would never
    // reach "fadein".
    d.AddAction(-1, nullptr);
    d.AddAction(F().FindAction("fadein"), nullptr);
    PanelControlButton button(&d);
    GetSignal(SIGNAL_BUTTON_CLICKED)->Emit(static_cast<PanelControl*>(&button));
    EXPECT_EQ(GetGlobalPauseCount(), 2);
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"dim on"}));  // already paused: no signal 10
}

TEST_F(FunctorsTest, AnActionThatDestroysTheButtonEndsTheClick) {
    F().AddAction("release", ReleaseOwnButton);
    F().AddAction("count", CountAction);
    // The descriptor is a local that outlives the button, so only the button disappears during the
    // click.
    BUTTON_DESCRIPTOR d;
    d.AddAction(F().FindAction("release"), nullptr);
    d.AddAction(F().FindAction("count"), nullptr);
    g_button = std::make_unique<PanelControlButton>(&d);
    g_calls = 0;
    GetSignal(SIGNAL_BUTTON_CLICKED)->Emit(static_cast<PanelControl*>(g_button.get()));
    EXPECT_EQ(g_button, nullptr);
    // "count" comes after "release" in the list; zero calls show that the loop ended once its
    // button was gone.
    EXPECT_EQ(g_calls, 0);
}

namespace {
std::vector<std::string> g_opened;
void OnOpened(PaneObject* pane) { g_opened.push_back(pane->GetName()); }
}  // namespace

TEST_F(FunctorsTest, PanelActionsReadTheirOwnParameter) {
    PanelManager* panels = PanelManager::Instance();
    // The manager takes ownership of the descriptor, and the action's parameter must match the
    // name given here.
    panels->RegisterDescriptor("Options", std::make_unique<PANEL_DESCRIPTOR>());
    panels->RegisterDescriptor("Help", std::make_unique<PANEL_DESCRIPTOR>());
    g_opened.clear();
    Signal opened;
    opened.Connect(GetSignal(SIGNAL_PANEL_CREATED), &OnOpened);
    BUTTON_DESCRIPTOR d;
    // "newpanel" is added first although its index, 2, is higher than that of "addpanel", 1. The
    // opened order Help, Options thus follows the button's list and not the indexes, with each
    // action using its own parameter.
    d.AddAction(F().FindAction("newpanel"), "Help");
    d.AddAction(F().FindAction("addpanel"), "Options");
    PanelControlButton button(&d);
    GetSignal(SIGNAL_BUTTON_CLICKED)->Emit(static_cast<PanelControl*>(&button));
    EXPECT_EQ(g_opened, (std::vector<std::string>{"Help", "Options"}));
    EXPECT_NE(panels->FindPanel("Help"), nullptr);
    EXPECT_NE(panels->FindPanel("Options"), nullptr);
    EXPECT_TRUE(button.GetActionFlag());
}

TEST_F(FunctorsTest, CloseTutorialAndClickActions) {
    SignalRecorder rec;
    TutorialCD tutorial;  // not owned by its pane: it outlives it
    tutorial.Activate();
    PaneObject* pane = PaneObject::Create(nullptr);
    pane->SetName("Tut");
    pane->AddRef();  // closing without a transition releases the pane once
    pane->SetCustomData(&tutorial);
    BUTTON_DESCRIPTOR d;
    PanelControlButton* button = PanelControlButton::Create(pane, &d);
    // RunAction is called directly, without a click, so each action's effect can be checked on its
    // own. The tutorial is reached through the pane that the button belongs to.
    F().RunAction(F().FindAction("tut_close"), button);
    EXPECT_FALSE(tutorial.IsActive());
    F().RunAction(F().FindAction("tut_click"), button);
    F().RunAction(F().FindAction("close"), button);
    EXPECT_TRUE(pane->IsClosing());
    PanelControlButton orphan(&d);
    F().RunAction(F().FindAction("close"), &orphan);  // no panel: nothing
    // One event for the whole sequence: the three signals recorded nothing else from closing the
    // tutorial, the pane or the orphan's attempt.
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"tutorial 1"}));
    // Gives back the reference taken above, which kept the pane alive for the IsClosing check.
    pane->Release();
}

TEST_F(FunctorsTest, FullscreenRestoresTheBoxAndAsksTheRenderer) {
    BUTTON_DESCRIPTOR d;
    PanelControlCheckBox box(&d);
    box.SetChecked(true);  // the click has just checked it
    F().RunAction(F().FindAction("fullscreen"), &box);
    EXPECT_FALSE(box.IsChecked());  // shows its old state until the renderer switches
}

TEST_F(FunctorsTest, MorphClasses) {
    MorphControl* cloth = F().CreateMorphClass("cloth", "whatever");
    ASSERT_NE(cloth, nullptr);
    // The caller owns the created control.
    delete cloth;
    EXPECT_EQ(F().CreateMorphClass("silk", nullptr), nullptr);
    // "cloth" is already registered, so a single call is refused, while "d" is new and only its
    // second call is logged.
    F().AddMorphClass("cloth", CreateTugMC);
    F().AddMorphData("d", 5);
    F().AddMorphData("d", 6);
    EXPECT_EQ(Log(), "Can't create morph_class:silk\nMorph class exist:cloth\nMorph data exist:d\n");
}

namespace {
std::vector<std::string> g_handlers;
void OnCreate(PaneObject* p) { g_handlers.push_back(std::string("create ") + p->GetName()); }
void OnDestroy(PaneObject* p) { g_handlers.push_back(std::string("destroy ") + p->GetName()); }
void OnAnim(PaneObject* p) { g_handlers.push_back(std::string("anim ") + p->GetName()); }
}  // namespace

TEST_F(FunctorsTest, PanelSignalsRunTheDescriptorsHandlers) {
    g_handlers.clear();
    F().AddPanelCreate("c", OnCreate);
    F().AddPanelDestroy("d", OnDestroy);
    F().AddPanelAnimComplete("a", OnAnim);
    // Declared outside the block so that it outlives the pane, whose destruction still looks up
    // the destroy handler.
    PANEL_DESCRIPTOR desc;
    desc.createHandler = F().FindPanelCreate("c");
    desc.destroyHandler = F().FindPanelDestroy("d");
    desc.animCompleteHandler = F().FindPanelAnimComplete("a");
    {
        PaneObject pane;
        pane.SetName("P");
        pane.SetDescriptor(&desc);
        // Destroyed before "P", being declared later, and adds no line to the list.
        PaneObject plain;  // no descriptor: signals raise nothing
        plain.SetName("Q");
        GetSignal(SIGNAL_PANEL_CREATED)->Emit(&pane);
        GetSignal(SIGNAL_PANEL_CREATED)->Emit(&plain);
        // This signal carries any TransformNode, so the receiver has to tell panes from other
        // nodes; the bare node "N" below must raise no handler.
        GetSignal(SIGNAL_ANIMATION_COMPLETE)->EmitRef<TransformNode>(&pane);
        TransformNode notAPane;
        notAPane.SetName("N");
        GetSignal(SIGNAL_ANIMATION_COMPLETE)->EmitRef<TransformNode>(&notAPane);
    }
    // "destroy P" comes from the end of the block, not from an emitted signal in the test.
    EXPECT_EQ(g_handlers, (std::vector<std::string>{"create P", "anim P", "destroy P"}));
}
