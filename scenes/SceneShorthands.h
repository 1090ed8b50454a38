// The small node helpers every chapter's click tables use: a node's name,
// showing or hiding a scene's node and playing an animation on it by name,
// and whether the player plays "Nightmare". Chapters take them into their
// own namespaces (Chapter1.h, Chapter5.h).
#pragma once

class TransformNode;
class qhAdventure;

namespace shorthand {

// Whether the node is there and has exactly that name.
bool Named(const TransformNode* node, const char* name);
// Shows or hides the scene's node of that name (nothing when it has none).
void ShowNode(qhAdventure* scene, const char* name, bool visible);
// Plays the named animation on the scene's node of that name over seconds.
void PlayOn(qhAdventure* scene, const char* name, const char* animation, float seconds);
// The current player's difficulty is "Nightmare".
bool IsNightmare();

}  // namespace shorthand
