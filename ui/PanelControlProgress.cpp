/*
 * Sends one value to the blend word that reveals the picture, to the signal and to the animation
 * time. Set-up replays the stored value through the same path, so progress set beforehand is kept.
 */
#include "ui/PanelControlProgress.h"

#include "core/Signal.h"
#include "gfx/GfxQuad.h"
#include "scene/AnimationManager.h"

PanelControlProgress* PanelControlProgress::Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor) {
    return Attach(new PanelControlProgress(descriptor), parent);
}

bool PanelControlProgress::ApplyDescriptor() {
    PanelControl::ApplyDescriptor();
    SetProgress(value_);
    SetTimeSource(nullptr);
    return true;
}

// The cast truncates: 0.5 gives 126.5 and so 126, while a full bar gives 253.
uint32_t PanelControlProgress::BlendFor(float value) {
    // value lies in [0, 1] here, so the product fits a byte.
    return MakeAlphaRefBlend(static_cast<uint32_t>(value * 253.0f));
}

void PanelControlProgress::SetProgress(float value) {
    if (!(value > 0.0f))
        value = 0.0f;  // NaN too: it would reach the threshold conversion
    else if (value > 1.0f)
        value = 1.0f;
    value_ = value;
    SetBlend(BlendFor(value));
    GetSignal(SIGNAL_PROGRESS_CHANGED)->Emit(static_cast<const void*>(static_cast<PanelControl*>(this)));
    SetTime(value);
    // An animator that is still idle is started here, so setting a value is enough to get the
    // animation going.
    if (Animator* animator = AnimationManager::Instance()->FindAnimator(this)) {
        if (!animator->IsStarted()) animator->Start();
        animator->Update();
    }
}
