// The game flags of the current player (game/qhUnique.h): named ints that
// scenes, minigames and the front end set and read. An absent flag reads -1;
// without a current player the setters do nothing and the getters answer -1.
// Names compare byte for byte; a null name is the empty name.
#pragma once

#include <cstdint>

void SetGlobalFlag(const char* name, int32_t value);
int32_t GetGlobalFlag(const char* name);
// Counters that last until the player is replaced (never saved).
void SetSeenCount(const char* name, int32_t value);
int32_t GetSeenCount(const char* name);
// The flag map of (scene, chapter) becomes current, made when new.
void SelectSceneFlags(const char* scene, int32_t chapter);
// On the current scene's map: nothing, or -1, while none is current.
void SetSceneFlag(const char* name, int32_t value);
int32_t GetSceneFlag(const char* name);
// The level's map (its scene name and chapter) becomes current and gets the flag.
void SetLevelFlag(const char* name, int32_t value, const char* levelScene, int32_t levelChapter);
