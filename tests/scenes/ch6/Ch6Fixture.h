// The fixture of chapter 6's scene tests: the chapter scene fixture
// (tests/scenes/ChapterFixture.h) on chapter 6's fixture panels and models
// (tests/fixtures/game/ch6_*.xml; the texts the scenes show are in the
// fixtures' table), with the sliding blocks and the rotating icons replaced
// by recording stand-ins ("level templeprison ...", "level prisonmine ...").
#pragma once

#include "tests/scenes/ChapterFixture.h"

namespace ch6test {

// The diary's clue states: opened, and settled after being opened.
constexpr int32_t kOpen = 1;
constexpr int32_t kSettled = 3;

class Ch6Test : public scenetest::ChapterSceneTest {
protected:
    Ch6Test() : ChapterSceneTest({6, {"ch6_models.xml"}, {"ch6_panels.xml"}, {}, {"TemplePrison", "PrisonMine"}}) {}
};

}  // namespace ch6test
