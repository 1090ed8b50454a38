// The horizontal slider (control type 5): a knob model named "sldr" that the
// mouse drags along a track, with a value from 0 to 1. Signal 6 follows every
// knob move, signal 5 every committed value (a release, or SetValue with
// notify); both carry the slider. The slider's own animation clock is frozen:
// its animation time is the value, so an animation on it (a fill bar) shows
// the value.
//
// The descriptor's "offset" is the track length in pixels: the knob's centre
// runs from the left edge of its picture to offset pixels further right.
//
// Main thread only.
#pragma once

#include "ui/PanelControl.h"

class PanelControlSliderHor : public PanelControl {
public:
    using PanelControl::PanelControl;

    static PanelControlSliderHor* Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor);

    // Builds the knob from the descriptor's model, places the slider where a
    // plain control with that descriptor would stand, sets the track and
    // freezes the clock. No other field of the descriptor applies.
    bool ApplyDescriptor() override;
    // Pressing on the track jumps the knob there; dragging moves it (within
    // 100 units past either end it stays at that end); releasing on the track
    // commits the value; dragging further away puts the knob back at the
    // committed value every frame. Never false, and no child steps.
    bool ProcessMouse() override;

    // Moves the knob and commits the value (signal 6; signal 5 with notify).
    // The value is not clamped.
    void SetValue(float value, bool notify);
    // The knob's value: it changes while the knob is dragged.
    float GetValue() const { return value_; }
    float GetCommittedValue() const { return committed_; }
    // Knob at track length x value, signal 6, animation time = value.
    void MoveKnob(float value);
    // The track for a knob already built: from its left edge plus half its
    // width to offset further, 2 units above and below its picture; the
    // slider's local bounds become the track.
    void SetRange(float offset);

    Model* GetKnob() const { return knob_; }
    const math::vector2& GetTrackStart() const { return trackStart_; }
    const math::vector2& GetTrackEnd() const { return trackEnd_; }
    float GetTrackLength() const { return trackLength_; }

private:
    void Raise(int32_t signal);

    Model* knob_ = nullptr;
    math::vector2 trackStart_;
    math::vector2 trackEnd_;
    float trackLength_ = 0.0f;
    float value_ = 0.0f;
    float committed_ = 0.0f;
    float halfKnob_ = 0.0f;
};
