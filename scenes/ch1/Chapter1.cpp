#include "scenes/ch1/Chapter1.h"

#include <cstring>

#include "game/qhAdventure.h"
#include "game/qhGameManager.h"
#include "ui/PanelControl.h"

void AddStormAmbience(qhAdventure* scene, float volume) {
    if (!scene) return;
    scene->AddAmbientSoundEvery("lighting1", 60.0f, false, volume);
    scene->AddAmbientSoundEvery("lighting2", 30.0f, false, volume);
    scene->AddAmbientSoundEvery("lighting3", 30.0f, false, volume);
    const float thunder = volume + 0.1f;
    scene->AddAmbientSoundEvery("thunder1", 10.0f, false, thunder);
    scene->AddAmbientSoundEvery("thunder2", 10.0f, false, thunder);
    scene->AddAmbientSoundEvery("thunder3", 30.0f, false, thunder);
}

namespace ch1 {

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

}  // namespace ch1
