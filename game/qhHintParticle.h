// A hint: a short burst of the particles "flow" over the node to find (or to
// use first). The node lives one second under its target, counted on the
// smoothed frame time of the frames that draw it, then deletes itself; its
// emitter then goes to the scene root, where the particles fly on and fade out
// by themselves. Making a hint restarts the HUD's recharge timer "hs".
#pragma once

#include "core/Ref.h"
#include "scene/TransformNode.h"

class PanelControl;
class ParticleEmitter;

class qhHintParticle : public TransformNode {
public:
    // Under the target as "hint"; an unknown "flow" makes a hint without
    // particles, which still lives its second and still restarts the timer.
    explicit qhHintParticle(TransformNode* target);
    // The emitter leaves for the scene root, keeping its place, and stops emitting.
    ~qhHintParticle() override;

    bool Render(Gfx* renderer) override;

    float GetLifetime() const { return lifetime_; }
    ParticleEmitter* GetEmitter() const { return emitter_.Get(); }

private:
    ref<ParticleEmitter> emitter_;
    float lifetime_ = 1.0f;
};

namespace frontend {

// The hint button's action ("HOHint"): a hint in the current scene, when it
// is an adventure scene.
void HOHint(PanelControl* button);

}  // namespace frontend
