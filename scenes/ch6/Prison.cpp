/*
 * Enter restores the door's state from its saved flag and shows or hides the way to the searches.
 * Using the key on the camera zone starts a chain: the door fades, OnDoorFaded starts the dialog,
 * and OnDialogEnd moves on to the next scene. Clicks that ClickCamera declines go to the base.
 */
#include "scenes/ch6/Prison.h"

#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakePrison() { return new qhAdvCh6_Prison(); }

SceneClassRegistration s_qhAdvCh6_Prison("qhAdvCh6_Prison", &MakePrison);

constexpr const char* kCamera = "zone_camera";
constexpr const char* kDoor = "bg_door2";
constexpr const char* kSearchWay = "zone_goto_TableHO";

}  // namespace

void qhAdvCh6_Prison::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    cameraOpen_ = GetSceneFlag("m_camera_open") > 0;
    ch6::ShowNode(this, kDoor, cameraOpen_);
    SetGlobalFlag("ch6_TableHO1_unloked", 1);
    ShowSearchWay();
}

// The way shines while a search waits for the player and is gone otherwise;
// the first search is always open here.
void qhAdvCh6_Prison::ShowSearchWay() {
    PanelControl* way = FindNode(kSearchWay);
    if (!way) return;
    bool waits = true;
    // Finished first search, second opened but unfinished (1, 1, 0): the way shows. With the
    // second still unopened, or finished, it is hidden.
    if (GetGlobalFlag("ch6_TableHO1_finished") > 0)
        waits = GetGlobalFlag("ch6_TableHO2_unloked") > 0 && GetGlobalFlag("ch6_TableHO2_finished") <= 0;
    way->SetVisible(waits);
    if (waits) HighlightStrong(way, true, false, true);
}

bool qhAdvCh6_Prison::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (ch6::Named(zone, kCamera) && ClickCamera(zone, held)) return true;
    return qhAdvCh6::OnZoneClick(zone, held);
}

// Only the key opens the door; any other item goes back to the bar.
bool qhAdvCh6_Prison::ClickCamera(TransformNode* zone, TransformNode* held) {
    // Tested before the open door, so this item gets its hint whether the door is open or shut.
    if (ch6::Named(held, "ch6_fakel")) {
        ShowHintText("$ID_CH6_Cell2_LockFakel", 2, true);
        return true;
    }
    if (cameraOpen_) return false;
    if (!held) {
        ShowHintText("$ID_CH6_Prison_Door", 2, true);
        return true;
    }
    // False for any item but the key, which hands the click on to the base.
    return ch6::Named(held, "ch6key") && OpenCamera(zone);
}

bool qhAdvCh6_Prison::OpenCamera(TransformNode* zone) {
    // State is stored before the fade starts, so a later entry finds the door open even if the
    // fade never ends.
    cameraOpen_ = true;
    ch6::SetOwnFlag(this, "m_camera_open", 1);
    SetGlobalFlag("ch6_Blood_Translated", 0);
    PanelControl* door = FindNode(kDoor);
    ch6::ShowNode(this, kDoor, true);
    // Without the door's fade the dialog starts at once.
    if (!door || !PlayAnimationByNameThen(door, "fadeout", 0.5f, &qhAdvCh6_Prison::OnDoorFaded, this))
        OnDoorFaded(door);
    zone->SetVisible(false);
    ReleaseHeldItem(false);
    ch6::Sound("ch6_prison_door");
    return true;
}

// The node is ignored, since the direct call from OpenCamera may pass null.
void qhAdvCh6_Prison::OnDoorFaded(TransformNode*) { StartDialog("dialog_ch6_0"); }

// Doesn't ask which dialog ended: any dialog ending in this scene leads to "VampireGuard", in the
// same chapter.
void qhAdvCh6_Prison::OnDialogEnd() {
    LockInputFor(0.4f);
    qhAdvCh6::OnDialogEnd();
    qhGameManager::Instance()->StartAdventure("VampireGuard", GetChapter(), true);
}
