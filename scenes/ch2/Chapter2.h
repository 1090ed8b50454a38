// What chapter 2's scenes (the manor, its grounds, basement and house)
// share: the node helpers of every chapter under the chapter's name, and the
// chapter's reading of flags and diary clues its click tables are written in.
#pragma once

#include <cstdint>

#include "scenes/SceneShorthands.h"

class qhAdventure;

namespace ch2 {

using shorthand::Clue;
using shorthand::ClueDone;
using shorthand::IsNightmare;
using shorthand::IsSceneSet;
using shorthand::IsSet;
using shorthand::Named;
using shorthand::PlayOn;
using shorthand::SetOwnFlag;
using shorthand::ShowNode;

// The player owns the flashlight (it is in the inventory).
bool HasFlashlight();
// The basement without its light: the darkness over the scene, with the
// flashlight's hole around the pointer when the player owns one.
void Darken(qhAdventure* scene);

}  // namespace ch2
