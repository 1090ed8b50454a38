// The panel manager: instances, modal blocking and the music stack, dragging,
// and the choice of open and close transitions.
#include "audio/MusicManager.h"
#include "tests/ui/panels/UiFixture.h"

namespace uitest {
namespace {

class PanelsTest : public UiTest {};

TEST_F(PanelsTest, AddPanelReusesTheOpenInstanceAndNewPanelReplacesAFadingOne) {
    PANEL_DESCRIPTOR* a = Define("A");
    a->fadeIn.push_back(Transition(nullptr, "fade_in", 100));
    a->fadeOut.push_back(Transition(nullptr, "fade_in", 500));
    PaneObject* first = Panels()->AddPanel("A", nullptr);
    EXPECT_EQ(Panels()->AddPanel("A", nullptr), first);
    ref<PaneObject> fading(first);
    first->Close(false, true);  // fading out for 0.5 s
    PaneObject* second = Panels()->AddPanel("A", nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(Panels()->FindPanels("A").size(), 2u);
    EXPECT_EQ(Panels()->FindPanel("A"), second);

    // NewPanel releases the fading instance at once; the fresh one opens with
    // its FadeIn and the other closes with its FadeOut.
    ref<PaneObject> other(second);
    PaneObject* third = Panels()->NewPanel("A", nullptr);
    EXPECT_FALSE(fading.IsValid());
    ASSERT_TRUE(other.IsValid());
    EXPECT_TRUE(other->IsClosing());
    EXPECT_FLOAT_EQ(other->GetDuration(), 0.5f);
    EXPECT_NE(AnimationManager::Instance()->FindAnimator(third), nullptr);
    EXPECT_FLOAT_EQ(third->GetDuration(), 0.1f);
    EXPECT_EQ(Panels()->FindPanel("A"), third);
    // An unknown name opens nothing.
    EXPECT_EQ(Panels()->NewPanel("nothing", nullptr), nullptr);
    EXPECT_EQ(Panels()->AddPanel("nothing", nullptr), nullptr);
}

TEST_F(PanelsTest, AModalPanelBlocksThoseBeneathAndRestoresTheirTrack) {
    Define("A")->music = "a_theme";
    Define("B");
    PANEL_DESCRIPTOR* m = Define("M");
    m->modal = true;
    m->music = "m_theme";
    PaneObject* a = Panels()->AddPanel("A", nullptr);
    PaneObject* b = Panels()->AddPanel("B", nullptr);
    PaneObject* modal = Panels()->AddPanel("M", nullptr);
    EXPECT_FALSE(a->IsInteractive(false));
    EXPECT_FALSE(b->IsInteractive(false));
    EXPECT_TRUE(modal->IsInteractive(true));
    EXPECT_EQ(PanelManager::MusicStack(), (std::vector<std::string>{"", "a_theme"}));
    Events();
    modal->Close(true, true);
    EXPECT_TRUE(a->IsInteractive(true));
    EXPECT_TRUE(b->IsInteractive(true));
    EXPECT_EQ(Events(), (Trace{"mus a_theme", "sig1 M"}));
    EXPECT_EQ(PanelManager::MusicStack(), (std::vector<std::string>{""}));
    EXPECT_STREQ(MusicManager::Instance()->GetCurrentMusic(), "a_theme");

    // A non-modal panel with music pushes the track and nothing pops it.
    a->Close(true, true);
    EXPECT_EQ(PanelManager::MusicStack(), (std::vector<std::string>{""}));
    EXPECT_EQ(Events(), (Trace{"sig1 A"}));
}

// The anonymous blocker (no pane) blocks until it is removed: the frame's
// step does not take it for a dead blocker, and it stands in the list once.
TEST_F(PanelsTest, TheAnonymousBlockerBlocksUntilRemoved) {
    Define("A");
    PaneObject* a = Panels()->AddPanel("A", nullptr);
    a->AddModalBlocker(nullptr);
    a->AddModalBlocker(nullptr);
    EXPECT_EQ(a->GetModalBlockerCount(), 1u);
    Step();
    EXPECT_FALSE(a->IsInteractive(false));
    EXPECT_EQ(a->GetModalBlockerCount(), 1u);
    a->RemoveModalBlocker(nullptr);
    EXPECT_TRUE(a->IsInteractive(false));
    EXPECT_EQ(a->GetModalBlockerCount(), 0u);
}

// NewPanel pushes nothing: closing a modal panel with music that it opened
// finds the stack empty, restores nothing and pops nothing.
TEST_F(PanelsTest, AModalPanelWithMusicFromNewPanel) {
    PANEL_DESCRIPTOR* m = Define("M");
    m->modal = true;
    m->music = "m_theme";
    PaneObject* modal = Panels()->NewPanel("M", nullptr);
    EXPECT_TRUE(PanelManager::MusicStack().empty());
    EXPECT_EQ(Events(), (Trace{"mus m_theme", "sig0 M"}));
    modal->Close(true, true);
    EXPECT_EQ(Events(), (Trace{"sig1 M"}));
    EXPECT_TRUE(PanelManager::MusicStack().empty());
    EXPECT_STREQ(MusicManager::Instance()->GetCurrentMusic(), "m_theme");
}

TEST_F(PanelsTest, ADeadBlockerIsGoneInTheNextUpdate) {
    Define("A");
    Define("M")->modal = true;
    PaneObject* a = Panels()->AddPanel("A", nullptr);
    Panels()->AddPanel("M", nullptr)->Release();  // dies without closing
    EXPECT_EQ(a->GetModalBlockerCount(), 1u);
    EXPECT_TRUE(a->IsInteractive(true));  // a dead reference blocks nothing
    Step();
    EXPECT_EQ(a->GetModalBlockerCount(), 0u);
}

TEST_F(PanelsTest, DraggingMovesThePaneAndItsDragArea) {
    Define("Drag", {PlainAt("bg", 10, 10, "panel_bg")})->moveable = true;
    Define("Still", {PlainAt("bg", 10, 10, "panel_bg")});
    PaneObject* still = Panels()->AddPanel("Still", nullptr);
    PaneObject* drag = Panels()->AddPanel("Drag", nullptr);
    MoveTo(20, 20);
    Press(true);
    Step();
    EXPECT_TRUE(drag->IsDragging());
    EXPECT_FALSE(still->IsDragging());
    MoveTo(50, 40);
    Step();
    EXPECT_VEC2(drag->GetPosition(), 30, 20);
    EXPECT_VEC2(drag->GetDragArea().min, 10, 10);  // moved when the drag ends
    Press(false);
    Step();
    EXPECT_FALSE(drag->IsDragging());
    EXPECT_VEC2(drag->GetDragArea().min, 40, 30);
    EXPECT_VEC2(drag->GetDragArea().max, 168, 110);
    EXPECT_VEC2(still->GetPosition(), 0, 0);
}

// ---- transitions ----

TEST_F(PanelsTest, OpenTransitionChoice) {
    Define("X");
    Define("Y");
    Panels()->AddPanel("X", nullptr);
    Panels()->AddPanel("Y", nullptr);
    struct Case {
        const char* name;
        std::vector<PANELANIM_DESCRIPTOR> fadeIn;
        float duration;  // 0: no transition
    } cases[] = {
        // X is listed first, but the lowest record number wins.
        {"Lowest",
         {Transition("Y", "fade_in", 100), Transition("X", "fade_in", 200), Transition(nullptr, "fade_in", 300)},
         0.1f},
        {"FirstWithoutPattern",
         {Transition("Z", "fade_in", 100), Transition(nullptr, "fade_in", 300), Transition(nullptr, "fade_in", 400)},
         0.3f},
        {"None", {Transition("Z", "fade_in", 100)}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Define(c.name)->fadeIn = c.fadeIn;
        PaneObject* p = Panels()->AddPanel(c.name, nullptr);
        Animator* animator = AnimationManager::Instance()->FindAnimator(p);
        if (c.duration > 0.0f) {
            ASSERT_NE(animator, nullptr);
            EXPECT_FLOAT_EQ(p->GetDuration(), c.duration);
        } else {
            // OpenEnd at once, and no input lock.
            EXPECT_EQ(animator, nullptr);
            EXPECT_TRUE(p->IsColorInherit());
            EXPECT_TRUE(p->IsInteractive(true));
        }
    }
}

TEST_F(PanelsTest, OpenTransitionLockAndDelay) {
    Define("Lock")->fadeIn = {Transition(nullptr, "fade_in", 1000, 0.5f)};
    PaneObject* lock = Panels()->AddPanel("Lock", nullptr);
    EXPECT_FLOAT_EQ(lock->GetInputLock(), 0.5f);
    EXPECT_FALSE(lock->IsInteractive(true));
    EXPECT_TRUE(lock->IsInteractive(false));
    Step(0.25f);
    EXPECT_FALSE(lock->IsInteractive(true));
    Step(0.25f);
    EXPECT_TRUE(lock->IsInteractive(true));

    Define("Late")->fadeIn = {Transition(nullptr, "fade_in", 0, 0.0f, 200.0f)};
    PaneObject* late = Panels()->AddPanel("Late", nullptr);
    EXPECT_FLOAT_EQ(late->GetTime(), -0.2f);
    EXPECT_FLOAT_EQ(late->GetDuration(), 1.0f);  // the animation's own
}

// The running key of the close choice: a pattern-less record collected
// before any match carries -1 and wins; collected after a match it carries
// that record's number and comes second.
TEST_F(PanelsTest, CloseTransitionKeyOrder) {
    struct Case {
        const char* first;
        const char* second;
        float duration;
    } cases[] = {{"R1", "S1", 0.3f}, {"S2", "R2", 0.2f}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Define(c.first);
        Define(c.second);
        const std::string closing = "C" + std::to_string(n++);
        Define(closing.c_str())->fadeOut = {Transition("Q", "fade_in", 100), Transition("Q2", "fade_in", 150),
                                            Transition("S?", "fade_in", 200), Transition(nullptr, "fade_in", 300)};
        Panels()->AddPanel(c.first, nullptr);
        Panels()->AddPanel(c.second, nullptr);
        PaneObject* p = Panels()->AddPanel(closing.c_str(), nullptr);
        p->Close(false, true);
        EXPECT_FLOAT_EQ(p->GetDuration(), c.duration);
        for (PaneObject* open : Panels()->FindPanels("*")) open->Release();
        Step();
    }
}

// An AnimState group applies while its OpenState and CloseState panels are
// opened and closing and none of its AbsentState panels is opened; it then
// replaces the per-panel choice for the panels it names.
TEST_F(PanelsTest, AnimStateGroups) {
    PanelManager* pm = Panels();
    pm->BeginAnimState();
    pm->AddOpenState("A*", 1);
    pm->AddCloseState("B", 0);
    pm->AddAbsentState("Z");
    pm->AddAbsentState(nullptr);  // ignored
    pm->EndAnimState();
    pm->AddOpenState("B", 0);  // outside a group: ignored

    Define("A1")->fadeIn = {Transition(nullptr, "fade_in", 100), Transition(nullptr, "fade_in", 700)};
    Define("B")->fadeOut = {Transition(nullptr, "fade_in", 500)};
    Define("Z");
    Define("C")->fadeIn = {Transition(nullptr, "fade_in", 250)};
    for (bool absentOpen : {false, true}) {
        SCOPED_TRACE(absentOpen ? "Z open" : "Z absent");
        PaneObject* a = pm->AddPanel("A1", nullptr);
        EXPECT_FLOAT_EQ(a->GetDuration(), 0.1f);  // no group yet: nothing is closing
        PaneObject* b = pm->AddPanel("B", nullptr);
        if (absentOpen) pm->AddPanel("Z", nullptr);
        b->Close(false, true);  // its own record: the group needs it in the closing list first
        PaneObject* c = pm->AddPanel("C", nullptr);
        if (absentOpen) {
            EXPECT_FLOAT_EQ(c->GetDuration(), 0.25f);
            EXPECT_FLOAT_EQ(a->GetDuration(), 0.1f);
        } else {
            EXPECT_EQ(AnimationManager::Instance()->FindAnimator(c), nullptr);
            EXPECT_FLOAT_EQ(a->GetDuration(), 0.7f);
            EXPECT_FLOAT_EQ(b->GetDuration(), 0.5f);
        }
        for (PaneObject* p : pm->FindPanels("*")) p->Release();
        Step();
    }
}

TEST_F(PanelsTest, NameCharacters) {
    for (char16_t c : std::u16string(u"az09AZ_")) EXPECT_TRUE(Panels()->IsNameChar(c));
    EXPECT_TRUE(Panels()->IsNameChar(u' '));  // listed in ID_ALPHABET
    EXPECT_TRUE(Panels()->IsNameChar(u'\u00E9'));
    EXPECT_FALSE(Panels()->IsNameChar(u'#'));
}

}  // namespace
}  // namespace uitest
