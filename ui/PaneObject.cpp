/*
 * Runs a panel's life: its per-frame input, its opening and closing transitions, and its teardown.
 * Update counts down the timers, then either passes input to the child controls or, while the pane
 * is blocked, locked, closing or dragged, only lets them note that they are shown. Transitions are
 * looked up by name pattern in the descriptor and played through the animation manager, whose
 * callback ends in OpenEnd or CloseEnd. Close sets the closing flag that stops input, and the pane
 * goes away when CloseEnd releases it or through the panel manager. Calls that may destroy the
 * pane are followed by a check of a reference to it.
 */
#include "ui/PaneObject.h"

#include <algorithm>

#include "core/Mouse.h"
#include "core/Signal.h"
#include "core/Timer.h"
#include "scene/AnimationManager.h"
#include "ui/CustomData.h"
#include "ui/PanelControl.h"
#include "ui/PanelDescriptors.h"
#include "ui/PanelManager.h"
#include "ui/TutorialCD.h"

namespace {

// Milliseconds truncated toward zero; values no int can hold give 0.
int32_t SecondsToMs(float seconds) {
    const float ms = seconds * 1000.0f;
    // The negated range test also catches NaN, for which both comparisons are false; casting such
    // a value to int would be undefined.
    if (!(ms > -2147483648.0f && ms < 2147483648.0f)) return 0;
    return static_cast<int32_t>(ms);
}

// A null pattern matches no name; FindFadeOut relies on this to treat such records separately.
bool PatternMatches(const char* pattern, const char* name) { return pattern && Wildcard(pattern).Match(name); }

}  // namespace

PaneObject* PaneObject::Create(TransformNode* parent) {
    auto* pane = new PaneObject();
    pane->SetParent(parent, false);
    return pane;
}

PaneObject::~PaneObject() {
    // Each manager is tested first because a pane may be destroyed after the managers are gone.
    if (SignalManager::Exists()) GetSignal(SIGNAL_PANEL_DESTROYED)->Emit(static_cast<const void*>(this));
    if (AnimationManager::Exists()) AnimationManager::Instance()->RemoveAnimator(this);
    if (PanelManager::Exists()) PanelManager::Instance()->ForgetClosing(this);
    if (CustomData* data = customData_) {
        // Cleared before the hook runs, so code called from it no longer finds the object through
        // this pane. The ownership question comes after the hook, so OnPaneDestroy must leave the
        // object alive.
        customData_ = nullptr;
        data->OnPaneDestroy();
        if (data->IsOwnedByPane()) delete data;
    }
    // The descriptor's release hook does nothing; a pane may outlive the
    // manager that owns the descriptor, so it is not called.
}

// ---- node operations ----

void PaneObject::SetColor(uint32_t argb, int32_t mode) {
    // The colour goes only to direct children that inherit colour; the others keep their own.
    for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (c->IsColorInherit()) c->SetColor(argb, mode);
}

PositionTable PaneObject::GetPositions() const {
    return PositionTable(descriptor_ ? descriptor_->points.get() : nullptr);
}

void PaneObject::SetSort(int32_t sort, bool, bool) { SetLayer(sort, true); }

int32_t PaneObject::GetSort(bool, bool) const { return 0; }

void PaneObject::SetLayer(int32_t layer, bool recursive) {
    layer_ = layer;
    for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling()) c->SetLayer(layer, recursive);
}

// ---- state ----

bool PaneObject::IsInteractive(bool withLock) const {
    // These three conditions block input whatever withLock says; only the timed lock after opening
    // can be left out of the test.
    if (!enabled_ || closing_ || anonymousBlocker_) return false;
    for (const ref<PaneObject>& blocker : blockers_)
        if (blocker.IsValid()) return false;
    return !withLock || inputLock_ <= 0.0f;
}

void PaneObject::ResetControls() {
    for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (auto* control = dynamic_cast<PanelControl*>(c)) control->ResetState();
}

size_t PaneObject::GetModalPaneCount() const {
    size_t live = 0;
    // Blockers that died since the last Update are still in the list and must be skipped. The
    // anonymous blocker is not counted.
    for (const ref<PaneObject>& blocker : blockers_)
        if (blocker.IsValid()) ++live;
    return live;
}

void PaneObject::AddModalBlocker(PaneObject* pane) {
    if (!pane) {
        // A null pane sets a flag, not a count: several null calls are undone by a single
        // RemoveModalBlocker(nullptr).
        anonymousBlocker_ = true;
        return;
    }
    // A pane is listed once at most, so one removal is enough to lift its block.
    for (const ref<PaneObject>& blocker : blockers_)
        if (blocker.Is(pane)) return;
    blockers_.emplace_back(pane);
}

void PaneObject::RemoveModalBlocker(PaneObject* pane) {
    if (!pane) {
        anonymousBlocker_ = false;
        return;
    }
    for (auto it = blockers_.begin(); it != blockers_.end(); ++it) {
        if (it->Is(pane)) {
            blockers_.erase(it);
            return;
        }
    }
}

void PaneObject::SetCustomData(CustomData* data) {
    customData_ = data;
    if (data) data->SetOwnerPane(this);
}

TutorialCD* PaneObject::GetTutorial() const { return dynamic_cast<TutorialCD*>(customData_); }

// ---- per-frame step ----

namespace {
// Every control from first on notes that it is shown, taking no input (the
// paths of the pane's update on which its controls take none).
void StepControlsWithoutInput(TransformNode* first) {
    for (TransformNode* c = first; c; c = c->GetNextSibling())
        if (auto* control = dynamic_cast<PanelControl*>(c)) control->StepWithoutInput();
}
}  // namespace

void PaneObject::Update() {
    const float dt = Timer::Instance()->GetRealDelta();
    // Runs down even while the pane is blocked, so the lock can expire under a modal pane.
    if (inputLock_ > 0.0f) inputLock_ -= dt;
    ref<PaneObject> self(this);
    if (exposure_ >= 0.0f) {
        // A negative value means no exposure is pending. The timer passes below zero once, so the
        // click is made once: 0.02 with frames of 0.016 fires on the second frame.
        exposure_ -= dt;
        if (exposure_ < 0.0f) {
            if (auto* button = FindChild<PanelControlButton>("exposure")) {
                // A false answer ends this update, and the pane may be gone by then, so its
                // children are touched only if it still lives.
                if (!button->Click()) {
                    if (self.IsValid()) StepControlsWithoutInput(GetFirstChild());
                    return;
                }
            }
        }
    }
    blockers_.erase(
        std::remove_if(blockers_.begin(), blockers_.end(), [](const ref<PaneObject>& r) { return !r.IsValid(); }),
        blockers_.end());
    if (!IsInteractive(true)) {
        // Its buttons are seen all the same: one shown now was there to be
        // aimed at once the panel takes input again.
        StepControlsWithoutInput(GetFirstChild());
        return;
    }

    Mouse* mouse = Mouse::Instance();
    if (dragging_) {
        if (mouse->IsButtonDown(0)) {
            SetPosition(mouse->GetRawPosition() + dragOffset_);
            StepControlsWithoutInput(GetFirstChild());
            return;
        }
        // The drag area is moved once, on release, by the whole distance: a pane dragged from
        // (100, 50) to (130, 40) shifts it by (30, -10). The controls then take input in this same
        // frame.
        const math::vector2 moved = GetPosition() - dragStart_;
        dragArea_ = dragArea_.Offset(moved.x, moved.y);
        dragging_ = false;
    }

    // Newest child first; a control that answers false may have ended the
    // pane. The controls after it still note that they are shown, when the
    // pane lives on.
    ref<TransformNode> next(GetFirstChild());
    while (TransformNode* c = next.Get()) {
        // The sibling is fetched before the control runs, because the control may be destroyed by
        // its own click.
        next = c->GetNextSibling();
        if (auto* control = dynamic_cast<PanelControl*>(c)) {
            if (!control->ProcessMouse()) {
                if (self.IsValid()) StepControlsWithoutInput(next.Get());
                return;
            }
        }
    }

    // Comes after the controls have had their turn, so a press that one of them has taken does not
    // also start a drag.
    if (descriptor_ && !PanelControl::GetMouseOwner() && descriptor_->moveable && mouse->IsButtonDown(0) &&
        !dragging_ && dragArea_.Contains(mouse->GetRawPosition())) {
        dragging_ = true;
        dragStart_ = GetPosition();
        // Keeps the grabbed point under the mouse: a pane at (100, 50) grabbed at (120, 60) gives
        // (-20, -10), and a mouse at (150, 50) then puts the pane at (130, 40).
        dragOffset_ = GetPosition() - mouse->GetRawPosition();
    }
}

// ---- transitions ----

const PANELANIM_DESCRIPTOR* PaneObject::FindFadeIn(const char* name, int32_t* index) const {
    if (!descriptor_) return nullptr;
    for (size_t i = 0; i < descriptor_->fadeIn.size(); ++i) {
        // The first matching record wins, so the order of records in the descriptor matters.
        if (PatternMatches(descriptor_->fadeIn[i].panel, name)) {
            if (index) *index = static_cast<int32_t>(i);
            return &descriptor_->fadeIn[i];
        }
    }
    return nullptr;
}

const PANELANIM_DESCRIPTOR* PaneObject::FindFadeOut(const char* name, int32_t* index) const {
    if (!descriptor_) return nullptr;
    const PANELANIM_DESCRIPTOR* fallback = nullptr;
    for (size_t i = 0; i < descriptor_->fadeOut.size(); ++i) {
        const PANELANIM_DESCRIPTOR& record = descriptor_->fadeOut[i];
        if (PatternMatches(record.panel, name)) {
            if (index) *index = static_cast<int32_t>(i);
            return &record;
        }
        // A record without a panel pattern serves names that nothing else matches, and the last
        // such record is used. The index is not written for it, so a caller that needs to tell the
        // cases apart must preset it.
        if (!record.panel) fallback = &record;
    }
    return fallback;
}

// Without a record or a positive length, the end operation runs before this returns; with CloseEnd
// that releases the pane, so callers must not assume it survives.
void PaneObject::PlayTransition(const PANELANIM_DESCRIPTOR* record, EndOperation end) {
    if (!record) {
        if (end) (this->*end)(this);
        return;
    }
    AnimationManager* animations = AnimationManager::Instance();
    int32_t ms = record->duration;
    // The record's own duration takes precedence; otherwise the animation's length is used, and an
    // unknown animation counts as 0.
    if (ms <= 0) {
        const Animation* animation = animations->GetAnimationByName(record->name);
        ms = animation ? SecondsToMs(animation->GetDuration()) : 0;
    }
    if (ms <= 0) {
        if (end) (this->*end)(this);
        return;
    }
    SetColorInherit(true, true);
    // The clock starts negative, so the animation waits out the delay.
    SetTime(-record->delay / 1000.0f);
    SetDuration(static_cast<float>(ms) / 1000.0f);
    // Takes the pane off any earlier animation first, so that two transitions do not drive it
    // together.
    animations->RemoveAnimator(this);
    Callback done;
    if (end) done.SetMember(end, this);
    animations->Animate(animations->FindAnimationId(record->name), this, done);
    // The enable value is a share of the running time: 400 ms with 0.5 locks input for 0.2
    // seconds. The delay is not added, and an opening that ends at once sets no lock.
    if (end == &PaneObject::OpenEnd) inputLock_ = static_cast<float>(ms) * record->enable / 1000.0f;
}

void PaneObject::PlayFadeIn(int32_t index) {
    if (!descriptor_ || index < 0 || static_cast<size_t>(index) >= descriptor_->fadeIn.size()) return;
    PlayTransition(&descriptor_->fadeIn[static_cast<size_t>(index)], &PaneObject::OpenEnd);
}

void PaneObject::PlayFadeOut(int32_t index) {
    // An index out of range does nothing at all: CloseEnd is not run, so the pane is not released.
    if (!descriptor_ || index < 0 || static_cast<size_t>(index) >= descriptor_->fadeOut.size()) return;
    PlayTransition(&descriptor_->fadeOut[static_cast<size_t>(index)], &PaneObject::CloseEnd);
}

void PaneObject::OpenEnd(TransformNode*) { SetColorInherit(true, true); }

void PaneObject::CloseEnd(TransformNode*) { Release(); }

namespace {
// A panel is added once per matching record, so one with two matches appears twice in the result.
std::vector<PaneObject*> PanelsWithRecords(PaneObject* pane, bool fadeIn) {
    std::vector<PaneObject*> out;
    if (!pane) return out;
    for (PaneObject* panel : PanelManager::Instance()->FindPanels("*")) {
        const PANEL_DESCRIPTOR* d = panel->GetDescriptor();
        if (!d) continue;
        for (const PANELANIM_DESCRIPTOR& record : fadeIn ? d->fadeIn : d->fadeOut)
            if (PatternMatches(record.panel, pane->GetName())) out.push_back(panel);
    }
    return out;
}
}  // namespace

std::vector<PaneObject*> PaneObject::FindPanelsWithFadeIn(PaneObject* pane) { return PanelsWithRecords(pane, true); }

std::vector<PaneObject*> PaneObject::FindPanelsWithFadeOut(PaneObject* pane) { return PanelsWithRecords(pane, false); }

// ---- closing ----

void PaneObject::Close(bool allPanes, bool withTransition) {
    if (closing_) return;
    ref<PaneObject> self(this);  // the pane may die in the next steps
    // Set before the calls below, so a nested Close returns at once and the pane already refuses
    // input.
    closing_ = true;
    PanelManager* panels = PanelManager::Instance();
    panels->ResetControls(allPanes ? nullptr : this);
    panels->OnPanelClosing(this);
    if (withTransition)
        panels->StartCloseTransition(this);
    else if (AnimationManager::Exists())
        AnimationManager::Instance()->RemoveAnimator(this);
    // A transition without length can release the pane at once, so it is marked only if it still
    // lives. The destructor takes the mark back with ForgetClosing.
    if (self.IsValid()) panels->MarkClosing(this);
}
