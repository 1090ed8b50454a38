/*
 * Forwards flag calls to the current player's qhUnique, looked up anew each time so that a change
 * of player takes effect at once.
 */
#include "game/GameFlags.h"

#include <string>

#include "game/qhUnique.h"

namespace {
// Building a std::string from a null pointer is undefined, so null is replaced here before any
// lookup.
std::string NameOf(const char* name) { return name ? name : ""; }
}  // namespace

void SetGlobalFlag(const char* name, int32_t value) {
    if (qhUnique* state = qhUnique::Current()) state->SetGlobalFlag(NameOf(name), value);
}

int32_t GetGlobalFlag(const char* name) {
    const qhUnique* state = qhUnique::Current();
    return state ? state->GetGlobalFlag(NameOf(name)) : -1;
}

void SetSeenCount(const char* name, int32_t value) {
    if (qhUnique* state = qhUnique::Current()) state->SetSeenCount(NameOf(name), value);
}

int32_t GetSeenCount(const char* name) {
    const qhUnique* state = qhUnique::Current();
    return state ? state->GetSeenCount(NameOf(name)) : -1;
}

void SelectSceneFlags(const char* scene, int32_t chapter) {
    if (qhUnique* state = qhUnique::Current()) state->SelectSceneFlags(NameOf(scene), chapter);
}

void SetSceneFlag(const char* name, int32_t value) {
    if (qhUnique* state = qhUnique::Current()) state->SetSceneFlag(NameOf(name), value);
}

int32_t GetSceneFlag(const char* name) {
    const qhUnique* state = qhUnique::Current();
    return state ? state->GetSceneFlag(NameOf(name)) : -1;
}

void SetLevelFlag(const char* name, int32_t value, const char* levelScene, int32_t levelChapter) {
    // Selection must come first, because SetSceneFlag writes to whichever map is current. The
    // level's map stays current afterwards, so later scene flag calls use it too.
    SelectSceneFlags(levelScene, levelChapter);
    SetSceneFlag(name, value);
}
