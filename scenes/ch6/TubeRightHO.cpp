/*
 * Runs a single object search whose progress is the scene's stage. Entering builds the list unless
 * the stage is already one of the two known ones, a global flag lets the search start, and its
 * completion pays out and closes the stage.
 */
#include "scenes/ch6/TubeRightHO.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"

namespace {

qhAdventure* MakeTubeRightHO() { return new qhAdvCh3_TubeRightHO(); }

SceneClassRegistration s_qhAdvCh3_TubeRightHO("qhAdvCh3_TubeRightHO", &MakeTubeRightHO);

constexpr int32_t kSearching = 0;
constexpr int32_t kDone = 1;

}  // namespace

void qhAdvCh3_TubeRightHO::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    // A stage of 0 or 1 means the list was built before, so it isn't refilled.
    if (GetStage() != kSearching && GetStage() != kDone) {
        AddListObject(FindNode("flask"));
        RefillList(20, 0);
        SetStage(kSearching);
    }
    if (GetGlobalFlag("ch6_TubeRightHO1_unloked") > 0 && GetStage() == kSearching) StartListSearch("label_*");
}

void qhAdvCh3_TubeRightHO::OnSearchComplete() {
    qhAdvCh6::OnSearchComplete();
    // Only the step out of the searching stage gives the bottle, so a repeated completion can't
    // add another.
    if (GetStage() == kSearching) {
        GiveInventoryItem("ch6bottle_empty", true);
        SetGlobalFlag("ch6_TubeRightHO1_finished", 1);
        SetStage(kDone);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Intersection");
}
