/*
 * Keeps each signal as a doubly linked list whose head and connections are the same type; only a
 * connection has a prev link. Raising walks the list from the head, and disconnecting repairs both
 * the list and the walks in progress.
 */
#include "core/Signal.h"

#include <new>

Signal::Cursor*& Signal::ActiveCursors() {
    thread_local Cursor* cursors = nullptr;
    return cursors;
}

Signal::~Signal() {
    if (prev_) {
        Disconnect();
        return;
    }
    while (next_) next_->Disconnect();
}

void Signal::ConnectDelegate(Signal* head, const Delegate& callback) {
    if (IsLinked()) Disconnect();
    callback_ = callback;
    if (head) head->LinkFirst(this);
}

// A node linked during a raise lands in front of that walk's cursor, so that raise does not reach
// it.
void Signal::LinkFirst(Signal* node) {
    node->next_ = next_;
    node->prev_ = this;
    if (next_) next_->prev_ = node;
    next_ = node;
}

void Signal::Disconnect() {
    // Must run before next_ is cleared: with A, B, C linked, if A's callback disconnects B, the
    // cursor moves from B to C.
    for (Cursor* c = ActiveCursors(); c; c = c->outer)
        if (c->next == this) c->next = next_;
    if (prev_) prev_->next_ = next_;
    if (next_) next_->prev_ = prev_;
    prev_ = nullptr;
    next_ = nullptr;
}

void Signal::Raise(const DelegateArg& arg) {
    Walk([&arg](Signal& node) { node.callback_.Call(arg); });
}

void Signal::Emit(const void* pointer) {
    Raise(delegate_detail::ArgCast<const void*>::To(pointer));
}

void Signal::Emit(int32_t value) { Raise(delegate_detail::ArgCast<int32_t>::To(value)); }

void Signal::EmitBool(bool value) { Raise(delegate_detail::ArgCast<bool>::To(value)); }

SignalManager::SignalManager() : table_(new Signal[SIGNAL_ENGINE_COUNT]), count_(SIGNAL_ENGINE_COUNT) {}

SignalManager::~SignalManager() = default;

Signal* SignalManager::GetSignal(int32_t id) {
    if (id < 0 || id >= count_) return nullptr;
    return &table_[id];
}

bool SignalManager::AddSignals(int32_t n) {
    count_ += n;
    table_.reset();  // each head's destructor disconnects its connections
    table_.reset(new (std::nothrow) Signal[count_ > 0 ? count_ : 0]);
    return table_ != nullptr;
}

Signal* GetSignal(int32_t id) { return SignalManager::Instance()->GetSignal(id); }
