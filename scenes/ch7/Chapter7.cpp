#include "scenes/ch7/Chapter7.h"

#include "audio/SoundManager.h"
#include "game/qhAdventure.h"
#include "game/qhInventory.h"
#include "ui/PanelControl.h"

namespace ch7 {

void Highlight(qhAdventure* scene, const char* node) {
    if (PanelControl* found = scene->FindNode(node)) scene->HighlightObject(found, false, true, false);
}

void Unhighlight(qhAdventure* scene, TransformNode* node) { scene->RemoveHighlight(node, true); }

void Sound(const char* name) { PlaySoundEffect(name, -1.0f); }

void Need(const char* item) { qhInventory::Instance()->AddNeeded(item); }

void Loop(qhAdventure* scene, const char* name, float volume) { scene->PlayLoopSound(name, volume); }

void NotYet(qhAdventure* scene, const char* node) {
    PanelControl* found = scene->FindNode(node);
    if (!found) return;
    found->SetValue(-1);
    scene->RemoveHighlight(found, false);
}

}  // namespace ch7
