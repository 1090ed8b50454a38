/*
 * Lets click code work on nodes, flags and clues by name, with the lookups and null checks kept
 * here. ShowNode and PlayOn pass over a name the scene does not have, so a misspelt one shows only
 * as nothing happening.
 */
#include "scenes/SceneShorthands.h"

#include <cstring>

#include "core/Log.h"
#include "app/Application.h"
#include "game/GameFlags.h"
#include "game/qhAdventure.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "ui/PanelControl.h"

namespace shorthand {

bool Named(const TransformNode* node, const char* name) {
    return node && name && std::strcmp(node->GetName(), name) == 0;
}

void ShowNode(qhAdventure* scene, const char* name, bool visible) {
    if (PanelControl* node = scene->FindNode(name)) node->SetVisible(visible);
}

void PlayOn(qhAdventure* scene, const char* name, const char* animation, float seconds) {
    if (PanelControl* node = scene->FindNode(name)) node->PlayAnimation(animation, seconds);
}

bool IsNightmare() { return qhGameManager::Instance()->GetDifficulty() == 2; }

// Above 0 rather than non-zero, because an absent flag reads -1 and would otherwise count as set.
bool IsSet(const char* flag) { return GetGlobalFlag(flag) > 0; }

bool IsSceneSet(const char* flag) { return GetSceneFlag(flag) > 0; }

void SetOwnFlag(qhAdventure* scene, const char* flag, int32_t value) {
    if (scene) SetLevelFlag(flag, value, scene->GetSceneName().c_str(), scene->GetChapter());
}

void Clue(int32_t n) { qhDiary::Instance()->ActivateClue(n); }

void ClueDone(int32_t n) { qhDiary::Instance()->DeactivateClue(n, true); }

void StartUnderPause(const char* who, const char* target, const std::function<const qhLevel*()>& start) {
    SetGlobalPause(true);
    const qhLevel* next = start();
    // Both conditions count: a returned level means the start went through, and with no block
    // running the pause is left as start left it.
    if (!next && qhGameManager::Instance()->GetInputBlockTimer() > 0.0f) {
        SetGlobalPause(false);
        LogPrintf("input blocked, %s not left:%s", who, target);
    }
}

}  // namespace shorthand
