#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/Loader.h"
#include "core/Loading.h"
#include "core/Singleton.h"
#include "tests/common/SingletonScope.h"
#include "tests/common/TempDir.h"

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

namespace {
// A singleton whose destructor makes another one.
struct Late : Singleton<Late> {
    ~Late() { g_events.push_back("~Late"); }
};
struct Dying : Singleton<Dying> {
    ~Dying() {
        g_events.push_back("~Dying");
        Late::Instance();
    }
};
}  // namespace

// The dying entry leaves the list before its destructor runs: the singleton
// that destructor makes is listed in its place and dies in the same run,
// instead of being popped unrun and left behind.
TEST(Singleton, ASingletonMadeByADyingOneDiesInTheSameRun) {
    g_events.clear();
    SingletonDestroyList* list = SingletonDestroyList::Global();
    const size_t before = list->Size();
    Dying::Instance();
    list->RunBackTo(before);
    EXPECT_EQ(g_events, (std::vector<std::string>{"~Dying", "~Late"}));
    EXPECT_FALSE(Dying::Exists());
    EXPECT_FALSE(Late::Exists());
    EXPECT_EQ(list->Size(), before);
}

namespace {
// Counts its constructions; each construction waits a while for a second
// one to begin, as a slow constructor on a loading thread would let happen.
struct Slow : Singleton<Slow> {
    Slow() {
        std::unique_lock<std::mutex> hold(s_mutex);
        ++s_started;
        s_changed.notify_all();
        s_changed.wait_for(hold, std::chrono::milliseconds(200), [] { return s_started > 1; });
        ++s_made;
    }
    static inline std::mutex s_mutex;
    static inline std::condition_variable s_changed;
    static inline int s_started = 0;
    static inline int s_made = 0;
};

// An element whose loader asks for the slow singleton.
std::mutex g_seenMutex;
std::vector<Slow*> g_seen;
struct AskSlowLoad : ILoadable {
    void Begin(ILoadable*, IElementLoad*) override {
        Slow* slow = Slow::Instance();
        std::lock_guard<std::mutex> hold(g_seenMutex);
        g_seen.push_back(slow);
    }
};

class SingletonThreads : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLoadingState();
        SetDataLoader(&loader_);
        NodeRegistrator::Register("AskSlow", &LoaderRegistration<AskSlowLoad>::Make);
    }
    void TearDown() override {
        Singleton<NodeRegistrator>::Instance()->Unregister("AskSlow");
        SetDataLoader(nullptr);
        ResetLoadingState();
    }
    DataLoader loader_;
    testutil::TempDir dir_;
    testutil::SingletonScope singletons_;
};
}  // namespace

// Two loading threads that are the first to ask for a singleton get one
// object, made once, and neither sees it before its constructor has ended.
TEST_F(SingletonThreads, LoadingThreadsThatAskFirstShareOneObject) {
    const std::string a = dir_.Write("a.xml", "<AskSlow/>");
    const std::string b = dir_.Write("b.xml", "<AskSlow/>");
    loader_.AddLoadingFile(a.c_str(), 1);
    loader_.AddLoadingFile(b.c_str(), 1);
    ASSERT_FALSE(Slow::Exists());
    EXPECT_TRUE(loader_.LoadDocument(a.c_str(), nullptr, false));
    EXPECT_TRUE(loader_.LoadDocument(b.c_str(), nullptr, false));
    WaitForLoadingThreads();
    EXPECT_EQ(Slow::s_made, 1);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0], g_seen[1]);
    EXPECT_EQ(g_seen[0], Slow::Instance());
}
