// Plays a named animation on a node and calls a function when it ends: the
// levels, the inventory, the diary and the game manager time their steps
// with it. A user that is a ref_object (every level) is held weakly: when it
// dies before the end, the animation still ends but nothing is called.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

#include "core/Ref.h"
#include "core/Update.h"

class Animator;
class TransformNode;

// What runs when the animation ends: a function of the finished node.
struct ThenCall {
    Callback callback;
    ref_object* guard = nullptr;  // the user, when it is a ref_object
};

template <class T>
ThenCall MakeThenCall(void (T::*function)(TransformNode*), T* user) {
    ThenCall then;
    then.callback.SetMember(function, user);
    if constexpr (std::is_base_of_v<ref_object, T>) then.guard = user;
    return then;
}

inline ThenCall MakeThenCall(void (*function)(TransformNode*)) {
    ThenCall then;
    if (function) then.callback.SetFunction(function);
    return then;
}

// Gives an Animator made by the caller (a flight's, say) the completion,
// guarded as below; returns the animator.
Animator* SetAnimatorThen(Animator* animator, const ThenCall& then);

template <class T>
Animator* SetAnimatorThen(Animator* animator, void (T::*function)(TransformNode*), T* user) {
    return SetAnimatorThen(animator, MakeThenCall(function, user));
}

// The node's animation id (-1, the shared empty animation, for an unknown
// name) over duration seconds (0 or less: its own length) in a new Animator
// of the node (the old one goes without its callback); null, and nothing is
// called, when the node cannot be prepared.
Animator* PlayAnimationThen(TransformNode* node, int32_t id, float duration, const ThenCall& then);
Animator* PlayAnimationByNameThen(TransformNode* node, const char* name, float duration, const ThenCall& then);

template <class T>
Animator* PlayAnimationThen(TransformNode* node, int32_t id, float duration, void (T::*function)(TransformNode*),
                            T* user) {
    return PlayAnimationThen(node, id, duration, MakeThenCall(function, user));
}

template <class T>
Animator* PlayAnimationByNameThen(TransformNode* node, const char* name, float duration,
                                  void (T::*function)(TransformNode*), T* user) {
    return PlayAnimationByNameThen(node, name, duration, MakeThenCall(function, user));
}

inline Animator* PlayAnimationByNameThen(TransformNode* node, const char* name, float duration,
                                         void (*function)(TransformNode*)) {
    return PlayAnimationByNameThen(node, name, duration, MakeThenCall(function));
}

// The animator's completion runs then(node) once, while the animator lives;
// an animator that dies first (its node released, a newer animation) takes
// the call with it. A null animator calls nothing. The caller's function
// holds weak references (ref<>) to what it touches and skips what died.
void WhenAnimatorEnds(Animator* animator, std::function<void(TransformNode*)> then);
