// Per-frame updates, completion callbacks and delayed calls.
#pragma once

#include <vector>

#include "core/Delegate.h"

class IUpdateCore {
public:
    virtual ~IUpdateCore() = default;
    virtual bool Update(float dt) = 0;
};

// An object updated every frame while it lives: constructing one registers it
// with the application's update list, destroying one takes it out; returning
// false from Update ends its life (the list deletes it).
class IUpdate : public IUpdateCore {
public:
    IUpdate() { Register(); }
    explicit IUpdate(bool registerNow) {
        if (registerNow) Register();
    }
    ~IUpdate() override { Unregister(); }
    IUpdate(const IUpdate&) = delete;
    IUpdate& operator=(const IUpdate&) = delete;

    bool Update(float dt) override = 0;
    virtual void PreUpdate(float dt) { (void)dt; }

    void Register();
    void Unregister();
};

// The application's list of updated objects, in registration order. Entries
// of objects that unregister become null and are erased by the next main pass,
// so the list never changes shape under a pass; objects appended during a pass
// are reached in that same pass.
class UpdateList {
public:
    void Add(IUpdate* object);        // unless already listed
    void Remove(IUpdate* object);     // nulls its entry
    void PreUpdatePass(float dt);
    // Erases null entries; an object whose Update answers false is removed and
    // deleted, unless it unregistered itself during the call (then only removed).
    void UpdatePass(float dt);

    size_t Size() const { return entries_.size(); }
    bool Contains(const IUpdate* object) const;

    // The list IUpdate objects register with (published by the application).
    static UpdateList* Current();
    static void SetCurrent(UpdateList* list);

private:
    std::vector<IUpdate*> entries_;
};

// A receiver and a function, invoked with one argument when an animation, a
// frame animation, a move, a music track or a delayed call completes.
class Callback {
public:
    Callback() = default;

    template <class A>
    void SetFunction(void (*fn)(A)) {
        delegate_.SetFunction(fn);
    }
    template <class R, class A>
    void SetMember(void (R::*method)(A), R* receiver) {
        delegate_.SetMember(method, receiver);
    }
    void Assign(const Callback& other) { delegate_ = other.delegate_; }
    void Clear() { delegate_.Clear(); }

    // Calls the function (as a member of the receiver when one is set);
    // false when no function is set.
    template <class A>
    bool Invoke(const A& argument) const {
        return delegate_.Invoke(argument);
    }
    bool IsSet() const { return delegate_.IsSet(); }
    void* Receiver() const { return delegate_.Receiver(); }

    const Delegate& GetDelegate() const { return delegate_; }

private:
    Delegate delegate_;
};

// A callback with a countdown: fires in the first tick that takes the delay below 0.
class DelayedCall : public Callback {
public:
    DelayedCall() = default;
    DelayedCall(float delay, DelegateArg argument) : delay_(delay), argument_(argument) {}

    // delay -= dt; when it is now below 0 the call is made: true (due and done).
    bool Tick(float dt);

    float Delay() const { return delay_; }
    void SetDelay(float delay) { delay_ = delay; }
    template <class A>
    void SetArgument(const A& argument) {
        argument_ = delegate_detail::ArgCast<std::decay_t<A>>::To(argument);
    }

private:
    float delay_ = 0.0f;
    DelegateArg argument_;
};
