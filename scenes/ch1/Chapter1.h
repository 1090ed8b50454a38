// What chapter 1's scenes share: the thunderstorm every one of them (but the
// entrance search) plays, and the small node helpers their click tables use.
#pragma once

class TransformNode;
class qhAdventure;

// The storm: three lightnings at the volume, three thunders a little louder.
void AddStormAmbience(qhAdventure* scene, float volume);

namespace ch1 {

// Whether the node is there and has exactly that name.
bool Named(const TransformNode* node, const char* name);
// Shows or hides the scene's node of that name (nothing when it has none).
void ShowNode(qhAdventure* scene, const char* name, bool visible);
// Plays the named animation on the scene's node of that name over seconds.
void PlayOn(qhAdventure* scene, const char* name, const char* animation, float seconds);
// The current player's difficulty is "Nightmare".
bool IsNightmare();

}  // namespace ch1
