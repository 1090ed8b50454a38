// A bound call: a receiver and a member or free function taking one argument,
// stored without heap. Signals and completion callbacks are built on it.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/Ref.h"

// What a raise or an invocation hands to the bound function: a pointer-sized
// value, or (for the weak-reference raise) the raiser's own reference.
struct DelegateArg {
    uintptr_t value = 0;
    const ref_object* ref = nullptr;
    const void* refType = nullptr;
};

namespace delegate_detail {

template <class T>
const void* TypeTag() {
    static const char tag = 0;
    return &tag;
}

template <class A, class Enable = void>
struct ArgCast;

template <class P>
struct ArgCast<P*> {
    static P* From(const DelegateArg& a) { return reinterpret_cast<P*>(a.value); }
    static DelegateArg To(P* p) {
        DelegateArg a;
        a.value = reinterpret_cast<uintptr_t>(p);
        return a;
    }
};

template <>
struct ArgCast<std::nullptr_t> {
    static std::nullptr_t From(const DelegateArg&) { return nullptr; }
    static DelegateArg To(std::nullptr_t) { return DelegateArg{}; }
};

template <class I>
struct ArgCast<I, std::enable_if_t<std::is_integral_v<I> || std::is_enum_v<I>>> {
    static I From(const DelegateArg& a) {
        if constexpr (std::is_same_v<I, bool>) return a.value != 0;
        else return static_cast<I>(static_cast<intptr_t>(a.value));
    }
    static DelegateArg To(I v) {
        DelegateArg a;
        a.value = static_cast<uintptr_t>(static_cast<intptr_t>(v));
        return a;
    }
};

// Each receiver of a weak reference gets its own copy of the raiser's
// reference, alive for the call: empty when the target died before.
template <class T>
struct ArgCast<ref<T>> {
    static ref<T> From(const DelegateArg& a) {
        if (a.ref && a.refType == TypeTag<T>()) return ref<T>(*static_cast<const ref<T>*>(a.ref));
        return ref<T>(reinterpret_cast<T*>(a.value));
    }
    static DelegateArg To(const ref<T>& r) {
        DelegateArg a;
        a.value = reinterpret_cast<uintptr_t>(r.Get());
        a.ref = &r;
        a.refType = TypeTag<T>();
        return a;
    }
};

}  // namespace delegate_detail

class Delegate {
public:
    using Invoker = void (*)(const Delegate&, const DelegateArg&);

    // A member function of a receiver.
    template <class R, class A>
    void SetMember(void (R::*method)(A), R* receiver) {
        using M = void (R::*)(A);
        static_assert(sizeof(M) <= sizeof(storage_), "member pointer too large");
        std::memset(storage_, 0, sizeof storage_);
        new (storage_) M(method);
        receiver_ = static_cast<void*>(receiver);
        invoker_ = &InvokeMember<R, A>;
    }
    // A free function of the argument.
    template <class A>
    void SetFunction(void (*fn)(A)) {
        std::memset(storage_, 0, sizeof storage_);
        std::memcpy(storage_, &fn, sizeof fn);
        receiver_ = nullptr;
        invoker_ = &InvokeFree<A>;
    }
    // A free function of the receiver and the argument.
    template <class R, class A>
    void SetStatic(void (*fn)(R*, A), R* receiver) {
        std::memset(storage_, 0, sizeof storage_);
        std::memcpy(storage_, &fn, sizeof fn);
        receiver_ = static_cast<void*>(receiver);
        invoker_ = &InvokeStatic<R, A>;
    }
    void Clear() {
        receiver_ = nullptr;
        invoker_ = nullptr;
        std::memset(storage_, 0, sizeof storage_);
    }

    bool IsSet() const { return invoker_ != nullptr; }
    void* Receiver() const { return receiver_; }

    // Calls the bound function; false when none is set.
    bool Call(const DelegateArg& arg) const {
        if (!invoker_) return false;
        invoker_(*this, arg);
        return true;
    }
    template <class A>
    bool Invoke(const A& arg) const {
        return Call(delegate_detail::ArgCast<std::decay_t<A>>::To(arg));
    }

    bool operator==(const Delegate& o) const {
        return receiver_ == o.receiver_ && invoker_ == o.invoker_ &&
               std::memcmp(storage_, o.storage_, sizeof storage_) == 0;
    }
    bool operator!=(const Delegate& o) const { return !(*this == o); }

private:
    // GCC 12 reports the receiver as maybe-uninitialized when a call through a
    // member pointer is inlined into the receiver's own scope (a false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    template <class R, class A>
    static void InvokeMember(const Delegate& d, const DelegateArg& arg) {
        using M = void (R::*)(A);
        const M method = *std::launder(reinterpret_cast<const M*>(d.storage_));
        (static_cast<R*>(d.receiver_)->*method)(delegate_detail::ArgCast<std::decay_t<A>>::From(arg));
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    template <class A>
    static void InvokeFree(const Delegate& d, const DelegateArg& arg) {
        void (*fn)(A);
        std::memcpy(&fn, d.storage_, sizeof fn);
        fn(delegate_detail::ArgCast<std::decay_t<A>>::From(arg));
    }
    template <class R, class A>
    static void InvokeStatic(const Delegate& d, const DelegateArg& arg) {
        void (*fn)(R*, A);
        std::memcpy(&fn, d.storage_, sizeof fn);
        fn(static_cast<R*>(d.receiver_), delegate_detail::ArgCast<std::decay_t<A>>::From(arg));
    }

    void* receiver_ = nullptr;
    alignas(void*) unsigned char storage_[2 * sizeof(void*)] = {};
    Invoker invoker_ = nullptr;
};
