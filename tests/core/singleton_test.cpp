#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Singleton.h"

namespace {
std::vector<std::string> g_events;

struct A : Singleton<A> { ~A() { g_events.push_back("~A"); } };
struct B : Singleton<B> { ~B() { g_events.push_back("~B"); } };
struct C : Singleton<C> { ~C() { g_events.push_back("~C"); } };

// A singleton whose constructor creates another one is registered after it,
// so it dies before it.
struct Inner : Singleton<Inner> { ~Inner() { g_events.push_back("~Inner"); } };
struct Outer : Singleton<Outer> {
    Outer() { Inner::Instance(); }
    ~Outer() { g_events.push_back(std::string("~Outer inner alive=") + (Inner::Exists() ? "1" : "0")); }
};
}  // namespace

TEST(Singleton, TeardownRunsInReverseOrderOfCreationAndOnlyOnce) {
    g_events.clear();
    EXPECT_FALSE(A::Exists());
    EXPECT_FALSE(A::Exists());  // asking never creates
    A* a = A::Instance();
    EXPECT_EQ(A::Instance(), a);
    B::Instance();
    C::Instance();
    Outer::Instance();
    EXPECT_TRUE(Inner::Exists());

    SingletonDestroyList::Global()->RunAll();
    EXPECT_EQ(g_events, (std::vector<std::string>{"~Outer inner alive=1", "~Inner", "~C", "~B", "~A"}));
    EXPECT_FALSE(A::Exists());
    EXPECT_TRUE(SingletonDestroyList::Global()->IsEmpty());

    SingletonDestroyList::Global()->RunAll();  // a second run does nothing
    EXPECT_EQ(g_events.size(), 5u);
}
