// The demo's search reached from the main menu by node names, over three
// starts in one HOME: the hatch without the key, the hall's key used on it
// and the way down (the search's first picture); what the player's file
// keeps at exit; the diary opened from the HUD; the restored search and the
// shelf played out.
#include <gtest/gtest.h>

#include <string>

#include "tests/common/WalkFixture.h"

namespace {

class SearchRoad : public testutil::FlowWalkTest {
protected:
    // The menu's chapter select, then its "Demo room".
    void EnterTheRoom() {
        Step("click MainMenu/chapters");
        Step("click ChapterSelect/TE1_DemoRoom");
        Step("expect level DemoRoom 1");
    }
};

TEST_F(SearchRoad, TheHatchOpenedWithTheHallsKeyLeadsToTheSearchThatIsKeptAndPlayedOut) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    EnterTheRoom();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"click ch1_DemoRoom/zone_hatch", "click ch1_DemoRoom/zone_goto_DemoHall", "click ch1_DemoHall/item_DemoKey",
           "click ch1_DemoHall/zone_goto_DemoRoom", "use DemoKey ch1_DemoRoom/zone_hatch",
           "click ch1_DemoRoom/zone_goto_DemoSearch", "expect level DemoSearch 1", "move 0 0"});
    ASSERT_FALSE(HasFatalFailure());
    // The search's clue became active on the way in.
    EXPECT_GE(DebuggerLines("Activate:1 7"), 1u);
    ExpectShotMatches("demo_search_start", "tests/golden/game/demo_search_start.png");

    // What the player's file keeps at exit: the key used up, the hatch open,
    // the search's objects still to find.
    Step("save-reload");
    ASSERT_FALSE(HasFatalFailure());
    for (const char* step : {"expect no-item DemoKey", "expect sceneflag DemoRoom 1 m_hatch_open 1",
                             "expect sceneflag DemoSearch 1 cup_1 1"}) {
        Step(step);
    }

    // The diary from the HUD's book, on the page of the room's clue and the search's.
    EnterTheRoom();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"click Inventory/diary_start", "move 0 0"});
    ASSERT_FALSE(HasFatalFailure());
    ExpectShotMatches("diary_open", "tests/golden/game/diary_open.png");

    // After a restart the search is restored; its list and the shelf's
    // silhouettes played out end it, the medal and the gem on the bar.
    Step("save-reload");
    ASSERT_FALSE(HasFatalFailure());
    const size_t third = walk_->Log().size();
    EnterTheRoom();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"click ch1_DemoRoom/zone_goto_DemoSearch", "find *", "click ch1_DemoSearch/zone_shelf", "find *",
           "expect item DemoMedal", "expect item DemoGem", "move 0 0"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GE(DebuggerLines("Dectivate:1 7", third), 1u);
    EXPECT_EQ(GameLog().find("not built yet"), std::string::npos) << "the demo reached a callback still to come";
    ExpectShotMatches("demo_search_done", "tests/golden/game/demo_search_done.png");
}

}  // namespace
