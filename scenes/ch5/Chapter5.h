// What chapter 5's scenes (the museum) share: the node helpers of every
// chapter under the chapter's name, and the start every one of its dialog
// ends makes before the scene's own steps.
#pragma once

#include "scenes/SceneShorthands.h"

class qhAdventure;

namespace ch5 {

using shorthand::IsNightmare;
using shorthand::Named;
using shorthand::PlayOn;
using shorthand::ShowNode;

// As the base's dialog end: input locked 0.4 s, the level's own dialog end,
// the highlights shown again.
void BeginDialogEnd(qhAdventure* scene);

}  // namespace ch5

// entrance, corridor and bathroom
namespace ch5 {

// A weapon of the corridor's stand: the flag the stand's close-up sets once
// it hangs there, and its picture in the rooms that show the stand.
struct Weapon {
    const char* flag;
    const char* picture;
};
// The five, in the stand's order: mask, knife, spear, axe, bow.
extern const Weapon kWeapons[5];

bool IsOnStand(const Weapon& weapon);
bool AllWeaponsOnStand();
// Each weapon's picture shown exactly while the weapon is on the stand.
void ShowWeapons(qhAdventure* scene);
// The cleaner's first talk ("dialog_ch5_1"), noted in "ch5_bdialog1".
void StartCleanersFirstDialog(qhAdventure* scene);
// The cleaner's talk once his first is told: what is still to do, without
// the mask's paint once the mask is painted.
const char* CleanersReminderDialog();
// What the cleaner's talk puts in the diary: the clues of the stand, the
// mask and the brush (2 to 5, in order).
void LearnCleanersClues();

}  // namespace ch5
