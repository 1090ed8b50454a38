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

// A function run at the end of one Animator, living as long as it.
class FunctionCall : public ref<Animator> {
public:
    FunctionCall(Animator* animator, std::function<void(TransformNode*)> then)
        : ref<Animator>(animator), then_(std::move(then)) {}

    void Fire(TransformNode* node) {
        // The call may end the Animator, and with it this object.
        const std::function<void(TransformNode*)> then = then_;
        if (then) then(node);
    }

protected:
    void OnTargetDestroyed() override {
        Reset();
        delete this;
    }

private:
    std::function<void(TransformNode*)> then_;
};

}  // namespace

void WhenAnimatorEnds(Animator* animator, std::function<void(TransformNode*)> then) {
    if (!animator) return;
    auto* call = new FunctionCall(animator, std::move(then));
    animator->SetMember(&FunctionCall::Fire, call);
}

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
