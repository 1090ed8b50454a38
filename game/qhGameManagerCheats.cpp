// What the cheat codes do once typed.
#include <cstring>

#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhHintSkipTimer.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "scene/TransformNode.h"
#include "ui/PanelControl.h"

namespace {

// The HUD timer on screen when it is the one asked for: a search HUD carries
// the hint button beside its timer, a minigame HUD does not.
qhHintSkipTimer* HudTimer(TransformNode* root, bool searchHud) {
    auto* timer = root->FindChild<qhHintSkipTimer>("hs");
    if (!timer) return nullptr;
    const bool hasHintButton = root->FindChild<PanelControl>("GM_hint_button") != nullptr;
    return hasHintButton == searchHud ? timer : nullptr;
}

void SetControlVisible(TransformNode* root, const char* name, bool visible) {
    if (auto* control = root->FindChild<PanelControl>(name)) control->SetVisible(visible);
}

}  // namespace

void qhGameManager::OnCheat(const char* name, bool active) {
    if (!name) return;
    TransformNode* root = TransformNode::GetSceneRoot();
    if (std::strcmp(name, "VELTZ") == 0 || std::strcmp(name, "MGCheat") == 0) {
        if (!root) return;
        if (qhHintSkipTimer* timer = HudTimer(root, false)) timer->SetInstant(active);
    } else if (std::strcmp(name, "ANZgwmr") == 0) {
        if (!root) return;
        if (qhHintSkipTimer* timer = HudTimer(root, true)) timer->SetInstant(active);
    } else if (std::strcmp(name, "HRCheat") == 0) {
        // The story's end as the last chapter leaves it: the bonus chapter's
        // button replaces the locked one when the main menu is on screen;
        // otherwise the menu shows it when next built.
        if (!qhUnique::Current() || GetGlobalFlag("GameComplete") >= 1) return;
        qhInventory::Instance()->Clear();
        SetGlobalFlag("GameComplete", 1);
        if (!root) return;
        SetControlVisible(root, "HRbutton_disabled", false);
        SetControlVisible(root, "HRbutton", true);
    }
}
