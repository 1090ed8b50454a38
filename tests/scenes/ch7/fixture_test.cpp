// Chapter 7's fixture: its panels load, and a way of the chapter's first
// scene leads to the scene it names in the chapter (the scene tests of the
// chapter build on both).
#include "tests/scenes/ch7/Ch7Fixture.h"

#include "game/qhAdventure.h"

namespace ch7test {
namespace {

class Fixture : public Ch7Test {};

TEST_F(Fixture, TheEntrancesWayToTheCoffeeTableEntersIt) {
    auto* first = Go<qhAdventure>("Entrance");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(CurrentScene(), "Entrance");
    EXPECT_TRUE(first->OnZoneClick(first->FindNode("zone_goto_Coffeetable"), nullptr));
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Coffeetable");
    EXPECT_EQ(Current()->GetChapter(), 7);
}

}  // namespace
}  // namespace ch7test
