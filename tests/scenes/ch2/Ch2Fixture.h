// The fixture of chapter 2's scene tests: the chapter scene fixture
// (tests/scenes/ChapterFixture.h) on chapter 2's fixture panels and models
// (tests/fixtures/game/ch2_*.xml; the texts the scenes show are in the
// fixtures' table). The chapter starts no minigame.
#pragma once

#include "tests/scenes/ChapterFixture.h"

namespace ch2test {

class Ch2Test : public scenetest::ChapterSceneTest {
protected:
    Ch2Test() : ChapterSceneTest({2, {"ch2_models.xml"}, {"ch2_panels.xml"}, {}, {}}) {}
};

}  // namespace ch2test
