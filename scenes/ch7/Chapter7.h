// What chapter 7's scenes (the burning building: its entrance, the coffee
// table and its lamp, the elevator, the box and the table searches) share:
// the node, flag and diary helpers of every chapter under the chapter's
// name, and the few words their click tables are written in. Chapter 6's
// scenes use the same words.
#pragma once

#include "scenes/SceneShorthands.h"

class TransformNode;
class qhAdventure;

namespace ch7 {

using shorthand::Clue;
using shorthand::ClueDone;
using shorthand::IsSceneSet;
using shorthand::IsSet;
using shorthand::Named;
using shorthand::PlayOn;
using shorthand::SetOwnFlag;
using shorthand::ShowNode;

// The default highlight of the scene's node of that name: no object effect,
// skipped once the node's highlight mark is stored, not forced (nothing when
// the scene has no such node).
void Highlight(qhAdventure* scene, const char* node);
// The node's highlight put out and its mark stored, so it never comes back.
void Unhighlight(qhAdventure* scene, TransformNode* node);
// A sound effect at the sound's own volume.
void Sound(const char* name);
// The item's silhouette in the inventory bar: the player is told what the
// click wants.
void Need(const char* item);
// A loop sound of the scene at that volume (it stops when the scene closes).
void Loop(qhAdventure* scene, const char* name, float volume);

// A part of one of the chapter's composite items (node
// "item_ch7_wire_index3_5" for part 3 of five of "ch7_wire") that may not be
// picked up yet: shown but not clickable (state -1), with no highlight.
// Nothing when the scene has no such node.
void NotYet(qhAdventure* scene, const char* node);

// The diary's clues of the lamp's and the wire's parts (4 and 5, learned as
// the box opens) are settled as the last part of that item reaches the bar;
// called wherever a part is picked up or given.
void SettleWholeItems();

}  // namespace ch7
