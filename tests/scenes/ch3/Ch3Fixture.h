// The fixture of chapter 3's scene tests: the chapter scene fixture
// (tests/scenes/ChapterFixture.h) on chapter 3's fixture panels and models
// (tests/fixtures/game/ch3_*.xml; the texts the scenes show are in the
// fixtures' table).
#pragma once

#include "tests/scenes/ChapterFixture.h"

namespace ch3test {

// The diary's clue states: opened, and settled after being opened.
constexpr int32_t kOpen = 1;
constexpr int32_t kSettled = 3;

class Ch3Test : public scenetest::ChapterSceneTest {
protected:
    Ch3Test() : ChapterSceneTest({3, {"ch3_models.xml"}, {"ch3_panels.xml"}, {}, {}}) {}
};

}  // namespace ch3test
