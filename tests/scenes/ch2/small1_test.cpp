// The small room (scenes.ch2.Small1.*): the wall answers the bare hand, the
// crowbar and the axe; the axe opens it to the pipes for good.
#include <gtest/gtest.h>

#include "scenes/ch2/Small1.h"
#include "tests/scenes/ch2/Ch2Fixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace ch2test {
namespace {

// The tests click one way, the wall to the pipes, with an empty hand, the crowbar or the axe, and
// read the shown text, items, clue 7 and the scene flag m_wall_smashed. Breaking the wall sets
// that flag, and a second Go shows that the open state is rebuilt from it. The last test leaves
// the wall alone and checks how five global flags decide whether the workshop way is shown and
// whether it shines.
class Small1 : public Ch2Test {
protected:
    // The water is put away by moving it to 5000, 5000, not by hiding it, so the position is what
    // tells. A missing node gives false, the same as water still in place.
    static bool WaterAway(qhAdventure* room) {
        PanelControl* water = room->FindNode("4_water-doun_[00-11].png", room->GetMainPanel());
        return water && water->GetPosition().x == 5000.0f && water->GetPosition().y == 5000.0f;
    }
    // True only for a record with count 0, an item asked for but not held; no record at all gives
    // false.
    static bool Needed(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record && record->count == 0;
    }
};

TEST_F(Small1, TheWallAsksForTheAxe) {
    Difficulty(1);
    auto* room = Go<qhAdvCh2_Small1>("Small1");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(Clue(7), 1);
    EXPECT_FALSE(Visible(room, "zone_goto_HousePipes"));
    // The way is invisible yet highlighted, and it takes clicks, so visibility alone does not tell
    // whether the wall can be used.
    EXPECT_NE(HighlightOf(room, "zone_goto_HousePipes"), nullptr);
    // The node must exist here, or the false from WaterAway below would not show that the water is
    // still in place.
    ASSERT_NE(room->FindNode("4_water-doun_[00-11].png", room->GetMainPanel()), nullptr);
    EXPECT_FALSE(WaterAway(room));

    EXPECT_TRUE(room->OnZoneClick(room->FindNode("zone_goto_HousePipes"), nullptr));
    EXPECT_EQ(room->GetShownText(), "$ID_CH2_Small_Wall_0");
    EXPECT_TRUE(Needed("topor"));
    EXPECT_EQ(HighlightOf(room, "zone_goto_HousePipes"), nullptr);
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Small1");
}

TEST_F(Small1, TheCrowbarDoesNotBreakTheWall) {
    auto* room = Go<qhAdvCh2_Small1>("Small1");
    ASSERT_NE(room, nullptr);
    ASSERT_NE(HoldFromBar(room, "lom"), nullptr);
    // OnZoneClick is called directly, so the held item has to be passed along explicitly.
    EXPECT_TRUE(room->OnZoneClick(room->FindNode("zone_goto_HousePipes"), room->GetHeldItem()));
    EXPECT_EQ(room->GetShownText(), "$ID_CH2_Small_lom");
    EXPECT_TRUE(Has("lom")) << "back on the bar";
    EXPECT_EQ(SceneFlag("Small1", "m_wall_smashed"), -1);
}

TEST_F(Small1, TheAxeBreaksTheWallForGood) {
    auto* room = Go<qhAdvCh2_Small1>("Small1");
    ASSERT_NE(room, nullptr);
    ASSERT_NE(HoldFromBar(room, "topor"), nullptr);
    Lines("PlaySoundEffect ch2_wall");
    EXPECT_TRUE(room->OnZoneClick(room->FindNode("zone_goto_HousePipes"), room->GetHeldItem()));
    EXPECT_EQ(SceneFlag("Small1", "m_wall_smashed"), 1);
    EXPECT_EQ(Clue(7), 3);
    EXPECT_TRUE(WaterAway(room));
    EXPECT_TRUE(Visible(room, "zone_goto_HousePipes"));
    EXPECT_TRUE(Visible(room, "bg_background_01"));
    EXPECT_FALSE(Has("topor")) << "used up";
    EXPECT_EQ(Lines("PlaySoundEffect ch2_wall").size(), 1u);

    // Smashed, the wall stays open and the way leads to the pipes.
    room = Go<qhAdvCh2_Small1>("Small1");
    ASSERT_NE(room, nullptr);
    // No click has been made on this visit, so the moved water can only come from the saved flag.
    EXPECT_TRUE(WaterAway(room));
    EXPECT_TRUE(Visible(room, "zone_goto_HousePipes"));
    EXPECT_TRUE(room->OnZoneClick(room->FindNode("zone_goto_HousePipes"), nullptr));
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "HousePipes");
}

TEST_F(Small1, TheSearchWayFollowsTheSearches) {
    // Neighbouring rows differ in one flag. The first highlight flag adds only the shine,
    // finishing the first search hides the way, opening the second brings it back shining, and
    // finishing that hides it again.
    const struct {
        int32_t open1, highlight1, done1, open2, done2;
        bool shown, shines;
    } cases[] = {{1, -1, -1, -1, -1, true, false},
                 {1, 1, -1, -1, -1, true, true},
                 {1, 1, 1, -1, -1, false, false},
                 {1, 1, 1, 1, -1, true, true},
                 {1, 1, 1, 1, 1, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.highlight1) + " " + std::to_string(c.done1) + " " + std::to_string(c.open2) +
                     " " + std::to_string(c.done2));
        // All five flags are written before every Go, so no row depends on what an earlier one
        // left.
        SetGlobalFlag("ch2_BaseWorkshop_HO1_unloked", c.open1);
        SetGlobalFlag("ch2_BaseWorkshop_HO1_highlight", c.highlight1);
        SetGlobalFlag("ch2_BaseWorkshop_HO1_Finished", c.done1);
        SetGlobalFlag("ch2_BaseWorkshop_HO2_unloked", c.open2);
        SetGlobalFlag("ch2_BaseWorkshop_HO2_Finished", c.done2);
        auto* room = Go<qhAdvCh2_Small1>("Small1");
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(Visible(room, "zone_goto_BaseWorkshop"), c.shown);
        HighlightRecord* way = HighlightOf(room, "zone_goto_BaseWorkshop");
        // A shining way here means a record with priority 1. A record with another priority would
        // count as not shining.
        EXPECT_EQ(way != nullptr && way->priority == 1, c.shines);
    }
}

}  // namespace
}  // namespace ch2test
