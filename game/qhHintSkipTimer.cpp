/*
 * Counts a recharge down and switches a HUD's controls between a waiting and a ready look. Attach
 * binds the controls and fixes the length, then RestoreFromFlag may resume a stored time through
 * Restart; each Render takes a frame off and calls RunOut at the end. The count and the look are
 * separate: once disabled_ is set, the count goes on but the controls are left alone. A different
 * flag name must be set before Attach to be the one restored from.
 */
#include "game/qhHintSkipTimer.h"

#include <cstdint>

#include "app/Application.h"
#include "core/Timer.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelControlProgress.h"

namespace {

constexpr float kLightFade = 0.25f;
constexpr int32_t kNightmare = 2;

}  // namespace

qhHintSkipTimer::qhHintSkipTimer(const std::string& flagName, bool instant) : flagName_(flagName), instant_(instant) {}

qhHintSkipTimer::~qhHintSkipTimer() {
    if (!qhGameManager::Exists()) return;
    // Whole milliseconds: 12.3456 s is stored as 12345. Less than one millisecond becomes 0, which
    // RestoreFromFlag treats like -1, as nothing left.
    SetGlobalFlag(flagName_.c_str(), remaining_ > 0.0f ? static_cast<int32_t>(remaining_ * 1000.0f) : -1);
}

void qhHintSkipTimer::Attach(PaneObject* panel) {
    SetParent(panel, false);
    SetName("hs");
    if (panel) {
        readyButton_ = panel->FindChild<PanelControlButton>("MG_skip_button");
        // The skip button wins; the hint button is looked up only on a panel without one.
        if (!readyButton_.IsValid()) readyButton_ = panel->FindChild<PanelControlButton>("GM_hint_button");
        waitingButton_ = panel->FindChild<PanelControlButton>("MG_disabled_button");
        progress_ = panel->FindChild<PanelControlProgress>("Progress");
        light_ = panel->FindChild<TransformNode>("light");
    }
    if (TransformNode* light = light_.GetChecked()) total_ = static_cast<float>(light->GetValue()) / 1000.0f;
    // The length must be final before RestoreFromFlag, as Restart divides by it for the bar. A
    // value of 30000 gives 30 s, or 45 s here.
    if (qhGameManager::Instance()->GetDifficulty() == kNightmare) total_ *= 1.5f;
    RestoreFromFlag();
}

void qhHintSkipTimer::RestoreFromFlag() {
    const float stored = static_cast<float>(GetGlobalFlag(flagName_.c_str())) / 1000.0f;
    if (stored > 0.0f) {
        remaining_ = stored;
        Restart();
    }
}

void qhHintSkipTimer::Restart() {
    // Time still left is kept: a second call with 12 s to go leaves 12 s, and this is also how a
    // stored time survives the call from RestoreFromFlag.
    if (remaining_ <= 0.0f) remaining_ = total_;
    recharging_ = true;
    if (disabled_) return;
    if (PanelControlButton* ready = readyButton_.GetChecked()) ready->SetVisible(false);
    if (PanelControlButton* waiting = waitingButton_.GetChecked()) waiting->SetEnabled(true);
    if (PanelControlProgress* progress = progress_.GetChecked()) {
        progress->SetVisible(true);
        // A recharge without a length is over already (it ends at the next frame).
        progress->SetProgress(total_ > 0.0f ? 1.0f - remaining_ / total_ : 1.0f);
    }
    if (TransformNode* light = light_.GetChecked()) {
        light->SetVisible(true);
        light->PlayAnimation("fadein", kLightFade);
    }
}

void qhHintSkipTimer::RunOut() {
    // Clearing recharging_ is what keeps Render from coming here again on the next frame.
    remaining_ = -1.0f;
    recharging_ = false;
    // A disabled skip stays as Disable left it.
    if (disabled_) return;
    if (TransformNode* light = light_.GetChecked()) light->PlayAnimationNotify("fadeout", kLightFade, &HideNodeCallback);
    if (PanelControlProgress* progress = progress_.GetChecked()) progress->SetVisible(false);
    if (PanelControlButton* ready = readyButton_.GetChecked()) {
        ready->SetVisible(true);
        ready->SetEnabled(true);
    }
    if (PanelControlButton* waiting = waitingButton_.GetChecked()) waiting->SetEnabled(false);
}

void qhHintSkipTimer::Disable() {
    disabled_ = true;
    if (TransformNode* light = light_.GetChecked(); light && light->IsVisible(false))
        light->PlayAnimationNotify("fadeout", kLightFade, &HideNodeCallback);
    if (PanelControlProgress* progress = progress_.GetChecked()) progress->SetVisible(false);
    if (PanelControlButton* ready = readyButton_.GetChecked()) {
        ready->SetVisible(true);
        ready->SetEnabled(false);
    }
    if (PanelControlButton* waiting = waitingButton_.GetChecked()) waiting->SetEnabled(false);
}

bool qhHintSkipTimer::Render(Gfx* renderer) {
    if (recharging_) {
        // The raw frame time: a hitch does not stretch the recharge.
        if (remaining_ > 0.0f && !IsGlobalPaused()) remaining_ -= Timer::Instance()->GetRealDelta();
        // Landing exactly on 0 counts as over: a fixed frame step would
        // otherwise stop the count there for good.
        if (remaining_ <= 0.0f || instant_ || total_ <= 0.0f) {
            RunOut();
        } else if (!disabled_) {
            // With 12 s left of 30 the bar stands at 0.6.
            if (PanelControlProgress* progress = progress_.GetChecked()) progress->SetProgress(1.0f - remaining_ / total_);
        }
    }
    return TransformNode::Render(renderer);
}
