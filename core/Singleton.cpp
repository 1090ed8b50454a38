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

void SingletonDestroyList::Push(DestroyFunction fn) { functions_.push_back(fn); }

void SingletonDestroyList::RunAll() { RunBackTo(0); }

void SingletonDestroyList::RunBackTo(size_t count) {
    while (functions_.size() > count) {
        DestroyFunction fn = functions_.back();
        fn();
        functions_.pop_back();
    }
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
