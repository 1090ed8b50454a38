// What chapter 4's scenes (the house's corridor, attic, storage room and office) share: the node,
// flag and diary helpers of every chapter under the chapter's name.
#pragma once

#include "scenes/SceneShorthands.h"

namespace ch4 {

using shorthand::Clue;
using shorthand::ClueDone;
using shorthand::IsSceneSet;
using shorthand::IsSet;
using shorthand::Named;
using shorthand::PlayOn;
using shorthand::SetOwnFlag;
using shorthand::ShowNode;

}  // namespace ch4
