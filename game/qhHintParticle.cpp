/*
 * Takes a hint from the button press to its last particle. HOHint asks the current scene for one,
 * the constructor hangs the node under its target and starts the emitter and the recharge, Render
 * counts the life down and releases the node, and the destructor lets the emitter go.
 */
#include "game/qhHintParticle.h"

#include "core/Log.h"
#include "core/Timer.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhHintSkipTimer.h"
#include "scene/Model.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"

qhHintParticle::qhHintParticle(TransformNode* target) {
    SetParent(target, false);
    SetName("hint");
    // Born at the emitter's own world position, or inside the target's shape.
    if (ParticleEmitter* flow = ParticleManager::Instance()->CreateEmitter(this, "flow", 0.0f, 0.0f)) {
        flow->SetEmissionArea(dynamic_cast<Model*>(target));
        flow->Start();
        emitter_ = flow;
    } else {
        LogPrintf("particles not found:%s", "flow");
    }
    TransformNode* root = TransformNode::GetSceneRoot();
    // The hint does not depend on the timer: without "hs" in the tree it simply shows with no
    // recharge.
    if (auto* timer = root ? root->FindChild<qhHintSkipTimer>("hs") : nullptr) timer->Restart();
}

qhHintParticle::~qhHintParticle() {
    ParticleEmitter* flow = emitter_.Get();
    // Empty when "flow" was not created.
    if (!flow) return;
    flow->SetParent(nullptr, true);
    flow->StopEmitting();
}

bool qhHintParticle::Render(Gfx* renderer) {
    lifetime_ -= Timer::Instance()->GetDelta();
    const bool visible = TransformNode::Render(renderer);
    // The traversal does not come back to this node: it may go now.
    if (lifetime_ < 0.0f) Release();
    return visible;
}

namespace frontend {

void HOHint(PanelControl*) {
    qhLevel* level = qhApplication::Exists() ? qhApplication::Instance()->GetCurrentLevel() : nullptr;
    // The cast of a null level gives null, so this one test covers no application and no level
    // too.
    if (auto* scene = dynamic_cast<qhAdventure*>(level)) scene->ShowHint();
}

}  // namespace frontend
