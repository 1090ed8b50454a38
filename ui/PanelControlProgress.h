// The progress bar (control type 4): shows a value from 0 to 1 and takes no
// input. Its ALPHAREF sprites reveal their picture up to the alpha value x 253,
// so a picture whose alpha rises from one end to the other fills up as the
// value grows. The value is also the bar's animation time (its clock is
// frozen) and is announced with signal 8, carrying the bar, on every call.
// The renderer's loading step moves it as its loading bar (gfx/LoadingBar.h).
//
// Main thread only.
#pragma once

#include "gfx/LoadingBar.h"
#include "ui/PanelControl.h"

class PanelControlProgress : public PanelControl, public ILoadingBar {
public:
    using PanelControl::PanelControl;

    static PanelControlProgress* Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor);

    // The control's own set-up, then the current value shown and the clock frozen.
    bool ApplyDescriptor() override;

    // Clamps to [0, 1] (NaN counts as 0) and stores the value; the ALPHAREF
    // threshold becomes trunc(value x 253); signal 8; animation time = value,
    // and a running animation is applied at once, so the bar shows the value
    // in this frame.
    void SetProgress(float value) override;
    float GetProgress() const { return value_; }
    // The control itself: the renderer forgets the bar when the control dies.
    ref_object* GetBarObject() override { return this; }

    // The blend word of a value: ALPHAREF with the threshold in the top byte.
    static uint32_t BlendFor(float value);

private:
    float value_ = 0.0f;
};
