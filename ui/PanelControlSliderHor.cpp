/*
 * Turns the pointer's place along a track into a value and a knob position. Set-up builds the knob
 * first, because the track is measured from the knob's bounds and then becomes the slider's own
 * bounds, which the mouse step tests. value_ follows the knob during a drag, while committed_ is
 * what the knob returns to when the pointer strays. The shared mouse owner ties a drag to one
 * slider.
 */
#include "ui/PanelControlSliderHor.h"

#include <initializer_list>
#include <utility>

#include "core/Mouse.h"
#include "core/Signal.h"
#include "ui/PanelDescriptors.h"

PanelControlSliderHor* PanelControlSliderHor::Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor) {
    return Attach(new PanelControlSliderHor(descriptor), parent);
}

bool PanelControlSliderHor::ApplyDescriptor() {
    const CONTROL_DESCRIPTOR* d = GetDescriptor();
    knob_ = Model::Create(this);
    if (d) {
        knob_->Load(d->modelName);
        if (d->absolute)
            knob_->SetWorldPosition(d->position);
        else
            knob_->SetPosition(d->position);
        SetName(d->name);
    }
    knob_->SetName("sldr");
    // The slider takes the knob's place and the knob sits at the slider's origin.
    SetPosition(knob_->GetPosition());
    knob_->SetPosition(math::vector2(0.0f, 0.0f));
    knob_->SetFadeable(IsFadeable());
    const auto* slider = dynamic_cast<const SLIDER_DESCRIPTOR*>(d);
    SetRange(slider ? static_cast<float>(slider->offset) : 0.0f);
    SetTimeSource(nullptr);
    return true;
}

void PanelControlSliderHor::SetRange(float offset) {
    const math::rect bounds = knob_ ? knob_->GetLocalBounds() : math::rect();
    halfKnob_ = bounds.Width() / 2.0f;
    // The half widths cancel, so the length equals offset: a knob from x 0 to 20 with offset 100
    // gives a start of 10, an end of 110 and a length of 100.
    trackStart_ = math::vector2(bounds.min.x + halfKnob_, bounds.min.y - 2.0f);
    trackEnd_ = math::vector2(bounds.max.x + offset - halfKnob_, bounds.max.y + 2.0f);
    trackLength_ = trackEnd_.x - trackStart_.x;
    SetLocalBounds(trackStart_, trackEnd_);
}

void PanelControlSliderHor::Raise(int32_t signal) {
    GetSignal(signal)->Emit(static_cast<const void*>(static_cast<PanelControl*>(this)));
}

void PanelControlSliderHor::MoveKnob(float value) {
    if (knob_) knob_->SetPosition(math::vector2(trackLength_ * value, 0.0f));
    // Stored before the signal, so a listener calling GetValue reads the new value.
    value_ = value;
    Raise(SIGNAL_SLIDER_MOVED);
    SetTime(value);
}

void PanelControlSliderHor::SetValue(float value, bool notify) {
    MoveKnob(value);
    committed_ = value;
    if (notify) Raise(SIGNAL_SLIDER_VALUE_SET);
}

bool PanelControlSliderHor::ProcessMouse() {
    Mouse* mouse = Mouse::Instance();
    const bool down = mouse->IsButtonDown(0);
    const bool up = mouse->IsButtonUp(0);
    const math::vector2 at = mouse->GetRawPosition();
    const math::rect track = GetWorldBounds();
    const bool inside = track.Contains(at);
    PanelControl* owner = GetMouseOwner();

    if (owner == this) {
        // Past either end the knob stays at that end.
        const math::rect right(track.max.x, track.min.y - 50.0f, track.max.x + 100.0f, track.max.y + 50.0f);
        const math::rect left(track.min.x - 100.0f, track.min.y - 50.0f, track.min.x, track.max.y + 50.0f);
        for (const auto& [zone, end] : {std::pair<math::rect, float>{right, 1.0f}, {left, 0.0f}}) {
            if (!zone.Contains(at)) continue;
            if (down) {
                MoveKnob(end);
            } else {
                SetMouseOwner(nullptr);
                SetValue(end, true);
            }
            return true;
        }
    }
    // This also runs on each frame of a drag inside the track. On an unscaled slider with a track
    // from x 100 to 300, a pointer at 150 gives 50 / 200 = 0.25.
    if (inside && down && (!owner || owner == this)) {
        SetMouseOwner(this);
        // A track without length has nowhere to go but its start.
        MoveKnob(trackLength_ > 0.0f ? (at.x - track.min.x) / trackLength_ : 0.0f);
        return true;
    }
    if (inside && up && owner == this) {
        SetValue(value_, true);
        SetMouseOwner(nullptr);
        committed_ = value_;
        return true;
    }
    // The slider stays the mouse owner, so bringing the pointer back with the button held resumes
    // the drag.
    if (!inside && down && owner == this) {
        SetValue(committed_, true);
        return true;
    }
    // A release beyond the track and both end zones ends the drag without committing anything.
    if (owner == this && up) SetMouseOwner(nullptr);
    return true;
}
