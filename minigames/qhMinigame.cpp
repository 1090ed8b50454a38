/*
 * Carries the steps minigames share: per-frame hover tracking, opening the panel, the skip timer
 * and a single completion. An entry opens the main panel before binding the zones below it; Update
 * then turns pointer hits into hover hooks that set the cursor. HUD clicks arrive through a static
 * handler that looks up the current level, and skipping goes through the same finished flag as
 * winning. Calls into the managers can destroy the level, so a weak reference is checked before
 * members are touched again.
 */
#include "minigames/qhMinigame.h"

#include "core/Log.h"
#include "core/Random.h"
#include "core/Mouse.h"
#include "game/GameCallbacks.h"
#include "game/GameFlags.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhHintSkipTimer.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

GameActionRegistration s_menu("MGMenu", &qhMinigame::OnMenuButton);

// A function-local static is built on first use, so no caller depends on initialization order
// across source files.
std::optional<uint32_t>& LayoutTestSeed() {
    static std::optional<uint32_t> seed;
    return seed;
}

}  // namespace

void qhMinigame::SetSeedForTests(std::optional<uint32_t> seed) { LayoutTestSeed() = seed; }

// A test seed is applied afresh on each call, so two entries under the same seed draw the same
// sequence.
void qhMinigame::SeedLayout(math::random& generator) {
    if (LayoutTestSeed()) generator.Seed(*LayoutTestSeed());
    else generator.SeedWithTime();
}

qhMinigame::qhMinigame() = default;

qhMinigame::~qhMinigame() {
    backZone_.Reset();
    buttonsZone_.Reset();
}

bool qhMinigame::Update(float dt) {
    if (!qhLevel::Update(dt)) return false;
    Mouse* mouse = Mouse::Instance();
    const math::vector2 at = mouse->GetPosition();
    Model* back = backZone_.Get();
    Model* buttons = buttonsZone_.Get();
    const bool overBack = back && back->HitTest(at);
    const bool overButtons = buttons && buttons->HitTest(at);
    // Each hover call may reach the game manager: the level is held weakly.
    ref<qhLevel> self(this);
    if (overBack && hoverState_ != 1) {
        // The new state is stored before the hook runs: the hook fires once per change, and
        // nothing is written to a level the hook may have destroyed.
        hoverState_ = 1;
        OnEnterBackZone();
    }
    if (!self.IsValid()) return false;
    if (overButtons && hoverState_ != 2) {
        hoverState_ = 2;
        OnEnterButtonsZone();
    }
    if (!self.IsValid()) return false;
    // The initial -1 differs from 0, so a first update with the pointer outside both zones still
    // reports leaving and sets the plain cursor.
    if (!overBack && !overButtons && hoverState_ != 0) {
        hoverState_ = 0;
        OnLeaveZones();
    }
    if (!self.IsValid()) return false;
    // Any press closes a shown instruction text; the press still counts.
    if (mouse->IsButtonPressed(0)) CloseTutorialText();
    return true;
}

void qhMinigame::OnEnterBackZone() { qhGameManager::Instance()->SetCursor(kBackCursor); }

void qhMinigame::OnEnterButtonsZone() { qhGameManager::Instance()->SetCursor(kPlainCursor); }

void qhMinigame::OnLeaveZones() { qhGameManager::Instance()->SetCursor(kPlainCursor); }

// Passes a null button, so an OnBack override must accept null.
void qhMinigame::CallOnBack(TransformNode*) { OnBack(nullptr); }

void qhMinigame::CompleteOnce() {
    if (finished_) return;
    // Set before the call, so a Complete that leads back here returns at once.
    finished_ = true;
    Complete();
}

PaneObject* qhMinigame::OpenMainPanel(const char* name) {
    ref<qhLevel> self(this);
    PaneObject* panel = PanelManager::Instance()->AddPanel(name, this);
    if (!panel) LogPrintf("panel not found:%s", name);
    if (!self.IsValid()) return nullptr;
    if (!panel) {
        // Nothing would own the minigame: it goes, and the player goes back.
        qhGameManager::Instance()->ReleaseLevelWithoutPanel(this);
        return nullptr;
    }
    SetMainPane(panel);
    return panel;
}

void qhMinigame::BindHudZones(PaneObject* panel) {
    backZone_ = panel ? panel->FindByPath<Model>("mini_back") : nullptr;
    buttonsZone_ = panel ? panel->FindByPath<Model>("mini_btns") : nullptr;
}

void qhMinigame::ShowTextId(const std::string& textId) { ShowTutorialText(textId); }

// The flag ends at 1 whatever it held: 0 shows the text first, 5 is just overwritten.
void qhMinigame::ShowInstructionsOnce(const char* flag) {
    if (GetGlobalFlag(flag) < 1) ShowInstructions();
    SetGlobalFlag(flag, 1);
}

qhHintSkipTimer* qhMinigame::FindSkipTimer() {
    TransformNode* root = TransformNode::GetSceneRoot();
    qhHintSkipTimer* timer = root ? root->FindChild<qhHintSkipTimer>("hs") : nullptr;
    if (!timer) LogPrintf("node not found:%s", "hs");
    return timer;
}

void qhMinigame::SelectSkipTimerFlag(const char* suffix) {
    qhHintSkipTimer* timer = FindSkipTimer();
    if (!timer) return;
    // The suffix is appended to the current name, so select once per timer.
    timer->SetFlagName(timer->GetFlagName() + (suffix ? suffix : ""));
    const char* flag = timer->GetFlagName().c_str();
    // The flag holds milliseconds: a total of 60 s is stored as 60000. A stored 0 is kept, as only
    // negatives are replaced.
    if (GetGlobalFlag(flag) < 0) SetGlobalFlag(flag, static_cast<int32_t>(timer->GetTotal() * 1000.0f));
    timer->RestoreFromFlag();
    timer->Restart();
}

void qhMinigame::DisableSkip() {
    if (qhHintSkipTimer* timer = FindSkipTimer()) timer->Disable();
}

void qhMinigame::DisableBackZone() {
    PaneObject* panel = GetMainPane();
    PanelControl* back = panel ? panel->FindChild<PanelControl>("mini_back") : nullptr;
    if (back) back->SetEnabled(false);
    else LogPrintf("node not found:%s", "mini_back");
}

void qhMinigame::OnMenuButton(PanelControl* control) {
    if (!control || !qhApplication::Exists()) return;
    auto* game = dynamic_cast<qhMinigame*>(qhApplication::Instance()->GetCurrentLevel());
    if (!game) return;
    const std::string name = control->GetName();
    // Matching at position 0 makes this a prefix test: "MG_skip_button2" completes,
    // "old_MG_skip_button" does not.
    if (name.rfind("MG_skip_button", 0) == 0) game->CompleteOnce();
    else if (name.rfind("Instr", 0) == 0) game->ShowInstructions();
}
