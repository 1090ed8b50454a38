#include "game/PlayAnimationThen.h"

#include "scene/AnimationManager.h"
#include "scene/TransformNode.h"

namespace {

// The completion of one Animator whose user is a ref_object. It lives as
// long as the Animator: when the Animator dies, so does the guard, so the
// Animator's callback never outlives its receiver.
class GuardedCall : public ref<Animator> {
public:
    GuardedCall(Animator* animator, ref_object* user, const Callback& call)
        : ref<Animator>(animator), user_(user), call_(call) {}

    void Fire(TransformNode* node) {
        if (!user_.IsValid()) return;
        // The call may end the Animator, and with it this guard.
        const Callback call = call_;
        call.Invoke(node);
    }

protected:
    void OnTargetDestroyed() override {
        Reset();
        delete this;
    }

private:
    ref<ref_object> user_;
    Callback call_;
};

}  // namespace

Animator* SetAnimatorThen(Animator* animator, const ThenCall& then) {
    if (!animator) return nullptr;
    if (then.guard) {
        auto* guard = new GuardedCall(animator, then.guard, then.callback);
        animator->SetMember(&GuardedCall::Fire, guard);
    } else {
        animator->Assign(then.callback);
    }
    return animator;
}

Animator* PlayAnimationThen(TransformNode* node, int32_t id, float duration, const ThenCall& then) {
    if (!node || !node->PrepareAnimation(id, duration)) return nullptr;
    AnimationManager* animations = AnimationManager::Instance();
    Animator* animator = SetAnimatorThen(animations->CreateAnimator(node), then);
    animator->AddAnimation(animations->GetAnimation(id));
    return animator;
}

Animator* PlayAnimationByNameThen(TransformNode* node, const char* name, float duration, const ThenCall& then) {
    return PlayAnimationThen(node, AnimationManager::Instance()->FindAnimationId(name), duration, then);
}
