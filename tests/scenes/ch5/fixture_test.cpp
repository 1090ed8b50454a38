// Chapter 5's fixture: its panels load, and the exposition rooms' ways into
// their boards reach the boards' stand-ins (the scene tests of the chapter
// build on both).
#include "tests/scenes/ch5/Ch5Fixture.h"

#include "game/qhAdventure.h"

namespace ch5test {
namespace {

class Fixture : public Ch5Test {};

TEST_F(Fixture, TheExpositionsWaysIntoItsBoardsReachTheirStandIns) {
    const struct {
        const char* scene;
        const char* way;
        const char* entered;
    } cases[] = {
        {"Exposition", "zone_gomg_PuzzleCircle", "level puzzlecircle enter PuzzleCircle 5 Exposition"},
        {"ExpositionLeft", "zone_gomg_MuseumEntrance", "level museumentrance enter MuseumEntrance 5 ExpositionLeft"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        auto* scene = Go<qhAdventure>(c.scene);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(CurrentScene(), c.scene);
        Trace();
        EXPECT_TRUE(scene->OnZoneClick(scene->FindNode(c.way), nullptr));
        Run(1.5f, 0.02f);
        EXPECT_TRUE(Saw(c.entered));
        if (dynamic_cast<gametest::TestLevel*>(Current())) delete Current();
    }
}

}  // namespace
}  // namespace ch5test
