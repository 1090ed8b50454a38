#include "scenes/ch2/Chapter2.h"

#include "game/GameFlags.h"
#include "game/qhAdventure.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"

namespace ch2 {

bool IsSet(const char* flag) { return GetGlobalFlag(flag) > 0; }

bool IsSceneSet(const char* flag) { return GetSceneFlag(flag) > 0; }

void SetOwnFlag(qhAdventure* scene, const char* flag, int32_t value) {
    if (scene) SetLevelFlag(flag, value, scene->GetSceneName().c_str(), scene->GetChapter());
}

bool HasFlashlight() { return qhInventory::Instance()->FindItemNode("fonarik") != nullptr; }

void Darken(qhAdventure* scene) {
    if (scene) scene->SetDarkness(true, HasFlashlight());
}

void Clue(int32_t n) { qhDiary::Instance()->ActivateClue(n); }

void ClueDone(int32_t n) { qhDiary::Instance()->DeactivateClue(n, true); }

}  // namespace ch2
