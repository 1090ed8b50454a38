// What a person reads in the scenes, in process with the real game and
// data: a thing a scene lays aside lies clear of every way's sign (which,
// drawn above it, would hide a part of it and its caption), and a picture
// shown in a thing's place as it changes names that thing.
#include <gtest/gtest.h>

#include <string>

#include "game/qhAdventure.h"
#include "scene/Model.h"
#include "tests/common/WalkFixture.h"

namespace {

using FlowReads = testutil::FlowWalkTest;

bool Meet(const math::rect& a, const math::rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Chapter 7's coffee table: each magazine pushed aside (all five, as the
// story leaves them) lies clear of the entrance's and the lamp's signs.
TEST_F(FlowReads, TheCoffeeTablesMagazinesAsideLieClearOfItsWaysSigns) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 1; k <= 5; ++k) {
        Step("given sceneflag Coffeetable 7 m_magazine_off_" + std::to_string(k) + " 1");
        ASSERT_FALSE(HasFatalFailure());
    }
    Step("start Coffeetable 7");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SceneName(), "Coffeetable");
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("magazine " + std::to_string(k));
        auto* magazine = dynamic_cast<Model*>(Scene()->FindNode(("bg_magazine_" + std::to_string(k)).c_str()));
        ASSERT_NE(magazine, nullptr);
        const math::rect at = magazine->GetWorldBounds();
        ASSERT_GT(at.max.x - at.min.x, 0.0f);
        for (const char* name : {"bg_way_goto_Entrance", "bg_way_gomini_Lamp"}) {
            auto* sign = dynamic_cast<Model*>(Scene()->FindNode(name));
            ASSERT_NE(sign, nullptr) << name;
            EXPECT_FALSE(Meet(at, sign->GetWorldBounds()))
                << name << " over the magazine at " << at.min.x << ", " << at.min.y;
        }
    }
}

// Chapter 5's desk search: the table's drawer, shut or opened with the
// key, is read as the drawer, in the place where it is drawn.
TEST_F(FlowReads, TheDesksDrawerShutOrOpenSaysItIsTheDrawer) {
    const struct {
        bool opened;
        const char* picture;
        const char* says;
    } cases[] = {{false, "bg_TableClosed", "Drawer"}, {true, "bg_TableOPEN", "Open drawer"},
                 {true, "bg_TableOPEN_Foreground", "Drawer front"}};
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        Step(std::string("given sceneflag TableHO 5 m_verh_opened ") + (c.opened ? "1" : "0"));
        Step("start TableHO 5");
        ASSERT_FALSE(HasFatalFailure());
        auto* picture = dynamic_cast<Model*>(Scene()->FindNode(c.picture));
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->IsVisible(true));
        EXPECT_EQ(walk_->ZoneLabel(picture), c.says);
        // On the drawer's place, where the key's zone opens it.
        auto* drawer = dynamic_cast<Model*>(Scene()->FindNode("zone_box"));
        ASSERT_NE(drawer, nullptr);
        EXPECT_TRUE(Meet(picture->GetWorldBounds(), drawer->GetWorldBounds()));
    }
}

}  // namespace
