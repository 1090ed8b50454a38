/*
 * Locks and unlocks a level's input and runs its tutorial popup. Update moves both countdowns on
 * each unpaused frame, then looks at the mouse; it returns false when paused or when a press lands
 * on the popup's "Back" model. ShowHintText picks a text by its seen count and hands it to
 * ShowTutorialText, which has OpenTutorialPanel cross-fade an open popup or add a new one.
 * textAnimating_ holds back further texts until a fade ends, OnTutorialTextAnimDone is called or
 * the popup is closed.
 */
#include "game/qhLevel.h"

#include "app/Application.h"
#include "core/Mouse.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "scene/Model.h"
#include "scene/SpriteText.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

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
    // The popup may have gone by itself while its countdown ran; then there is nothing left to
    // close.
    if (TickCountdown(popupCountdown_, dt) && popup_.IsValid()) CloseTutorialText();
    Mouse* mouse = Mouse::Instance();
    if (!mouse->IsButtonPressed(0)) return true;
    const math::vector2 at = mouse->GetPosition();
    qhGameManager::Instance()->PlayChapterMusic(chapter_, false);
    auto* back = dynamic_cast<Model*>(backNode_.Get());
    if (back && back->HitTest(at)) {
        // The press closed the popup and goes no further.
        CloseTutorialText();
        return false;
    }
    return true;
}

void qhLevel::Enter(std::string, int32_t, std::string) {}

void qhLevel::SetInputLock(bool locked) {
    inputLocked_ = locked;
    // Drops a countdown left by LockInputFor, so a lock set here is not ended early by an older
    // timer.
    unlockCountdown_ = -1.0f;
}

void qhLevel::LockInputFor(float seconds) {
    inputLocked_ = true;
    // The latest call wins: a lock for 5 seconds followed by one for 1 second ends after 1.
    unlockCountdown_ = seconds;
}

std::string qhLevel::PendingWork() const { return inputLocked_ ? "level lock" : ""; }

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

void qhLevel::OnPauseChanged(bool paused) {
    qhGameManager* manager = qhGameManager::Instance();
    if (paused) savedCursor_ = manager->GetRequestedCursor();
    else manager->SetCursor(savedCursor_);
}

void qhLevel::ShowHintText(const std::string& id, int32_t variants, bool cycle) {
    if (textAnimating_) return;
    // With 3 texts and cycle, a stored 2 becomes 3 and wraps to 0, so "_0" follows "_2"; without
    // cycle it stays 3 and asks for "_3".
    int32_t count = GetSeenCount(id.c_str()) + 1;
    if (cycle && count >= variants) count = 0;
    // Stored before the text is looked up, so an id missing from the table still uses its turn; a
    // call dropped by the textAnimating_ test does not.
    SetSeenCount(id.c_str(), count);
    std::string text;
    if (variants > 1) text = StrFormat("%s_%i", id.c_str(), count);
    else if (count == 0) text = id;
    else return;
    // The table's keys are the ids without their leading "$".
    if (text.size() < 2 || !PanelManager::Instance()->HasLocalisation(text.c_str() + 1)) return;
    ShowTutorialText(text);
}

void qhLevel::ShowTutorialText(const std::string& id) {
    if (textAnimating_ || id == shownText_) return;
    // Opening a panel can end this level, so self is tested before a member is touched again.
    ref<qhLevel> self(this);
    TransformNode* node = OpenTutorialPanel();
    if (!self.IsValid()) return;
    // Set only after the opening, because OpenTutorialPanel may go through CloseTutorialText,
    // which resets the countdown, the shown text and the animating flag.
    popupCountdown_ = popupDuration_;
    if (auto* text = dynamic_cast<Model*>(node)) {
        text->SetText(id.c_str());
        if (SpriteText* sprite = text->GetTextSprite()) sprite->SetPixelAligned(true);
        PaneObject* popup = popup_.Get();
        backNode_ = popup ? popup->FindChild<Model>("Back") : nullptr;
    }
    textAnimating_ = true;
    shownText_ = id;
}

TransformNode* qhLevel::OpenTutorialPanel() {
    PaneObject* popup = popup_.Get();
    if (popup && !popup->IsClosing()) {
        PanelControl* old = popup->FindChild<PanelControl>("Text");
        if (!old) {
            LogPrintf("node not found:%s", "Text");
            return nullptr;
        }
        // The new name marks the old control for release in OnTextFadeEnd and keeps later searches
        // for "Text" from finding it while it fades.
        old->SetName("__del__");
        PlayAnimationByNameThen(old, "fadeout", 0.25f, &qhLevel::OnTextFadeEnd, this);
        PanelControl* made = PanelControl::Create(old->GetParent(), old->GetDescriptor());
        made->ApplyDescriptor();
        PlayAnimationByNameThen(made, "fadein", 0.25f, &qhLevel::OnTextFadeEnd, this);
        return made;
    }
    // Reached with a popup that is already closing: its state is cleared first, then a new panel
    // takes its place.
    if (popup) CloseTutorialText();
    popup = PanelManager::Instance()->AddPanel("AdvTutorial", nullptr);
    popup_ = popup;
    if (!popup) {
        LogPrintf("panel not found:%s", "AdvTutorial");
        return nullptr;
    }
    return popup->FindChild<Model>("Text");
}

void qhLevel::OnTextFadeEnd(TransformNode* node) {
    if (node && StrStartsWith(node->GetName(), "__del__")) node->Release();
    textAnimating_ = false;
}

void qhLevel::CloseTutorialText() {
    // Cleared so that the same text can be shown again; ShowTutorialText ignores the id kept here.
    shownText_.clear();
    if (PaneObject* popup = popup_.Get()) popup->Close(true, true);
    popup_.Reset();
    popupCountdown_ = -1.0f;
    backNode_.Reset();
    // A popup closed before its opening or a cross-fade reported its end
    // would otherwise block every later text.
    textAnimating_ = false;
}

void qhLevel::OnTutorialTextAnimDone() { textAnimating_ = false; }

void qhLevel::SetHudPanel(PaneObject* panel) { hudPanel_ = panel; }
