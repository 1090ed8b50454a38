// The hall's cupboard (scenes.ch2.Cupboard.*): the jacket first, then the
// crowbar on the doors, which hides their closed picture, lets the scene's
// main panel go and shows the sponge; any pick-up empties the cupboard for
// the hall.
#include <gtest/gtest.h>

#include "scenes/ch2/Cupboard.h"
#include "tests/scenes/ch2/Ch2Fixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace ch2test {
namespace {

// Follows the cupboard through its fixed order: jacket, doors, sponge. The first test plays the
// jacket and the crowbar by clicks, trying the doors too early as well; the other two set the
// flags of a later state before entering and go on from there. Flags and zones change with the
// click, while items and fades need Run before they are checked. The doors also own the scene's
// main panel, so DoorsPanelOpen and GetMainPanel must agree on whether it is still there.
class Cupboard : public Ch2Test {
protected:
    static bool DoorsPanelOpen() { return PanelManager::Instance()->FindPanel("Main_ch2_Cupboard") != nullptr; }
};

TEST_F(Cupboard, TheDoorsGiveOnlyAfterTheJacket) {
    Difficulty(1);
    auto* cupboard = Go<qhAdvCh2_Cupboard>("Cupboard");
    ASSERT_NE(cupboard, nullptr);
    ASSERT_NE(cupboard->GetMainPanel(), nullptr);
    EXPECT_FALSE(Visible(cupboard, "item_mochalka"));
    EXPECT_EQ(HighlightOf(cupboard, "item_mochalka"), nullptr);

    // Under the jacket the crowbar goes back to the bar with the game's
    // refusal and nothing opens.
    ASSERT_NE(HoldFromBar(cupboard, "lom"), nullptr);
    ClickZone(cupboard, "zone_door");
    EXPECT_EQ(cupboard->GetShownText(), "$ID_ZONE_NO_USE");
    EXPECT_EQ(cupboard->GetHeldItem(), nullptr);
    EXPECT_TRUE(Has("lom"));
    // Still -1, not 0: the refused crowbar must not write the flag at all.
    EXPECT_EQ(GetGlobalFlag("ch2_cpb_door_opened"), -1);
    EXPECT_TRUE(Visible(cupboard, "zone_door"));
    EXPECT_TRUE(Visible(cupboard, "bg_doors"));
    EXPECT_TRUE(DoorsPanelOpen());
    Run(4.0f, 0.05f);  // the refusal's popup gone

    // Without an item the same zone is a handled click with a line of its own, different from the
    // refusal the crowbar got.
    EXPECT_TRUE(cupboard->OnZoneClick(cupboard->FindNode("zone_door"), nullptr));
    EXPECT_EQ(cupboard->GetShownText(), "$ID_CH2_Cupboard_Doors_0");
    Run(4.0f, 0.05f);

    // Reading the lines discards earlier ones, so the count of 1 below belongs to this click.
    Lines("PlaySoundEffect ch2_jaket");
    ClickZone(cupboard, "zone_jacket");
    EXPECT_EQ(GetGlobalFlag("ch2_jaket_off"), 1);
    EXPECT_EQ(cupboard->GetShownText(), "$ID_CH2_Cupboard_Shirt");
    EXPECT_EQ(Lines("PlaySoundEffect ch2_jaket").size(), 1u);
    EXPECT_FALSE(Visible(cupboard, "zone_jacket"));
    // The jacket reaches the inventory and its picture fades out over time, though its flag and
    // zone changed at once.
    Run(3.0f, 0.05f);
    EXPECT_TRUE(Has("ch2_Jacket"));
    EXPECT_EQ(Alpha(cupboard, "bg_Jacket"), 0u) << "faded out";

    ASSERT_NE(HoldFromBar(cupboard, "lom"), nullptr);
    ASSERT_EQ(cupboard->GetHeldItem()->GetName(), std::string("lom"));
    // The crowbar is already in hand here, so any rise in the count could come only from using it
    // on the doors.
    const float misses = cupboard->GetWrongClicks();
    Lines("PlaySoundEffect ch2_door2");
    ClickZone(cupboard, "zone_door");
    EXPECT_EQ(GetGlobalFlag("ch2_cpb_door_opened"), 1);
    EXPECT_EQ(cupboard->GetWrongClicks(), misses);
    EXPECT_TRUE(Visible(cupboard, "bg_open_door"));
    EXPECT_FALSE(Visible(cupboard, "zone_door"));
    EXPECT_FALSE(Visible(cupboard, "bg_doors"));
    EXPECT_TRUE(Visible(cupboard, "item_mochalka"));
    EXPECT_NE(HighlightOf(cupboard, "item_mochalka"), nullptr);
    EXPECT_TRUE(Has("lom")) << "the crowbar goes back";
    EXPECT_EQ(cupboard->GetHeldItem(), nullptr);
    EXPECT_EQ(Lines("PlaySoundEffect ch2_door2").size(), 1u);
    EXPECT_FALSE(DoorsPanelOpen());
    // The panel must be gone from the manager and the scene must have dropped its own pointer too,
    // or it would go on pointing at a closed panel.
    EXPECT_EQ(cupboard->GetMainPanel(), nullptr);
    // Opening the doors does not empty the cupboard; the flag for that comes with a pick-up, as
    // the next test shows.
    EXPECT_EQ(GetGlobalFlag("ch2_cupboard_off"), -1);
}

TEST_F(Cupboard, TheSpongeEmptiesTheCupboardForGood) {
    // Set before Go, because the scene arranges its pictures, zones and panel from these flags on
    // entering.
    SetGlobalFlag("ch2_jaket_off", 1);
    SetGlobalFlag("ch2_cpb_door_opened", 1);
    auto* cupboard = Go<qhAdvCh2_Cupboard>("Cupboard");
    ASSERT_NE(cupboard, nullptr);
    EXPECT_FALSE(DoorsPanelOpen()) << "released on entering";
    EXPECT_EQ(cupboard->GetMainPanel(), nullptr);
    EXPECT_FALSE(Visible(cupboard, "bg_Jacket"));
    EXPECT_FALSE(Visible(cupboard, "zone_jacket"));
    EXPECT_FALSE(Visible(cupboard, "zone_door"));
    EXPECT_FALSE(Visible(cupboard, "bg_doors"));
    EXPECT_TRUE(Visible(cupboard, "bg_open_door"));
    ASSERT_TRUE(Visible(cupboard, "item_mochalka"));

    ClickZone(cupboard, "item_mochalka");
    Run(3.0f, 0.05f);
    EXPECT_EQ(GetGlobalFlag("ch2_cupboard_off"), 1);
    EXPECT_TRUE(Has("mochalka"));

    // Taken once, the sponge is not offered again.
    cupboard = Go<qhAdvCh2_Cupboard>("Cupboard");
    ASSERT_NE(cupboard, nullptr);
    EXPECT_FALSE(Visible(cupboard, "item_mochalka"));
}

TEST_F(Cupboard, BehindClosedDoorsTheSpongeCannotBeTaken) {
    SetGlobalFlag("ch2_jaket_off", 1);
    auto* cupboard = Go<qhAdvCh2_Cupboard>("Cupboard");
    ASSERT_NE(cupboard, nullptr);
    EXPECT_TRUE(DoorsPanelOpen());
    EXPECT_FALSE(Visible(cupboard, "bg_Jacket"));
    // The sponge is not on show behind the doors. The run after the click is as long as in the
    // test where the pick-up works, so a late one would be noticed.
    ClickZone(cupboard, "item_mochalka");
    Run(3.0f, 0.05f);
    EXPECT_FALSE(Has("mochalka"));
    EXPECT_EQ(GetGlobalFlag("ch2_cupboard_off"), -1);
}

}  // namespace
}  // namespace ch2test
