// Chapter 5's fixture: its panels load, and the corridor's way into the mask
// painting reaches the painting's stand-in (the scene tests of the chapter
// build on both).
#include "tests/scenes/ch5/Ch5Fixture.h"

#include "game/qhAdventure.h"

namespace ch5test {
namespace {

class Fixture : public Ch5Test {};

TEST_F(Fixture, TheCorridorsWayIntoTheMaskPaintingReachesItsStandIn) {
    auto* corridor = Go<qhAdventure>("Corridor");
    ASSERT_NE(corridor, nullptr);
    ASSERT_EQ(CurrentScene(), "Corridor");
    Trace();
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_gomg_MuseumCorridor"), nullptr));
    Run(1.5f, 0.02f);
    EXPECT_TRUE(Saw("level museumcorridor enter MuseumCorridor 5 Corridor"));
    if (dynamic_cast<gametest::TestLevel*>(Current())) delete Current();
}

}  // namespace
}  // namespace ch5test
