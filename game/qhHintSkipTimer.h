// The recharge of the HUD's hint button ("Gameplay") and of the minigame
// HUD's skip button ("MinigameMenu"). After use the ready button hides behind
// the disabled "MG_disabled_button", the bar "Progress" fills and the node
// "light" glows until the time is over. The node "light" carries the recharge
// time in milliseconds as its value ("Nightmare" makes it half as long again).
//
// The time left outlives the HUD: the timer's destructor stores it in
// milliseconds under its global flag ("ho_hint" or "mg_skip"; -1 when
// ready), and the next HUD's timer continues from it. No time passes while no
// HUD holds a timer, and none while the global pause is on.
//
// The timer counts the raw frame time of the frames that draw it (its Render
// is part of drawing the scene tree), and it runs out once per recharge: when
// the time left reaches 0 or less, or at once while "instant" is on (a cheat).
// A recharge of length 0 or less (a "light" value of 0) is over at the next
// frame. A ready timer changes nothing.
//
// A minigame whose board is won (or where a skip makes no sense) disables the
// skip for good: the ready button shows disabled, the bar and the light go,
// and a recharge still running keeps counting (its time is still stored)
// without bringing the button back when it runs out.
//
// A control the HUD lacks is logged ("Null ptr from ref") each time the timer
// would use it, and that use is skipped.
#pragma once

#include <string>

#include "core/Ref.h"
#include "scene/TransformNode.h"

class PaneObject;
class PanelControlButton;
class PanelControlProgress;

class qhHintSkipTimer : public TransformNode {
public:
    // A detached timer: 0 s left, a recharge of 1 s until Attach reads the data.
    qhHintSkipTimer(const std::string& flagName, bool instant);
    // Stores the time left under the flag (while the game manager exists).
    ~qhHintSkipTimer() override;

    // Goes under the panel as "hs", binds the panel's controls, reads the
    // recharge time and continues a stored recharge.
    void Attach(PaneObject* panel);
    // A hint or skip was used, or a stored recharge continues: the waiting
    // look, and a new recharge unless one is still running.
    void Restart();
    // Continues the recharge stored under the flag, when there is time left.
    void RestoreFromFlag();

    // Skip is over for this HUD: the light fades out (when shown), the bar
    // hides, the ready button shows disabled and the waiting one is disabled.
    void Disable();
    bool IsDisabled() const { return disabled_; }
    // The flag the time left is kept under (a minigame's own one).
    void SetFlagName(const std::string& name) { flagName_ = name; }

    bool Render(Gfx* renderer) override;

    // The cheat's switch: while on, a recharge ends at the next frame.
    void SetInstant(bool on) { instant_ = on; }
    bool IsInstant() const { return instant_; }
    // Seconds left; -1 after running out, 0 before the first recharge.
    float GetRemaining() const { return remaining_; }
    float GetTotal() const { return total_; }
    bool IsRecharging() const { return recharging_; }
    const std::string& GetFlagName() const { return flagName_; }
    PanelControlProgress* GetProgressControl() const { return progress_.Get(); }
    PanelControlButton* GetReadyButton() const { return readyButton_.Get(); }
    PanelControlButton* GetWaitingButton() const { return waitingButton_.Get(); }
    TransformNode* GetLight() const { return light_.Get(); }

private:
    // The recharge is over: the ready button comes back, the light fades out.
    void RunOut();

    ref<PanelControlProgress> progress_;
    ref<PanelControlButton> readyButton_;
    ref<PanelControlButton> waitingButton_;
    ref<TransformNode> light_;
    float remaining_ = 0.0f;
    float total_ = 1.0f;
    std::string flagName_;
    bool instant_ = false;
    // Between Restart and running out: only then does a frame change anything.
    bool recharging_ = false;
    bool disabled_ = false;
};
