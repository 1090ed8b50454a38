// The fixture of chapter 1's scene tests: the chapter scene fixture
// (tests/scenes/ChapterFixture.h) on chapter 1's fixture panels and models
// (tests/fixtures/game/ch1_*.xml), the screws' "roll_screw" (the texts the
// scenes show are in the fixtures' table), and the lock box's stand-in
// ("level lockbox ...").
#pragma once

#include "tests/scenes/ChapterFixture.h"

namespace ch1test {

class Ch1Test : public scenetest::ChapterSceneTest {
protected:
    Ch1Test() : ChapterSceneTest({1, {"ch1_models.xml"}, {"ch1_panels.xml"}, {"roll_screw.xml"}, {"LockBox"}}) {}
};

}  // namespace ch1test
