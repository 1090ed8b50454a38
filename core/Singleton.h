// Process-wide singletons and the teardown list that destroys them in reverse
// order of creation at exit.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/sys/Thread.h"

using DestroyFunction = void (*)();

// Safe on any thread: creation pushes under the list's own lock, the
// functions run outside it.
class SingletonDestroyList {
public:
    ~SingletonDestroyList();
    void Push(DestroyFunction fn);
    // Takes the last function off the list and calls it, until the list is
    // empty. A singleton made by a dying one's destructor joins the list and
    // dies in the same run.
    void RunAll();
    bool IsEmpty() const;
    size_t Size() const;
    // Runs the list from the back until only its first count entries are
    // left: the singletons made since the list had that size die (tests).
    void RunBackTo(size_t count);

    // The global list; Global() creates it when no static initialiser has yet.
    static SingletonDestroyList* Global();
    static void CreateGlobal();
    static void DeleteGlobal();

private:
    // Takes the last function off while more than count are listed; null when not.
    DestroyFunction PopAbove(size_t count);

    mutable platform::CriticalSection lock_{platform::kRankSingletons, "singleton list"};
    std::vector<DestroyFunction> functions_;
};

// Default creation: new T. A class with a factory specialises SingletonFactory.
template <class T>
struct SingletonFactory {
    static T* Make() { return new T(); }
};

// Instance creates the object on first use, on whatever thread asks first
// (loading threads may): each class has a creation lock, so two first uses
// make one object, and no caller sees it before its constructor has
// finished. The lock is not ranked: a singleton may be first asked for while
// any lock is held, and its constructor may take any. Destroy belongs to the
// teardown, when no other thread uses the singleton.
template <class T>
class Singleton {
public:
    static T* Instance() {
        if (T* made = s_instance.load(std::memory_order_acquire)) return made;
        platform::CsLock hold(CreationLock());
        if (!s_instance.load(std::memory_order_relaxed)) Create();
        return s_instance.load(std::memory_order_relaxed);
    }
    static void Create() {
        platform::CsLock hold(CreationLock());
        SingletonDestroyList* list = SingletonDestroyList::Global();
        T* made = SingletonFactory<T>::Make();
        s_instance.store(made, std::memory_order_release);
        list->Push(&Singleton<T>::Destroy);
    }
    static void Destroy() {
        if (T* dying = s_instance.load(std::memory_order_acquire)) {
            delete dying;
            s_instance.store(nullptr, std::memory_order_release);
        }
    }
    static bool Exists() { return s_instance.load(std::memory_order_acquire) != nullptr; }

protected:
    Singleton() = default;

private:
    static platform::CriticalSection& CreationLock() {
        static platform::CriticalSection lock(platform::kRankNone, "singleton creation");
        return lock;
    }

    static inline std::atomic<T*> s_instance{nullptr};
};
