#include "ui/PanelControl.h"

#include "audio/SoundManager.h"
#include "core/Mouse.h"
#include "core/Signal.h"
#include "gfx/Gfx.h"
#include "gfx/ModelDescriptor.h"
#include "scene/AnimationManager.h"
#include "scene/Sprite.h"
#include "ui/PaneObject.h"
#include "ui/PanelDescriptors.h"
#include "ui/PanelHost.h"
#include "ui/PanelManager.h"
#include "ui/PanelText.h"

namespace {
PanelControl* g_mouseOwner = nullptr;
}  // namespace

// ---- PanelControl ----

PanelControl::PanelControl(CONTROL_DESCRIPTOR* descriptor) : descriptor_(descriptor) {}

PanelControl::~PanelControl() {
    if (AnimationManager::Exists()) AnimationManager::Instance()->RemoveAnimator(this);
    if (g_mouseOwner == this) g_mouseOwner = nullptr;
}

PanelControl* PanelControl::Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor) {
    return Attach(new PanelControl(descriptor), parent);
}

void PanelControl::SetMouseOwner(PanelControl* control) { g_mouseOwner = control; }

PanelControl* PanelControl::GetMouseOwner() { return g_mouseOwner; }

PaneObject* PanelControl::GetPanel() const {
    for (TransformNode* p = GetParent(); p; p = p->GetParent()) {
        if (auto* pane = dynamic_cast<PaneObject*>(p)) return pane;
        if (!dynamic_cast<PanelControl*>(p)) return nullptr;
    }
    return nullptr;
}

bool PanelControl::ApplyDescriptor() {
    if (descriptor_) Load(descriptor_->modelName);
    ApplyCommon();
    return true;
}

void PanelControl::ApplyCommon() {
    const CONTROL_DESCRIPTOR* d = descriptor_;
    if (!d) return;
    if (d->absolute)
        SetWorldPosition(d->position);
    else
        SetPosition(d->position);
    SetShowChilds(d->showChilds);
    SetName(d->name);
    // The bounds grow before scale and rotation are applied.
    const math::rect& bounds = GetWorldBounds();
    math::rect& build = PanelManager::BuildBounds();
    build.Expand(bounds.min);
    build.Expand(bounds.max);
    SetScale(d->scale);
    SetRotation(d->rotation);
    if (d->text) ApplyTextDescriptor(this, *d->text);
    SetVisible(!d->hide);
    if (d->flags != 0) AddFlags(d->flags);
    SetValue(d->data);
}

bool PanelControl::ProcessMouse() {
    // The next sibling is read before each step: a step may end the control it ran on.
    ref<TransformNode> next(GetFirstChild());
    while (TransformNode* c = next.Get()) {
        next = c->GetNextSibling();
        if (auto* control = dynamic_cast<PanelControl*>(c))
            if (!control->ProcessMouse()) return false;
    }
    return true;
}

void PanelControl::StepWithoutInput() {
    for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (auto* control = dynamic_cast<PanelControl*>(c)) control->StepWithoutInput();
}

void PanelControl::ResetState() {
    for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (auto* control = dynamic_cast<PanelControl*>(c)) control->ResetState();
}

// ---- PanelControlButton ----

PanelControlButton::PanelControlButton(CONTROL_DESCRIPTOR* descriptor)
    : PanelControl(descriptor),
      pressesBefore_(Mouse::Exists() ? Mouse::Instance()->GetPressCount(0) : 0),
      madeFrame_(Mouse::Exists() ? Mouse::Instance()->GetFrameCount() : 0) {}

PanelControlButton::~PanelControlButton() {
    if (IPanelHost* host = GetPanelHost()) host->RemoveShortcutButton(this);
}

PanelControlButton* PanelControlButton::Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor) {
    return Attach(new PanelControlButton(descriptor), parent);
}

BUTTON_DESCRIPTOR* PanelControlButton::GetButtonDescriptor() const {
    return dynamic_cast<BUTTON_DESCRIPTOR*>(GetDescriptor());
}

int32_t PanelControlButton::GetSort() const { return GetDescriptor() ? GetDescriptor()->sort : 0; }

TransformNode* PanelControlButton::Clone() const {
    PanelControlButton* copy = Create(GetParent(), GetDescriptor());
    copy->ApplyDescriptor();
    if (text_) copy->SetText(text_->c_str());
    if (textW_) copy->SetTextW(textW_->c_str());
    return copy;
}

bool PanelControlButton::Draw(Gfx* renderer) {
    if (!renderer) return true;
    const uint32_t look = static_cast<uint32_t>(visualState_);
    for (int32_t i = 0; i < GetSpriteCount(); ++i) {
        Sprite* sprite = GetSprite(i);
        const uint32_t flags = sprite->GetFlags();
        if (flags & kStateFlags) {
            // Enabled: the sprites of the current look; disabled: the disabled ones.
            const bool shown = IsEnabled() ? (flags & look) != 0 : (flags & B_DISABLED) != 0;
            if (!shown) continue;
        }
        renderer->AddToDrawList(sprite);
    }
    return true;
}

SpriteText* PanelControlButton::SetTextW(const char16_t* text) {
    if (text)
        textW_ = text;
    else
        textW_.reset();
    return Model::SetTextW(text);
}

SpriteText* PanelControlButton::SetText(const char* text) {
    if (text)
        text_ = text;
    else
        text_.reset();
    return Model::SetText(text);
}

bool PanelControlButton::ApplyDescriptor() {
    const BUTTON_DESCRIPTOR* d = GetButtonDescriptor();
    if (d && d->HasKeys())
        if (IPanelHost* host = GetPanelHost()) host->AddShortcutButton(this);
    PanelControl::ApplyDescriptor();
    visualState_ = STATE_NONE;
    SetVisualState(STATE_NORMAL);
    return true;
}

void PanelControlButton::SetVisualState(int32_t state) {
    if (state == visualState_) return;
    visualState_ = state;
    ApplyStyle();
}

void PanelControlButton::ApplyStyle() {
    const BUTTON_DESCRIPTOR* d = GetButtonDescriptor();
    if (!d || !d->style || !d->text || !d->text->text) return;
    int32_t slot = BUTTON_STYLE::NORMAL;
    if (!IsEnabled())
        slot = BUTTON_STYLE::DISABLED;
    else if (visualState_ == STATE_ACTIVE)
        slot = BUTTON_STYLE::ACTIVE;
    else if (visualState_ == STATE_PRESSED)
        slot = BUTTON_STYLE::PRESSED;
    // A style without the slot uses its Normal slot; without that the look stays.
    const BUTTON_STATE* state = d->style->GetState(slot);
    if (!state) state = d->style->GetState(BUTTON_STYLE::NORMAL);
    if (!state) return;
    ApplyButtonTextLook(this, *d->text, *state);
    if (textW_)
        Model::SetTextW(textW_->c_str());
    else if (text_)
        Model::SetText(text_->c_str());
    else
        Model::SetText(d->text->text);
}

void PanelControlButton::SetEnabled(bool on) {
    PanelControl::SetEnabled(on);
    const int32_t look = visualState_;
    visualState_ = STATE_NONE;
    SetVisualState(look);
}

void PanelControlButton::PlaySound(const char* name) const {
    const BUTTON_DESCRIPTOR* d = GetButtonDescriptor();
    if (d && !d->silence) PlaySoundEffect(name, -1.0f);
}

void PanelControlButton::Raise(int32_t signal) {
    GetSignal(signal)->Emit(static_cast<const void*>(static_cast<PanelControl*>(this)));
}

bool PanelControlButton::CanTakeOver(PanelControl* owner) const {
    const auto* other = dynamic_cast<PanelControlButton*>(owner);
    return other && other != this && other->GetSort() < GetSort() && other->phase_ != PHASE_PRESSED_INSIDE &&
           other->phase_ != PHASE_PRESSED_OUTSIDE;
}

void PanelControlButton::TakeOver(PanelControl* owner) {
    // The old owner learns nothing: no signal 4.
    if (auto* other = dynamic_cast<PanelControlButton*>(owner)) {
        other->phase_ = PHASE_IDLE;
        other->SetVisualState(STATE_NORMAL);
    }
    SetMouseOwner(this);
}

bool PanelControlButton::ProcessMouse() {
    const CONTROL_DESCRIPTOR* d = GetDescriptor();
    NoteShown();
    if (IsEnabled() && IsVisible(false) && d) {
        const BUTTON_DESCRIPTOR* b = GetButtonDescriptor();
        const bool alive = b && b->press ? ProcessPressMode() : ProcessClickMode();
        if (!alive) return false;
    } else {
        if (GetMouseOwner() == this) {
            if (phase_ != PHASE_IDLE) Raise(SIGNAL_BUTTON_HOVER_LEAVE);
            SetMouseOwner(nullptr);
            phase_ = PHASE_IDLE;
        }
        SetVisualState(STATE_NORMAL);
    }
    return PanelControl::ProcessMouse();
}

void PanelControlButton::StepWithoutInput() {
    NoteShown();
    PanelControl::StepWithoutInput();
}

void PanelControlButton::NoteShown() {
    if (!IsVisible(false)) {
        lastShownFrame_ = kNotShown;
        return;
    }
    if (!Mouse::Exists()) return;
    const Mouse* mouse = Mouse::Instance();
    const uint64_t frame = mouse->GetFrameCount();
    // Shown in the frame before (or already in this one): the pointer could
    // be aimed at it when this frame's press began, whether or not it took
    // input then. Else it comes up now, shown again or made after the last
    // frame's step (the HUD a movie's end brings): a press of this frame or
    // before began on what lay here before it and is held, not pressed, for
    // it. A button made in this very frame keeps the count it noted when it
    // was made.
    const bool shownBefore = lastShownFrame_ != kNotShown && lastShownFrame_ + 1 >= frame;
    if (!shownBefore && madeFrame_ != frame) pressesBefore_ = mouse->GetPressCount(0);
    lastShownFrame_ = frame;
}

namespace {
struct PointerState {
    bool down;
    bool hit;
    // The button went down in this frame: wherever the pointer came from,
    // it is where the press is.
    bool pressedNow;
};
// pressesBefore: the press count when the control was made or came up; a
// press no later than that is held, not pressed now, for it.
PointerState ReadPointer(Model* model, uint64_t pressesBefore) {
    Mouse* mouse = Mouse::Instance();
    const math::vector2 at = model->IsFadeable() ? mouse->GetPosition() : mouse->GetRawPosition();
    const bool pressedNow = mouse->IsButtonPressed(0) && mouse->GetPressCount(0) > pressesBefore;
    return {mouse->IsButtonDown(0), model->HitTest(at), pressedNow};
}
}  // namespace

bool PanelControlButton::LeftByPress() {
    // A press away from the button that holds the hover: the pointer moved
    // off it in the press's own frame (a tap elsewhere). The hover ends
    // first, so the control under the pointer can take the press.
    if (GetMouseOwner() != this || phase_ != PHASE_HOVER) return false;
    const PointerState p = ReadPointer(this, pressesBefore_);
    if (p.hit || !p.pressedNow) return false;
    SetMouseOwner(nullptr);
    phase_ = PHASE_IDLE;
    SetVisualState(STATE_NORMAL);
    Raise(SIGNAL_BUTTON_HOVER_LEAVE);
    return true;
}

bool PanelControlButton::CanTakeOverForPress(PanelControl* owner) {
    if (!owner || CanTakeOver(owner)) return true;
    auto* other = dynamic_cast<PanelControlButton*>(owner);
    if (!other || other == this) return false;
    // A button under this one took the press only because its step came
    // first in the frame the press began (a tap gives the hover no frame of
    // its own): the press is this one's, as it would be had the pointer
    // rested here before it. A press-mode owner has clicked already.
    if (other->GetSort() < GetSort() && other->phase_ == PHASE_PRESSED_INSIDE && Mouse::Exists() &&
        other->pressedNowFrame_ == Mouse::Instance()->GetFrameCount())
        return true;
    return other->LeftByPress();
}

void PanelControlButton::EnterPressedInside(bool pressedNow) {
    phase_ = PHASE_PRESSED_INSIDE;
    SetVisualState(STATE_PRESSED);
    pressedNowFrame_ = pressedNow && Mouse::Exists() ? Mouse::Instance()->GetFrameCount() : kNotShown;
}

bool PanelControlButton::HoverForTap() {
    TakeOver(GetMouseOwner());
    phase_ = PHASE_HOVER;
    SetVisualState(STATE_ACTIVE);
    PlaySound("btn_over");
    ref<PanelControlButton> self(this);
    Raise(SIGNAL_BUTTON_HOVER_ENTER);
    return self.IsValid();
}

bool PanelControlButton::ProcessClickMode() {
    const PointerState p = ReadPointer(this, pressesBefore_);
    PanelControl* owner = GetMouseOwner();
    const bool isOwner = owner == this;

    if (phase_ == PHASE_IDLE) {
        if (p.hit && p.pressedNow && CanTakeOverForPress(owner)) {
            // A tap: the pointer moved here and pressed in the same frame.
            // The hover comes first, then the press, as when the pointer
            // rests before it presses.
            if (!HoverForTap()) return false;
            EnterPressedInside(true);
            return true;
        }
        if (!p.hit || (owner && !CanTakeOver(owner))) {
            if (!isOwner) SetVisualState(STATE_NORMAL);
            return true;
        }
        TakeOver(owner);
        SetVisualState(STATE_ACTIVE);
        if (!p.down) {
            phase_ = PHASE_HOVER;
            PlaySound("btn_over");
            Raise(SIGNAL_BUTTON_HOVER_ENTER);
        } else {
            phase_ = PHASE_ENTERED_HELD;
            PlaySound("btn_over");
        }
        return true;
    }
    if (!isOwner) return true;

    switch (phase_) {
        case PHASE_ENTERED_HELD:
            if (!p.hit) {
                SetMouseOwner(nullptr);
                phase_ = PHASE_IDLE;
                SetVisualState(STATE_NORMAL);
            } else if (!p.down) {
                phase_ = PHASE_HOVER;
                PlaySound("btn_over");
            }
            return true;
        case PHASE_HOVER:
            if (p.hit && p.down) {
                EnterPressedInside(p.pressedNow);
            } else if (LeftByPress()) {
                // Pressed elsewhere in the frame the pointer left.
            } else if (!p.hit && p.down) {
                phase_ = PHASE_PRESSED_OUTSIDE;
            } else if (!p.hit) {
                SetMouseOwner(nullptr);
                phase_ = PHASE_IDLE;
                SetVisualState(STATE_NORMAL);
                Raise(SIGNAL_BUTTON_HOVER_LEAVE);
            }
            return true;
        case PHASE_PRESSED_INSIDE:
            if (p.hit && !p.down) {
                SetMouseOwner(nullptr);
                return Click();
            }
            if (!p.hit) {
                phase_ = PHASE_PRESSED_OUTSIDE;
                SetVisualState(STATE_ACTIVE);
            }
            return true;
        case PHASE_PRESSED_OUTSIDE:
            if (p.hit) {
                phase_ = PHASE_PRESSED_INSIDE;
                SetVisualState(STATE_PRESSED);
                PlaySound("btn_over");
            } else if (!p.down) {
                SetMouseOwner(nullptr);
                phase_ = PHASE_IDLE;
                SetVisualState(STATE_NORMAL);
                Raise(SIGNAL_BUTTON_HOVER_LEAVE);
            }
            return true;
        default:
            return true;
    }
}

bool PanelControlButton::ProcessPressMode() {
    const PointerState p = ReadPointer(this, pressesBefore_);
    PanelControl* owner = GetMouseOwner();
    const bool isOwner = owner == this;

    switch (phase_) {
        case PHASE_IDLE:
            if (p.hit && p.pressedNow && CanTakeOverForPress(owner)) {
                // A tap: hovered, then pressed, in the press's frame.
                if (!HoverForTap() || !Click()) return false;
                SetVisualState(STATE_PRESSED);
                phase_ = PHASE_PRESSED;
                return true;
            }
            // Takes the pointer over from a lower-sort, unpressed owner as click mode does.
            if (p.hit && !p.down && (!owner || CanTakeOver(owner))) {
                TakeOver(owner);
                phase_ = PHASE_HOVER;
                SetVisualState(STATE_ACTIVE);
                PlaySound("btn_over");
                Raise(SIGNAL_BUTTON_HOVER_ENTER);
            }
            return true;
        case PHASE_HOVER:
            if (isOwner) {
                if (LeftByPress()) return true;
                if (p.hit && p.down) {
                    if (!Click()) return false;
                    SetVisualState(STATE_PRESSED);
                    phase_ = PHASE_PRESSED;
                } else if (!p.hit) {
                    SetMouseOwner(nullptr);
                    SetVisualState(STATE_NORMAL);
                    phase_ = PHASE_IDLE;
                    Raise(SIGNAL_BUTTON_HOVER_LEAVE);
                }
            } else if (!owner) {
                phase_ = PHASE_IDLE;
            }
            return true;
        case PHASE_PRESSED:
            if (isOwner) {
                if (p.hit && !p.down) {
                    phase_ = PHASE_HOVER;
                    SetVisualState(STATE_ACTIVE);
                    PlaySound("btn_over");
                } else if (!p.hit) {
                    SetMouseOwner(nullptr);
                    SetVisualState(STATE_NORMAL);
                    phase_ = PHASE_IDLE;
                    Raise(SIGNAL_BUTTON_HOVER_LEAVE);
                }
            } else {
                phase_ = PHASE_IDLE;
            }
            return true;
        default:
            return true;
    }
}

bool PanelControlButton::Click() {
    // A button outside any pane (under a particle control, say) has no timer to stop.
    if (PaneObject* pane = GetPanel()) pane->StopExposure();
    SetVisualState(STATE_ACTIVE);
    phase_ = PHASE_IDLE;
    PlaySound("btn_press");
    ref<PanelControlButton> self(this);
    Raise(SIGNAL_BUTTON_CLICKED);  // the actions run now and may end the panel
    if (!self.IsValid()) return false;
    Raise(SIGNAL_BUTTON_HOVER_LEAVE);
    return true;
}

bool PanelControlButton::HandleKey(int32_t key) {
    const BUTTON_DESCRIPTOR* d = GetButtonDescriptor();
    if (!d || !d->HasKeys() || !IsEnabled() || !IsVisible(false)) return false;
    for (uint8_t k : d->keys) {
        // Keys arrive as signed eight-bit values widened.
        if (static_cast<int32_t>(static_cast<signed char>(k)) == key) {
            Click();
            return true;
        }
    }
    return false;
}

void PanelControlButton::ResetState() {
    SetMouseOwner(nullptr);
    if (!IsEnabled()) return;
    const bool hovered = (phase_ != PHASE_IDLE && phase_ != PHASE_ENTERED_HELD) ||
                         (phase_ == PHASE_IDLE && visualState_ == STATE_ACTIVE);
    if (hovered) Raise(SIGNAL_BUTTON_HOVER_LEAVE);
    phase_ = PHASE_IDLE;
    SetVisualState(STATE_NORMAL);
    PanelControl::ResetState();
}
