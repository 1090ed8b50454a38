// Chapter 6's fixture: its panels load, and a way of the chapter's first
// scene leads to the scene it names in the chapter (the scene tests of the
// chapter build on both).
#include "tests/scenes/ch6/Ch6Fixture.h"

#include "game/qhAdventure.h"

namespace ch6test {
namespace {

class Fixture : public Ch6Test {};

TEST_F(Fixture, TheCellsWayToItsWindowEntersIt) {
    auto* first = Go<qhAdventure>("Cell");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(CurrentScene(), "Cell");
    EXPECT_TRUE(first->OnZoneClick(first->FindNode("zone_goto_CellWindow"), nullptr));
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "CellWindow");
    EXPECT_EQ(Current()->GetChapter(), 6);
}

}  // namespace
}  // namespace ch6test
