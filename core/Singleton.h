// Process-wide singletons and the teardown list that destroys them in reverse
// order of creation at exit.
#pragma once

#include <cstddef>
#include <vector>

using DestroyFunction = void (*)();

class SingletonDestroyList {
public:
    ~SingletonDestroyList();
    void Push(DestroyFunction fn);
    // Calls the last function and removes it, until the list is empty.
    void RunAll();
    bool IsEmpty() const { return functions_.empty(); }
    size_t Size() const { return functions_.size(); }
    // Runs the list from the back until only its first count entries are
    // left: the singletons made since the list had that size die (tests).
    void RunBackTo(size_t count);

    // The global list; Global() creates it when no static initialiser has yet.
    static SingletonDestroyList* Global();
    static void CreateGlobal();
    static void DeleteGlobal();

private:
    std::vector<DestroyFunction> functions_;
};

// Default creation: new T. A class with a factory specialises SingletonFactory.
template <class T>
struct SingletonFactory {
    static T* Make() { return new T(); }
};

template <class T>
class Singleton {
public:
    static T* Instance() {
        if (!s_instance) Create();
        return s_instance;
    }
    static void Create() {
        SingletonDestroyList* list = SingletonDestroyList::Global();
        T* made = SingletonFactory<T>::Make();
        s_instance = made;
        list->Push(&Singleton<T>::Destroy);
    }
    static void Destroy() {
        if (s_instance) {
            T* dying = s_instance;
            delete dying;
            s_instance = nullptr;
        }
    }
    static bool Exists() { return s_instance != nullptr; }

protected:
    Singleton() = default;

private:
    static inline T* s_instance = nullptr;
};
