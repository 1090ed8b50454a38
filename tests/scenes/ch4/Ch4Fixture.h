// The fixture of chapter 4's scene tests: the chapter scene fixture
// (tests/scenes/ChapterFixture.h) on chapter 4's fixture panels and models
// (tests/fixtures/game/ch4_*.xml; the texts the scenes show are in the
// fixtures' table).
#pragma once

#include "tests/scenes/ChapterFixture.h"

namespace ch4test {

class Ch4Test : public scenetest::ChapterSceneTest {
protected:
    Ch4Test() : ChapterSceneTest({4, {"ch4_models.xml"}, {"ch4_panels.xml"}, {}, {}}) {}
};

}  // namespace ch4test
