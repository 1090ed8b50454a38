// The first door of a new game, played through the window layer's events as
// a new player plays it: the house key taken on the stairs and carried in
// hand to the door, where the difficulty question opens. The question is
// answered with the pointer (no item hides it), the key waits in the bar,
// which the tutorial's line asks for; a held key that a click refuses, a
// tap on the bar or Esc puts back in the bar; the line goes once the key
// is in the lock.
#include <gtest/gtest.h>

#include <string>

#include "game/qhInventory.h"
#include "gfx/Gfx.h"
#include "tests/common/WalkFixture.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

class FirstDoor : public testutil::FlowWalkTest {
protected:
    // A new game with the key taken on the stairs and in hand at the door's
    // question; the question up.
    void ToTheQuestionWithTheKeyInHand() {
        walk::Options o;
        o.taps = true;
        o.bySight = true;
        ASSERT_NO_FATAL_FAILURE(StartWalk(o));
        Steps({"new-game", "expect level HouseStairs 1", "click item_ch1_Housekey", "expect item ch1_Housekey",
               "click ch1_Housekey", "expect held ch1_Housekey", "click zone_goto_StairsDoor",
               "expect level StairsDoor 1", "expect pause 1"});
    }
    void Answer() { Steps({"click \"Difficulty/Piece of Cake\"", "expect pause 0"}); }
    // The key shows on the bar.
    static bool KeyInBar() {
        qhItem* key = qhInventory::Instance()->FindItemNode("ch1_Housekey");
        return key && key->IsVisible(false) && Held().empty();
    }
    // The first tutorial's line is on show.
    static bool TutorialLineShown() {
        PaneObject* panel = PanelManager::Instance()->FindPanel("Tut_Tutorial1");
        if (!panel || panel->IsClosing() || !panel->IsVisible(false)) return false;
        PanelControl* text = panel->FindByPath<PanelControl>("text_*");
        return text && text->IsVisible(false);
    }
};

TEST_F(FirstDoor, TheQuestionShowsThePointerAndTheKeyWaitsInTheBar) {
    ASSERT_NO_FATAL_FAILURE(ToTheQuestionWithTheKeyInHand());
    ASSERT_NE(PanelManager::Instance()->FindPanel("Difficulty"), nullptr);
    EXPECT_TRUE(Gfx::Instance()->IsCursorShown()) << "the pointer over the question";
    EXPECT_EQ(Held(), "") << "nothing in hand over the question";
    ASSERT_NO_FATAL_FAILURE(Answer());
    EXPECT_TRUE(KeyInBar()) << "held: " << Held();
    EXPECT_TRUE(Gfx::Instance()->IsCursorShown());
    // The line asks for the key from the bar, where it is.
    EXPECT_TRUE(TutorialLineShown());
}

// With the key in hand, each of these puts it back in the bar, from where
// it is taken again.
TEST_F(FirstDoor, ARefusedClickATapOnTheBarOrEscPutsTheKeyBack) {
    ASSERT_NO_FATAL_FAILURE(ToTheQuestionWithTheKeyInHand());
    ASSERT_NO_FATAL_FAILURE(Answer());
    const struct {
        const char* what;
        const char* step;
        const char* line;  // the text the scene shows after, "" for any
    } cases[] = {
        {"a tap on the window", "click zone_window", "$ID_ZONE_NO_USE"},
        {"a tap on the bell", "click zone_bell", "$ID_ZONE_NO_USE"},
        {"a tap on the bar", "click Inventory/gameplay_bgr", ""},
        {"Esc", "key ESC", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (Held().empty()) Step("click ch1_Housekey");
        ASSERT_EQ(Held(), "ch1_Housekey");
        EXPECT_FALSE(Gfx::Instance()->IsCursorShown()) << "the key stands for the pointer";
        Step(c.step);
        Step("settle");
        EXPECT_TRUE(KeyInBar()) << "held: " << Held();
        EXPECT_TRUE(Gfx::Instance()->IsCursorShown());
        if (*c.line) EXPECT_EQ(Scene()->GetShownText(), c.line);
    }
    Steps({"click ch1_Housekey", "expect held ch1_Housekey"});
}

TEST_F(FirstDoor, TheTutorialLineGoesOnceTheKeyIsInTheLock) {
    ASSERT_NO_FATAL_FAILURE(ToTheQuestionWithTheKeyInHand());
    ASSERT_NO_FATAL_FAILURE(Answer());
    if (Held().empty()) Step("click ch1_Housekey");
    Steps({"expect held ch1_Housekey", "click zone_door", "expect sceneflag StairsDoor 1 m_key_on 1", "settle"});
    EXPECT_FALSE(TutorialLineShown());
}

}  // namespace
