// Chapter 3's fixture: its panels load, and a way of the chapter's first
// scene leads to the scene it names in the chapter (the scene tests of the
// chapter build on both).
#include "tests/scenes/ch3/Ch3Fixture.h"

#include "game/qhAdventure.h"

namespace ch3test {
namespace {

class Fixture : public Ch3Test {};

TEST_F(Fixture, TheKoridor1sWayToKoridor4hoEntersKoridor4ho) {
    auto* first = Go<qhAdventure>("Koridor1");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(CurrentScene(), "Koridor1");
    EXPECT_TRUE(first->OnZoneClick(first->FindNode("zone_goto_Koridor4ho"), nullptr));
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Koridor4ho");
    EXPECT_EQ(Current()->GetChapter(), 3);
}

}  // namespace
}  // namespace ch3test
