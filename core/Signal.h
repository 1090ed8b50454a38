// Numbered broadcast signals. A listener owns a Signal node, connects it to an
// id with a callback and disconnects it (at the latest in its destructor).
// A raise calls every connection, newest first.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Delegate.h"
#include "core/Singleton.h"

enum SignalId : int32_t {
    SIGNAL_PANEL_CREATED = 0,
    SIGNAL_PANEL_DESTROYED = 1,
    SIGNAL_BUTTON_CLICKED = 2,
    SIGNAL_BUTTON_HOVER_ENTER = 3,
    SIGNAL_BUTTON_HOVER_LEAVE = 4,
    SIGNAL_SLIDER_VALUE_SET = 5,
    SIGNAL_SLIDER_MOVED = 6,
    SIGNAL_ANIMATION_COMPLETE = 7,
    SIGNAL_PROGRESS_CHANGED = 8,
    SIGNAL_ANIMATION_EVENT = 9,
    SIGNAL_GLOBAL_PAUSE = 10,
    SIGNAL_APP_ACTIVATE = 11,
    SIGNAL_SCREEN_DIM = 12,
    SIGNAL_TUTORIAL_EVENT = 13,
    SIGNAL_TUTORIAL_STATE = 14,
    SIGNAL_PARTICLES_FINISHED = 15,
    SIGNAL_ONLINE_SCORES = 16,
    SIGNAL_NODE_VISIBILITY = 17,
    SIGNAL_ENGINE_COUNT = 18,
};

class Signal {
public:
    Signal() = default;
    // A head disconnects every connection of its list; a connection disconnects itself.
    ~Signal();
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // Connects this node after head (moving it to the front when it was connected).
    template <class R, class A>
    void Connect(Signal* head, void (R::*method)(A), R* receiver) {
        Delegate d;
        d.SetMember(method, receiver);
        ConnectDelegate(head, d);
    }
    template <class R, class A>
    void Connect(Signal* head, void (*fn)(R*, A), R* receiver) {
        Delegate d;
        d.SetStatic(fn, receiver);
        ConnectDelegate(head, d);
    }
    template <class A>
    void Connect(Signal* head, void (*fn)(A)) {
        Delegate d;
        d.SetFunction(fn);
        ConnectDelegate(head, d);
    }
    void ConnectDelegate(Signal* head, const Delegate& callback);

    // Links node right after this head.
    void LinkFirst(Signal* node);
    // Unlinks this node (its neighbours are joined); harmless when unlinked.
    void Disconnect();

    bool IsLinked() const { return prev_ != nullptr; }
    void* Object() const { return callback_.Receiver(); }
    const Delegate& Callback() const { return callback_; }
    Signal* Next() const { return next_; }

    // Raises on a head.
    void Emit(const void* pointer);
    void Emit(int32_t value);
    void EmitBool(bool value);
    // Each connection receives its own copy of a weak reference to target,
    // destroyed after its call; a listener can tell whether an earlier one
    // destroyed the target.
    template <class T>
    void EmitRef(T* target) {
        ref<T> master(target);
        Walk([&master](Signal& node) { node.callback_.Call(delegate_detail::ArgCast<ref<T>>::To(master)); });
    }
    void Raise(const DelegateArg& arg);

private:
    // Every raise in progress keeps its cursor (the next node to call) in a
    // per-thread list; Disconnect moves a cursor off the node it unlinks, so a
    // callback may disconnect itself or any other connection, or destroy the
    // object holding its connection, without ending or corrupting the walk.
    struct Cursor {
        Signal* next;
        Cursor* outer;
    };
    static Cursor*& ActiveCursors();

    template <class F>
    void Walk(F&& call) {
        Cursor cursor{next_, ActiveCursors()};
        ActiveCursors() = &cursor;
        while (cursor.next) {
            Signal* node = cursor.next;
            cursor.next = node->next_;
            call(*node);
        }
        ActiveCursors() = cursor.outer;
    }

    Signal* prev_ = nullptr;
    Signal* next_ = nullptr;
    Delegate callback_;
};

class SignalManager : public Singleton<SignalManager> {
public:
    SignalManager();
    virtual ~SignalManager();

    // The head for id, or null outside 0 .. count - 1.
    Signal* GetSignal(int32_t id);
    int32_t Count() const { return count_; }
    // Grows the table by n ids. The whole table is replaced, which drops every
    // existing connection (each keeps its receiver and callback): it must run
    // before anything connects.
    bool AddSignals(int32_t n);

private:
    std::unique_ptr<Signal[]> table_;
    int32_t count_ = 0;
};

// Shorthand for SignalManager::Instance()->GetSignal(id).
Signal* GetSignal(int32_t id);
