// The fixture of chapter 5's scene tests: the chapter scene fixture
// (tests/scenes/ChapterFixture.h) on chapter 5's fixture panels and models
// (tests/fixtures/game/ch5_*.xml; the texts the scenes show are in the
// fixtures' table), and the stand-ins of the exposition's two boards.
#pragma once

#include "tests/scenes/ChapterFixture.h"

namespace ch5test {

// The flags of the stand's five weapons and the corridor's and entrance's
// pictures of them, in the stand's order.
inline const char* const kWeaponFlags[] = {"ch5_bmask", "ch5_bknife", "ch5_bspear", "ch5_baxe", "ch5_barch"};
inline const char* const kWeaponPictures[] = {"bg_mask", "bg_knife", "bg_spear", "bg_axe", "bg_arch"};

class Ch5Test : public scenetest::ChapterSceneTest {
protected:
    Ch5Test() : ChapterSceneTest({5, {"ch5_models.xml"}, {"ch5_panels.xml"}, {}, {"MuseumEntrance", "PuzzleCircle"}}) {}
};

}  // namespace ch5test
