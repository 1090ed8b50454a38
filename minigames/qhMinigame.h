// The base of every minigame: a level with the two hover zones of its panel
// ("mini_back", "mini_btns") that set the pointer, and the common steps of a
// minigame's Enter and Complete (instructions on the first entry, its own
// skip-timer progress, the skip and back controls switched off).
//
// A minigame ends once: the first of a win, a skip ("MGMenu" on
// "MG_skip_button") or leaving by the back control decides, and a later one
// changes nothing. Every way to the subclass's Complete goes through
// CompleteOnce.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Ref.h"
#include "game/qhLevel.h"
#include "ui/PaneObject.h"

namespace math {
class random;
}
class Model;
class PaneObject;
class PanelControl;
class qhHintSkipTimer;
class TransformNode;

class qhMinigame : public qhLevel {
public:
    qhMinigame();
    ~qhMinigame() override;

    // False while qhLevel::Update is (paused, or the press went to the
    // popup); otherwise the hover step and true. A subclass's Update calls
    // this first and stops when it is false.
    bool Update(float dt) override;

    // The pointer over the zones: 10 over the back zone, 0 otherwise.
    virtual void OnEnterBackZone();
    virtual void OnEnterButtonsZone();
    virtual void OnLeaveZones();

    // The subclass's Complete, the first time only, and not after the
    // player left by the back control.
    void CompleteOnce();
    // Shows the minigame's instruction text.
    virtual void ShowInstructions() = 0;

    // Opens the minigame's panel with the minigame as its owner and makes it
    // the main pane. When the panel is missing (or closes at once) the
    // minigame is gone on return (null): a missing one is logged ("panel
    // not found:<name>") and the minigame released, and the game manager
    // takes the player back (qhGameManager::ReleaseLevelWithoutPanel).
    PaneObject* OpenMainPanel(const char* name);
    // The zones "mini_back" and "mini_btns" found by path under the panel; a
    // missing one is never hit.
    void BindHudZones(PaneObject* panel);
    // A "$ID_" text in the level's popup.
    void ShowTextId(const std::string& textId);
    // ShowInstructions while the global flag reads below 1, then the flag is 1.
    void ShowInstructionsOnce(const char* flag);
    // The HUD's skip timer "hs" keeps its time under "mg_skip" + suffix; a
    // flag below 0 starts a full recharge. Then the timer continues from it.
    void SelectSkipTimerFlag(const char* suffix);
    // The skip is over for this HUD (a later recharge does not bring it back).
    void DisableSkip();
    // The first control "mini_back" below the level's panel is disabled.
    void DisableBackZone();

    // The action "MGMenu" of the minigame HUD's buttons: "MG_skip_button*"
    // completes the current minigame, "Instr*" shows its instructions; any
    // other current level is left alone.
    static void OnMenuButton(PanelControl* control);

    // 0 none, 1 back zone, 2 buttons zone; -1 before the first update.
    int32_t GetHoverState() const { return hoverState_; }
    Model* GetBackZone() const { return backZone_.Get(); }
    Model* GetButtonsZone() const { return buttonsZone_.Get(); }
    // Complete ran, or the player left.
    bool IsFinished() const { return finished_; }
    // A completion for the animation that ends the minigame's stay: OnBack.
    void CallOnBack(TransformNode* node);

    // Tests: the seed of every later entry's random layout (a deal, a
    // shuffle, a scatter), whichever minigame's; none: the millisecond clock.
    static void SetSeedForTests(std::optional<uint32_t> seed);

protected:
    // The pointer's looks over the back control and elsewhere.
    static constexpr int32_t kBackCursor = 10;
    static constexpr int32_t kPlainCursor = 0;
    // The puzzle is won or skipped: flags, reward, the way back.
    virtual void Complete() = 0;
    // The player leaves by the back control: no Complete any more.
    void MarkLeft() { finished_ = true; }
    // The hover state as before the first update, so that the next update
    // reports the zone the pointer is over (or OnLeaveZones) again.
    void ResetHoverState() { hoverState_ = -1; }
    // The skip timer "hs" of the HUD (anywhere below the scene root).
    static qhHintSkipTimer* FindSkipTimer();
    // Seeds the generator of an entry's random layout: with the tests' seed
    // (SetSeedForTests), else with the millisecond clock.
    static void SeedLayout(math::random& generator);

private:
    int32_t hoverState_ = -1;
    ref<Model> backZone_;
    ref<Model> buttonsZone_;
    bool finished_ = false;
};
