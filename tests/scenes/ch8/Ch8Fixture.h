// The fixture of chapter 8's scene tests: the chapter scene fixture
// (tests/scenes/ChapterFixture.h) on chapter 8's fixture panels and models
// (tests/fixtures/game/ch8_*.xml: all ten scenes; the texts the scenes show
// are in the fixtures' table), with the emblem jigsaw replaced by a
// recording stand-in ("level gerbmg ..."). Every test starts the straw's
// program-wide clock as the program does (past both limits).
#pragma once

#include <cstdint>

#include "game/qhInventory.h"
#include "scenes/ch8/Chapter8.h"
#include "tests/scenes/ChapterFixture.h"

namespace ch8test {

class Ch8Test : public scenetest::ChapterSceneTest {
protected:
    Ch8Test() : ChapterSceneTest({8, {"ch8_models.xml"}, {"ch8_panels.xml"}, {}, {"GerbMG"}}) {
        ch8::SetStrawClock(ch8::kStrawIdleSeconds, ch8::kStrawIdleScenes);
    }

    // A diary clue's states.
    static constexpr int32_t kOpen = 1;
    static constexpr int32_t kSettled = 3;

    // The item's silhouette is in the bar (a record without the item).
    static bool Needed(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record && record->count == 0;
    }
};

}  // namespace ch8test
