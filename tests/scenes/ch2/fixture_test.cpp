// Chapter 2's fixture: its panels load, and a way of the manor's front leads
// to the scene it names in the chapter (the scene tests of the chapter build
// on both).
#include "tests/scenes/ch2/Ch2Fixture.h"

#include "game/qhAdventure.h"

namespace ch2test {
namespace {

class Fixture : public Ch2Test {};

TEST_F(Fixture, TheManorFrontsWayToTheDoorEntersTheDoor) {
    auto* front = Go<qhAdventure>("ManorFront");
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(CurrentScene(), "ManorFront");
    EXPECT_TRUE(front->OnZoneClick(front->FindNode("zone_goto_Door"), nullptr));
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Door");
    EXPECT_EQ(Current()->GetChapter(), 2);
}

}  // namespace
}  // namespace ch2test
