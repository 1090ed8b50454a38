#include "core/Singleton.h"

namespace {
SingletonDestroyList* g_destroyList = nullptr;

// Creates the list before main unless a singleton made by a static initialiser
// already did, and deletes it (running what is left) at process exit.
struct GlobalListOwner {
    GlobalListOwner() { SingletonDestroyList::CreateGlobal(); }
    ~GlobalListOwner() { SingletonDestroyList::DeleteGlobal(); }
};
}  // namespace

SingletonDestroyList::~SingletonDestroyList() { RunAll(); }

void SingletonDestroyList::Push(DestroyFunction fn) {
    platform::CsLock hold(lock_);
    functions_.push_back(fn);
}

bool SingletonDestroyList::IsEmpty() const {
    platform::CsLock hold(lock_);
    return functions_.empty();
}

size_t SingletonDestroyList::Size() const {
    platform::CsLock hold(lock_);
    return functions_.size();
}

void SingletonDestroyList::RunAll() { RunBackTo(0); }

DestroyFunction SingletonDestroyList::PopAbove(size_t count) {
    platform::CsLock hold(lock_);
    if (functions_.size() <= count) return nullptr;
    DestroyFunction fn = functions_.back();
    functions_.pop_back();
    return fn;
}

void SingletonDestroyList::RunBackTo(size_t count) {
    // Off the list before it runs: whatever the destructor makes is pushed
    // above the dying entry's place and runs next, instead of being popped
    // unrun in its stead.
    while (DestroyFunction fn = PopAbove(count)) fn();
}

SingletonDestroyList* SingletonDestroyList::Global() {
    if (!g_destroyList) g_destroyList = new SingletonDestroyList();
    return g_destroyList;
}

void SingletonDestroyList::CreateGlobal() {
    if (!g_destroyList) g_destroyList = new SingletonDestroyList();
}

void SingletonDestroyList::DeleteGlobal() {
    SingletonDestroyList* list = g_destroyList;
    g_destroyList = nullptr;
    delete list;
}

static GlobalListOwner s_globalListOwner;
