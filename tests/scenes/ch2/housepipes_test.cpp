// The pipes behind the wall (scenes.ch2.HousePipes.*): the pipe asks for the
// valve, the valve shuts the hot water off.
#include <gtest/gtest.h>

#include "scenes/ch2/HousePipes.h"
#include "tests/scenes/ch2/Ch2Fixture.h"

namespace ch2test {
namespace {

// Takes the pipes through one whole visit: entry sets the unlock flag and lights the valve's
// place, the pipe asks for the valve, and the valve put there changes the pictures and flags. A
// second entry then checks that the result is built again from what was saved.
class HousePipes : public Ch2Test {};

TEST_F(HousePipes, TheValveShutsTheHotWaterOff) {
    Difficulty(1);
    auto* pipes = Go<qhAdvCh2_HousePipes>("HousePipes");
    ASSERT_NE(pipes, nullptr);
    EXPECT_EQ(GetGlobalFlag("ch2_BaseWorkshop_HO2_unloked"), 1);
    EXPECT_FALSE(Visible(pipes, "bg_valve"));
    EXPECT_TRUE(Visible(pipes, "zone_ventel"));
    EXPECT_NE(HighlightOf(pipes, "zone_ventel"), nullptr);

    EXPECT_TRUE(pipes->OnZoneClick(pipes->FindNode("zone_pipe"), nullptr));
    EXPECT_EQ(pipes->GetShownText(), "$ID_CH2_Pipes_tube_0");
    const qhInventory::Record* valve = Inv()->FindRecord("valve");
    ASSERT_NE(valve, nullptr);
    // A record with count 0 means asked for but not owned, so the record exists before the item
    // does.
    EXPECT_EQ(valve->count, 0) << "needed";

    // The valve must be owned before it can be taken from the bar into the hand, and held before
    // the click below can use it.
    ASSERT_TRUE(Inv()->AddFromCenter("valve", false));
    ASSERT_NE(HoldFromBar(pipes, "valve"), nullptr);
    // Drops earlier lines, so the count of 1 below belongs to the click alone.
    Lines("PlaySoundEffect ch2_valve");
    EXPECT_TRUE(pipes->OnZoneClick(pipes->FindNode("zone_ventel"), pipes->GetHeldItem()));
    EXPECT_EQ(SceneFlag("HousePipes", "m_ventel_on"), 1);
    EXPECT_EQ(GetGlobalFlag("ch2_Corridor2_water_off"), 1);
    EXPECT_TRUE(Visible(pipes, "bg_valve"));
    EXPECT_FALSE(Visible(pipes, "zone_ventel"));
    EXPECT_EQ(HighlightOf(pipes, "zone_ventel"), nullptr);
    EXPECT_FALSE(Has("valve")) << "used up";
    EXPECT_EQ(Lines("PlaySoundEffect ch2_valve").size(), 1u);

    pipes = Go<qhAdvCh2_HousePipes>("HousePipes");
    ASSERT_NE(pipes, nullptr);
    EXPECT_TRUE(Visible(pipes, "bg_valve"));
    EXPECT_FALSE(Visible(pipes, "zone_ventel"));
}

}  // namespace
}  // namespace ch2test
