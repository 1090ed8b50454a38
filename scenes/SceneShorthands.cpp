#include "scenes/SceneShorthands.h"

#include <cstring>

#include "game/qhAdventure.h"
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

}  // namespace shorthand
