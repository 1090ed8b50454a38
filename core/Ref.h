// Weak references: a ref<T> empties itself when its target dies.
// A target (ref_object) heads an intrusive list of the references pointing at
// it and empties them all in its destructor; no allocation is involved.
#pragma once

#include "core/Log.h"
#include "core/Misses.h"

class ref_object {
public:
    ref_object() = default;
    // Attaches this object to target's list (when target is not null).
    explicit ref_object(ref_object* target) {
        if (target) target->AttachRef(this);
    }
    // Copying a target never copies its list of references.
    ref_object(const ref_object&) {}
    ref_object& operator=(const ref_object&) { return *this; }
    virtual ~ref_object();

    // Inserts a reference at the front of this object's list; null is ignored.
    void AttachRef(ref_object* reference);
    // Removes this node from the list it is in.
    void Unlink();

    bool HasRefs() const { return next_ != nullptr; }

protected:
    // Called on a reference whose target is dying: it unlinks and empties itself.
    virtual void OnTargetDestroyed() { Unlink(); }

private:
    ref_object* next_ = nullptr;
    ref_object* prev_ = nullptr;
};

template <class T>
class ref : public ref_object {
public:
    ref() = default;
    ref(T* target) { Set(target); }                 // NOLINT: implicit by design
    ref(const ref& other) : ref_object() { Set(other.target_); }
    ref& operator=(const ref& other) {
        if (this != &other) Set(other.target_);
        return *this;
    }
    ref& operator=(T* target) {
        Set(target);
        return *this;
    }
    ~ref() override {
        Unlink();
        target_ = nullptr;
    }

    void Reset() {
        Unlink();
        target_ = nullptr;
    }
    void Set(T* target) {
        Reset();
        target_ = target;
        if (target) static_cast<ref_object*>(target)->AttachRef(this);
    }

    T* Get() const { return target_; }
    // The target; an empty reference logs "Null ptr from ref" and gives null.
    T* GetChecked() const {
        if (!target_) {
            LogPrintf("Null ptr from ref");
            misses::Note("ref", "Null ptr from ref");
        }
        return target_;
    }
    T* operator->() const { return GetChecked(); }
    bool IsValid() const { return target_ != nullptr; }
    bool Is(const T* p) const { return target_ == p; }

    // Deletes the target through its virtual destructor, which empties this
    // reference and every other one.
    void DeleteTarget() {
        if (target_) delete target_;
    }

protected:
    void OnTargetDestroyed() override { Reset(); }

private:
    T* target_ = nullptr;
};
