// What chapter 2's scenes (the manor, its grounds, basement and house)
// share: the node helpers of every chapter under the chapter's name, and the
// chapter's reading of flags and diary clues its click tables are written in.
#pragma once

#include <cstdint>

#include "scenes/SceneShorthands.h"

class qhAdventure;

namespace ch2 {

using shorthand::IsNightmare;
using shorthand::Named;
using shorthand::PlayOn;
using shorthand::ShowNode;

// A global flag is set when it is above 0 (an absent one reads -1).
bool IsSet(const char* flag);
// The same for a flag of the scene's own map (the one Enter selected).
bool IsSceneSet(const char* flag);
// Sets a flag of the scene's own map, selecting the map first (a click may
// come after another map was read).
void SetOwnFlag(qhAdventure* scene, const char* flag, int32_t value);
// The player owns the flashlight (it is in the inventory).
bool HasFlashlight();
// The basement without its light: the darkness over the scene, with the
// flashlight's hole around the pointer when the player owns one.
void Darken(qhAdventure* scene);
// The diary's clue n of the chapter opened, or settled (crossed out).
void Clue(int32_t n);
void ClueDone(int32_t n);

}  // namespace ch2
