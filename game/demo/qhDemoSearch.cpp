/*
 * Leads the player through two searches in a row, with the stage saved by the base deciding what
 * an entry resumes. A click on the shelf begins the second search, and the end of a search gives
 * its reward and moves the stage on.
 */
#include "game/demo/qhDemoSearch.h"

#include <cstring>

#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeDemoSearch() { return new qhDemoSearch(); }

SceneRegistration s_DemoSearch("DemoSearch", 1, &MakeDemoSearch);

}  // namespace

void qhDemoSearch::Enter(std::string scene, int32_t chapter, std::string extra) {
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!GetMainPane()) return;
    if (GetStage() < 0) {
        qhDiary::Instance()->ActivateClue(kClue);
        // The shelf's three things are kept for the silhouettes.
        GetExcludedKeys() = {"vase", "lamp", "clock"};
        // Only a first entry, with the stage still negative, fills the list; a return at stage 0
        // goes on with the objects the base restored from the flags.
        RefillList(4, 0);
        SetStage(0);
    }
    if (GetStage() == 0) StartListSearch("label_*");
    else if (GetStage() == 1) ShowShelf(true);
    else if (GetStage() == 2) StartShapeSearch();
}

bool qhDemoSearch::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // A hidden zone still takes clicks: the shelf answers only while it waits.
    if (zone && std::strcmp(zone->GetName(), "zone_shelf") == 0 && GetStage() == 1) {
        RefillList(0, 2);
        StartShapeSearch();
        SetStage(2);
        ShowShelf(false);
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}

void qhDemoSearch::OnSearchComplete() {
    qhAdventure::OnSearchComplete();
    // The stage still names the search that just ended: 0 moves on to 1, and 2 to 3.
    if (GetStage() == 0) {
        GiveInventoryItem("DemoMedal", true);
        SetStage(1);
        ShowShelf(true);
    } else if (GetStage() == 2) {
        GiveInventoryItem("DemoGem", false);
        qhDiary::Instance()->DeactivateClue(kClue, false);
        SetStage(3);
    }
}

void qhDemoSearch::ShowShelf(bool on) {
    if (PanelControl* shelf = FindNode("zone_shelf")) shelf->SetVisible(on);
}
