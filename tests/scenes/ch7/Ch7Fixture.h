// The fixture of chapter 7's scene tests: the chapter scene fixture
// (tests/scenes/ChapterFixture.h) on chapter 7's fixture panels and models
// (tests/fixtures/game/ch7_*.xml; the texts the scenes show are in the
// fixtures' table), with the lamp wiring replaced by a recording stand-in
// ("level lamps ...").
#pragma once

#include "tests/scenes/ChapterFixture.h"

namespace ch7test {

// The diary's clue states: opened, and settled after being opened.
constexpr int32_t kOpen = 1;
constexpr int32_t kSettled = 3;

class Ch7Test : public scenetest::ChapterSceneTest {
protected:
    Ch7Test() : ChapterSceneTest({7, {"ch7_models.xml"}, {"ch7_panels.xml"}, {}, {"Lamps"}}) {}
};

}  // namespace ch7test
