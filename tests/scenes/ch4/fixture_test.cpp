// Chapter 4's fixture: its panels load, and a way of the chapter's first
// scene leads to the scene it names in the chapter (the scene tests of the
// chapter build on both).
#include "tests/scenes/ch4/Ch4Fixture.h"

#include "game/qhAdventure.h"

namespace ch4test {
namespace {

class Fixture : public Ch4Test {};

TEST_F(Fixture, TheCorridorsWayToStairsEntersStairs) {
    auto* first = Go<qhAdventure>("Corridor");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(CurrentScene(), "Corridor");
    EXPECT_TRUE(first->OnZoneClick(first->FindNode("zone_goto_Stairs"), nullptr));
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Stairs");
    EXPECT_EQ(Current()->GetChapter(), 4);
}

}  // namespace
}  // namespace ch4test
