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
