/*
 * Answers the rooms' questions about the weapon stand and the cleaner's talks straight from the
 * global flags, keeping no copy, so a weapon hung in the close-up counts at the next call.
 */
#include "scenes/ch5/Chapter5.h"

#include "game/GameFlags.h"
#include "game/qhAdventure.h"
#include "game/qhDiary.h"

namespace ch5 {

void BeginDialogEnd(qhAdventure* scene) {
    if (!scene) return;
    scene->LockInputFor(0.4f);
    // The base's own dialog end, not the scene's override that calls this.
    scene->qhAdventure::OnDialogEnd();
}

}  // namespace ch5

// entrance, corridor and bathroom
namespace ch5 {

// The order is shared: the stand's close-up walks this table by index beside its own slots, so a
// row moved here must move there too.
const Weapon kWeapons[5] = {
    {"ch5_bmask", "bg_mask"}, {"ch5_bknife", "bg_knife"}, {"ch5_bspear", "bg_spear"},
    {"ch5_baxe", "bg_axe"},   {"ch5_barch", "bg_arch"},
};

bool IsOnStand(const Weapon& weapon) { return GetGlobalFlag(weapon.flag) > 0; }

bool AllWeaponsOnStand() {
    for (const Weapon& weapon : kWeapons)
        if (!IsOnStand(weapon)) return false;
    return true;
}

void ShowWeapons(qhAdventure* scene) {
    if (!scene) return;
    for (const Weapon& weapon : kWeapons) ShowNode(scene, weapon.picture, IsOnStand(weapon));
}

void StartCleanersFirstDialog(qhAdventure* scene) {
    if (!scene) return;
    scene->StartDialog("dialog_ch5_1");
    // Noted as the talk starts, not as it ends, so a talk broken off counts as told.
    SetGlobalFlag("ch5_bdialog1", 1);
}

const char* CleanersReminderDialog() {
    return GetGlobalFlag("ch5_Mask_Painted") > 0 ? "dialog_ch5_4" : "dialog_ch5_2";
}

void LearnCleanersClues() {
    for (int32_t clue = 2; clue <= 5; ++clue) qhDiary::Instance()->ActivateClue(clue);
}

}  // namespace ch5
