#include "game/qhLevel.h"

#include "core/app/Application.h"
#include "core/Mouse.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "ui/PaneObject.h"

qhLevel::qhLevel() {
    pauseConnection_.Connect(GetSignal(SIGNAL_GLOBAL_PAUSE), &qhLevel::OnPauseChanged, this);
}

qhLevel::~qhLevel() {
    // At the end of the program the application may be gone already: it is
    // never made again here.
    if (qhApplication::Exists()) qhApplication::Instance()->RemoveLevel(this);
    pauseConnection_.Disconnect();
}

bool qhLevel::Update(float dt) {
    if (IsGlobalPaused()) return false;
    if (TickCountdown(unlockCountdown_, dt)) inputLocked_ = false;
    // The popup texts and the clicks' chapter music come with the level's texts.
    return true;
}

void qhLevel::Enter(std::string, int32_t, std::string) {}

void qhLevel::SetInputLock(bool locked) {
    inputLocked_ = locked;
    unlockCountdown_ = -1.0f;
}

void qhLevel::LockInputFor(float seconds) {
    inputLocked_ = true;
    unlockCountdown_ = seconds;
}

bool qhLevel::TakeItem(TransformNode*) { return false; }

void qhLevel::OnDialogEnd() {
    SetInputLock(false);
    Mouse::Instance()->ClearAllowedAreas();
}

void qhLevel::OnLeave(GameCommand*) {}

void qhLevel::OnBack(PanelControl*) {}

void qhLevel::OnResume() { ApplyDifficulty(); }

void qhLevel::OnInputBlocked(bool) {}

void qhLevel::SpareHook(int32_t) {}

void qhLevel::ApplyDifficulty() {}

void qhLevel::OnPauseChanged(bool) {}

void qhLevel::OnTutorialTextAnimDone() { textAnimating_ = false; }

void qhLevel::SetHudPanel(PaneObject* panel) { hudPanel_ = panel; }
