// The house's hall (scenes.ch2.Hall.*): its pictures as the cupboard left
// them, and the cupboard's highlight once the painted wall asked for its
// cleaning things.
#include <gtest/gtest.h>

#include <string>

#include "scenes/ch2/Hall.h"
#include "tests/scenes/ch2/Ch2Fixture.h"

namespace ch2test {
namespace {

class Hall : public Ch2Test {};

TEST_F(Hall, ShowsTheCupboardAsLeftAndShinesOnItWhileTheWallWaits) {
    const struct {
        int32_t jacket, doors, taken, wall;
        bool way, jacketShown, doorsShown, shines;
    } cases[] = {
        {-1, -1, -1, -1, true, true, false, false},
        {-1, -1, -1, 1, true, true, false, true},
        {1, -1, -1, 1, true, false, false, true},
        {1, 1, -1, -1, true, false, true, false},
        {1, 1, 1, 1, false, false, true, false},
        {1, 1, 1, -1, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.jacket) + " " + std::to_string(c.doors) + " " + std::to_string(c.taken) + " " +
                     std::to_string(c.wall));
        SetGlobalFlag("ch2_jaket_off", c.jacket);
        SetGlobalFlag("ch2_cpb_door_opened", c.doors);
        SetGlobalFlag("ch2_cupboard_off", c.taken);
        SetGlobalFlag("ch2_highlight_window", c.wall);
        auto* hall = Go<qhAdvCh2_Hall>("Hall");
        ASSERT_NE(hall, nullptr);
        EXPECT_EQ(Visible(hall, "zone_goto_Cupboard"), c.way);
        EXPECT_EQ(Visible(hall, "bg_Jacet"), c.jacketShown);
        EXPECT_EQ(Visible(hall, "bg_open_door"), c.doorsShown);
        HighlightRecord* way = HighlightOf(hall, "zone_goto_Cupboard");
        EXPECT_EQ(way != nullptr && way->priority == 2, c.shines);
    }
}

TEST_F(Hall, AnEmptiedCupboardIsNoWayAnyMore) {
    // A press where the way to the cupboard is: into the cupboard while it
    // holds something, nowhere once it is emptied.
    const struct {
        int32_t emptied;
        const char* scene;
    } cases[] = {{-1, "Cupboard"}, {1, "Hall"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.emptied);
        SetGlobalFlag("ch2_cupboard_off", c.emptied);
        auto* hall = Go<qhAdvCh2_Hall>("Hall");
        ASSERT_NE(hall, nullptr);
        ClickZone(hall, "zone_goto_Cupboard");
        Run(1.0f, 0.02f);
        EXPECT_EQ(CurrentScene(), c.scene);
    }
}

}  // namespace
}  // namespace ch2test
