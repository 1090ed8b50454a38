// The small node helpers every chapter's click tables use: a node's name,
// showing or hiding a scene's node and playing an animation on it by name,
// whether the player plays "Nightmare", and the flags and diary clues the
// click tables are written in. Chapters take them into their
// own namespaces (Chapter1.h, Chapter5.h).
#pragma once

#include <cstdint>
#include <functional>

class TransformNode;
class qhAdventure;
class qhLevel;

namespace shorthand {

// Whether the node is there and has exactly that name.
bool Named(const TransformNode* node, const char* name);
// Shows or hides the scene's node of that name (nothing when it has none).
void ShowNode(qhAdventure* scene, const char* name, bool visible);
// Plays the named animation on the scene's node of that name over seconds.
void PlayOn(qhAdventure* scene, const char* name, const char* animation, float seconds);
// The current player's difficulty is "Nightmare".
bool IsNightmare();
// A global flag is set when it is above 0 (an absent one reads -1).
bool IsSet(const char* flag);
// The same for a flag of the scene's own map (the one Enter selected).
bool IsSceneSet(const char* flag);
// Sets a flag of the scene's own map, selecting the map first (a click may
// come after another map was read).
void SetOwnFlag(qhAdventure* scene, const char* flag, int32_t value);
// The diary's clue n of the current chapter opened, or settled (crossed out,
// opened first when it was not).
void Clue(int32_t n);
void ClueDone(int32_t n);
// A start without its fade, run under the one pause that start releases. A
// start the game refuses while its input is blocked would leave that pause
// on for good: it is released here, with the log line
// "input blocked, <who> not left:<target>".
void StartUnderPause(const char* who, const char* target, const std::function<const qhLevel*()>& start);

}  // namespace shorthand
