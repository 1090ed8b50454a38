// Chapter 4's corridor (scenes.ch4.Corridor.*): the first visit's track and
// the office door's clue; the locked door asking for the key and the key
// opening it for good, its cursor on every later visit; the way to the
// stairs shining strongly once the stairs are down, and gone once the
// attic is searched. A way's sign shows exactly while its way does, so a
// way that takes the player somewhere is drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "scenes/ch4/Corridor.h"
#include "tests/scenes/ch4/Ch4Fixture.h"

namespace ch4test {
namespace {

using Strings = std::vector<std::string>;

class Corridor : public Ch4Test {
protected:
    qhAdvCh4_Corridor* Enter() { return Go<qhAdvCh4_Corridor>("Corridor"); }
};

TEST_F(Corridor, TheFirstVisitForcesTheTrackAndEveryVisitOpensTheDoorsClueAndTheAttic) {
    MusicAsked();
    auto* corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    EXPECT_FALSE(MusicAsked().empty());
    EXPECT_EQ(corridor->GetStage(), 0);
    EXPECT_EQ(Clue(0), 1);
    EXPECT_EQ(GetGlobalFlag("ch1_AtticHO1_unloked"), 1);
    EXPECT_FALSE(corridor->IsDoorOpen());
    EXPECT_FALSE(Visible(corridor, "bg_dooropen"));
    EXPECT_FALSE(Visible(corridor, "zone_goto_Office")) << "no way through a locked door";
    EXPECT_FALSE(Visible(corridor, "bg_way_goto_Office"));
    EXPECT_NE(corridor->FindNode("zone_goto_Office")->GetValue(), 12);
    ASSERT_NE(HighlightOf(corridor, "zone_goto_Office"), nullptr);
    EXPECT_EQ(HighlightOf(corridor, "zone_goto_Office")->priority, 3);

    SetGlobalFlag("ch1_AtticHO1_unloked", 0);
    corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    EXPECT_TRUE(MusicAsked().empty()) << "only the first visit";
    EXPECT_EQ(GetGlobalFlag("ch1_AtticHO1_unloked"), 1) << "set again on every entry";
}

TEST_F(Corridor, TheLockedDoorAsksForTheKeyWhichOpensItForGood) {
    Difficulty(1);
    auto* corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    ClickZone(corridor, "zone_goto_Office");
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH4_ENTRANCE_DOOR_0");
    const qhInventory::Record* needed = Inv()->FindRecord("ch4key");
    ASSERT_NE(needed, nullptr);
    EXPECT_EQ(needed->count, 0) << "its silhouette";
    EXPECT_EQ(HighlightOf(corridor, "zone_goto_Office"), nullptr);
    EXPECT_EQ(SceneFlag("Corridor", "zone_goto_Office_highlight"), 1);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr) << "the locked door leads nowhere";
    Run(5.0f, 0.05f);
    ClickZone(corridor, "zone_goto_Office");
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH4_ENTRANCE_DOOR_1");
    Run(5.0f, 0.05f);

    ASSERT_TRUE(Inv()->AddFromCenter("ch4key", false));
    ASSERT_NE(HoldFromBar(corridor, "ch4key"), nullptr);
    Calls();
    ClickZone(corridor, "zone_goto_Office");
    EXPECT_TRUE(corridor->IsDoorOpen());
    EXPECT_EQ(SceneFlag("Corridor", "m_door_opened"), 1);
    EXPECT_EQ(Clue(0), 3) << "done";
    EXPECT_FALSE(Has("ch4key")) << "used up";
    EXPECT_EQ(corridor->GetHeldItem(), nullptr);
    const Strings calls = Calls();
    EXPECT_EQ(Played(calls, "ch4_key"), 1u);
    EXPECT_EQ(Played(calls, "ch4_door"), 1u);
    EXPECT_TRUE(Visible(corridor, "bg_dooropen"));
    EXPECT_TRUE(Visible(corridor, "zone_goto_Office"));
    EXPECT_TRUE(Visible(corridor, "bg_way_goto_Office")) << "the opened door's way is drawn at once";
    EXPECT_EQ(corridor->FindNode("zone_goto_Office")->GetValue(), 12);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr) << "opening is not going through";
    Run(0.6f, 0.02f);
    EXPECT_EQ(Alpha(corridor, "bg_dooropen"), 0xFFu) << "faded in";

    // Later visits: open, the door's cursor, and the way through.
    corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    EXPECT_TRUE(corridor->IsDoorOpen());
    EXPECT_TRUE(Visible(corridor, "bg_dooropen"));
    EXPECT_TRUE(Visible(corridor, "zone_goto_Office"));
    EXPECT_TRUE(Visible(corridor, "bg_way_goto_Office"));
    EXPECT_EQ(corridor->FindNode("zone_goto_Office")->GetValue(), 12);
    HoverZone(corridor, "zone_goto_Office");
    EXPECT_EQ(Cursor(), 12);
    ClickZone(corridor, "zone_goto_Office");
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(manager_->GetFadeCommand()->name + " " + manager_->GetFadeCommand()->argument, "StartAdventure Office");
}

TEST_F(Corridor, AnotherItemOnTheLockedDoorGoesBack) {
    auto* corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    ASSERT_NE(HoldFromBar(corridor, "ch4magnet"), nullptr);
    ClickZone(corridor, "zone_goto_Office");
    Run(0.5f, 0.02f);
    EXPECT_EQ(corridor->GetHeldItem(), nullptr);
    EXPECT_TRUE(Has("ch4magnet")) << "back on the bar";
    EXPECT_FALSE(corridor->IsDoorOpen());
    EXPECT_EQ(SceneFlag("Corridor", "m_door_opened"), -1);
}

// The attic searched, an item held to the hidden way (the stairs and the
// hatch above them) gets the stairs' answer and goes back to the bar.
TEST_F(Corridor, AnItemOnTheSearchedAtticsWayGoesBackWithItsAnswer) {
    SetGlobalFlag("ch4_stair_opened", 1);
    SetGlobalFlag("ch1_AtticHO1_finished", 1);
    auto* corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    ASSERT_FALSE(Visible(corridor, "zone_goto_Stairs"));
    TransformNode* magnet = HoldFromBar(corridor, "ch4magnet");
    ASSERT_NE(magnet, nullptr);
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_goto_Stairs"), magnet));
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH4_CORRIDOR_ATTIC_DONE");
    EXPECT_EQ(corridor->GetHeldItem(), nullptr);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr) << "no way taken";
    Run(0.5f, 0.02f);
    EXPECT_TRUE(Has("ch4magnet")) << "back on the bar";
}

TEST_F(Corridor, TheStairsWayShinesOnceTheStairsAreDownAndGoesWithTheSearch) {
    // Each case: the stairs down, the search finished; then the way's
    // strong highlight and visibility. The way and its sign go together:
    // shown, the way leads to the stairs; hidden once the attic is
    // searched, the stairs under it say so.
    const struct {
        int32_t stairs, finished;
        bool strong, shown;
    } cases[] = {{-1, -1, false, true}, {1, -1, true, true}, {0, 0, false, true},
                 {1, 1, false, false},  {-1, 1, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stairs) + " " + std::to_string(c.finished));
        SetGlobalFlag("ch4_stair_opened", c.stairs);
        SetGlobalFlag("ch1_AtticHO1_finished", c.finished);
        auto* corridor = Enter();
        ASSERT_NE(corridor, nullptr);
        EXPECT_EQ(corridor->AreStairsDown(), c.stairs > 0);
        EXPECT_EQ(Visible(corridor, "bg_stair_open"), c.stairs > 0);
        const HighlightRecord* way = HighlightOf(corridor, "zone_goto_Stairs");
        ASSERT_EQ(way != nullptr, c.strong);
        if (way) {
            EXPECT_EQ(way->priority, 1);
            EXPECT_TRUE(way->follow);
            EXPECT_TRUE(way->forced);
        }
        EXPECT_EQ(Visible(corridor, "zone_goto_Stairs"), c.shown);
        EXPECT_EQ(Visible(corridor, "bg_way_goto_Stairs"), c.shown);
        EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_goto_Stairs"), nullptr));
        if (c.shown) Run(1.0f, 0.02f);
        else EXPECT_EQ(corridor->GetShownText(), "$ID_CH4_CORRIDOR_ATTIC_DONE");
    }
}

}  // namespace
}  // namespace ch4test
