// What chapter 3's scenes (the mine's corridors and the lift) share: the node,
// flag and diary helpers of every chapter under the chapter's name.
#pragma once

#include "scenes/SceneShorthands.h"

namespace ch3 {

using shorthand::Clue;
using shorthand::ClueDone;
using shorthand::IsSceneSet;
using shorthand::IsSet;
using shorthand::Named;
using shorthand::PlayOn;
using shorthand::SetOwnFlag;
using shorthand::ShowNode;

}  // namespace ch3
