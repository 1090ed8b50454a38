/*
 * Forwards the chapter's short words to the scene, the sounds, the inventory and the diary, and
 * keeps no state of its own.
 */
#include "scenes/ch7/Chapter7.h"

#include "audio/SoundManager.h"
#include "game/qhAdventure.h"
#include "game/qhDiary.h"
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
    // False leaves the mark unstored, unlike Unhighlight, so the part can still be highlighted
    // once it is ready.
    scene->RemoveHighlight(found, false);
}

void SettleWholeItems() {
    constexpr struct {
        const char* item;
        int32_t clue;
    } kWhole[] = {{"ch7_lamp", 4}, {"ch7_wire", 5}};
    // Both items are tested whichever part was just gained, so callers needn't say which; an
    // incomplete item leaves its clue as it is.
    for (const auto& whole : kWhole)
        if (qhInventory::Instance()->IsComplete(whole.item)) qhDiary::Instance()->DeactivateClue(whole.clue, false);
}

}  // namespace ch7
