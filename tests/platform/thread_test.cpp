#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/Clock.h"
#include "platform/sys/Diag.h"
#include "platform/sys/Thread.h"
#include "platform/testing/ForkedChild.h"

namespace {

using platform::CriticalSection;
using platform::CsLock;
using platform::StopToken;
using platform::Thread;

// A generous bound for waits that only fail when something hangs.
constexpr uint32_t kHangMs = 60000;

bool TryEnterFromOtherThread(CriticalSection& cs) {
    bool entered = false;
    std::thread([&] {
        entered = cs.TryEnter();
        if (entered) cs.Leave();
    }).join();
    return entered;
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
    CriticalSection cs(platform::kRankApplication, "application");
    cs.Enter();
    {
        CsLock again(cs);
        EXPECT_TRUE(cs.TryEnter());
        cs.Leave();
        EXPECT_FALSE(TryEnterFromOtherThread(cs));
    }
    EXPECT_FALSE(TryEnterFromOtherThread(cs));  // still entered once
    cs.Leave();
    EXPECT_TRUE(TryEnterFromOtherThread(cs));
}

TEST(CriticalSection, RankedLocksTakenInOrderPass) {
    CriticalSection app(platform::kRankApplication, "application");
    CriticalSection music(platform::kRankMusic, "music");
    CriticalSection file(platform::kRankFile, "file");
    {
        CsLock a(app);
        CsLock f(file);
        CsLock again(app);  // re-entering a held lock is fine whatever is held above it
    }
    {
        CsLock f(file);  // file alone, then released before the outer lock
    }
    {
        CsLock m(music);
        CsLock f(file);
    }
    // Leaving out of order keeps the bookkeeping right.
    app.Enter();
    file.Enter();
    app.Leave();
    file.Leave();
    CsLock m(music);
}

class CriticalSectionDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef NDEBUG
        GTEST_SKIP() << "lock ranks are checked in debug builds";
#endif
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    CriticalSection app_{platform::kRankApplication, "application"};
    CriticalSection sound_{platform::kRankSound, "sound"};
    CriticalSection file_{platform::kRankFile, "file"};
};

TEST_F(CriticalSectionDeathTest, FileThenApplicationAborts) {
    EXPECT_DEATH(
        {
            CsLock f(file_);
            CsLock a(app_);
        },
        "taking \"application\".*holding \"file\"");
}

TEST_F(CriticalSectionDeathTest, TwoOuterLocksTogetherAbort) {
    EXPECT_DEATH(
        {
            CsLock a(app_);
            CsLock s(sound_);
        },
        "taking \"sound\".*holding \"application\"");
}

TEST(Thread, SleepForWakesAtOnceOnStop) {
    std::atomic<bool> sleeping{false};
    auto thread = Thread::Start(
        [&](const StopToken& stop) -> uint32_t {
            sleeping = true;
            // An hour: only the stop request can end this in time.
            return stop.SleepFor(3600000) ? 1 : 7;
        },
        "sleeper");
    while (!sleeping) std::this_thread::yield();
    EXPECT_TRUE(thread->Terminate(kHangMs));
    EXPECT_FALSE(thread->Running());
    EXPECT_EQ(thread->ExitCode(), 7u);
}

// A worker that takes a turn every 20 ms of the fake clock, started and
// asleep on it when this returns.
std::unique_ptr<Thread> StartTurnTaker(platform::ScopedFakeClock& clock, std::atomic<int>& turns, const char* name) {
    std::promise<std::thread::id> id;
    std::future<std::thread::id> started = id.get_future();
    auto thread = Thread::Start(
        [&turns, &id](const StopToken& stop) -> uint32_t {
            id.set_value(std::this_thread::get_id());
            while (stop.SleepFor(20)) ++turns;
            return 0;
        },
        name);
    EXPECT_TRUE(clock->WaitUntilAsleep(started.get()));
    return thread;
}

TEST(Thread, LoopOnAFakeClockSleepsVirtuallyAndTerminates) {
    platform::ScopedFakeClock clock;
    std::atomic<int> turns{0};
    auto thread = StartTurnTaker(clock, turns, "music");
    ASSERT_FALSE(HasFailure());
    // A worker's sleeps wait for the clock: one turn per 20 ms of it.
    clock->Advance(60 * 1000000);
    EXPECT_EQ(turns, 3);
    EXPECT_TRUE(thread->Terminate(kHangMs));
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(clock->Now(), 60 * 1000000);
    EXPECT_EQ(clock->SleptMs(), 80u);  // the fourth sleep was cut short by the stop
}

// A child forked while a worker sleeps on the clock has no such worker: once
// the child ends the clock's sleeps, its advances wait for no turn of it
// (else each would wait a long real time, the turn's limit, for a thread
// that is not there). The parent's worker keeps its turns.
TEST(Thread, AForkedChildsAdvancesWaitForNoMissingWorkerOnceItsSleepsEnd) {
    platform::ScopedFakeClock clock;
    std::atomic<int> turns{0};
    auto thread = StartTurnTaker(clock, turns, "audio");
    ASSERT_FALSE(HasFailure());
    {
        platform::testing::ForkedChild child([&](platform::testing::ForkedChild&) {
            clock->EndSleeps();
            clock->Advance(60 * 1000000);
            return turns == 0 && clock->Now() == 60 * 1000000 ? 0 : 1;
        });
        ASSERT_TRUE(child.Started());
        // Only a hang reaches the guard, which is shorter than a turn's limit.
        EXPECT_EQ(child.Wait(static_cast<int>(kHangMs / 2)), 0);
    }
    clock->Advance(20 * 1000000);
    EXPECT_EQ(turns, 1);
    EXPECT_TRUE(thread->Terminate(kHangMs));
}

TEST(Thread, StopTokenReportsTheRequest) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    StopToken token(flag);
    platform::ScopedFakeClock clock;
    EXPECT_FALSE(token.StopRequested());
    EXPECT_TRUE(token.SleepFor(5));
    *flag = true;
    EXPECT_TRUE(token.StopRequested());
    EXPECT_FALSE(token.SleepFor(5));
    EXPECT_EQ(clock->SleptMs(), 5u);  // a stopped token does not sleep
}

// A worker that ignores its stop token until the test opens the gate. It owns
// everything it touches, so it may outlive the test body.
struct Stubborn {
    std::promise<void> gate;
    std::promise<void> finished;  // set when the thread has let go of its body

    std::unique_ptr<Thread> Start() {
        struct Signal {
            std::promise<void> p;
            ~Signal() { p.set_value(); }
        };
        auto signal = std::make_shared<Signal>();
        signal->p = std::move(finished);
        done = signal->p.get_future();
        return Thread::Start(
            [opened = gate.get_future().share(), signal](const StopToken&) -> uint32_t {
                opened.wait();
                return 3;
            },
            "stubborn");
    }
    std::future<void> done;
};

class ThreadLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDebugSink([this](const char* text) { lines_.push_back(text); });
    }
    void TearDown() override { platform::SetDebugSink(nullptr); }
    std::vector<std::string> lines_;
};

TEST_F(ThreadLogTest, ThreadThatWillNotStopIsDetachedAndLogged) {
    Stubborn worker;
    auto thread = worker.Start();
    EXPECT_FALSE(thread->Terminate(0));
    EXPECT_TRUE(thread->Running());
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_THAT(lines_[0], ::testing::HasSubstr("\"stubborn\""));

    worker.gate.set_value();
    EXPECT_TRUE(thread->Join(kHangMs));  // it ends by itself later
    EXPECT_EQ(thread->ExitCode(), 3u);
    EXPECT_EQ(lines_.size(), 1u);
}

TEST_F(ThreadLogTest, DetachedThreadOutlivesItsThreadObject) {
    Stubborn worker;
    auto thread = worker.Start();
    EXPECT_FALSE(thread->Terminate(0));
    thread.reset();  // no second wait, and the worker keeps its own state
    worker.gate.set_value();
    worker.done.wait();
    EXPECT_EQ(lines_.size(), 1u);
}

TEST(Thread, StartDetachedRunsTheBody) {
    auto ran = std::make_shared<std::promise<std::string>>();
    auto result = ran->get_future();
    Thread::StartDetached([ran] { ran->set_value("loaded"); }, "loader");
    EXPECT_EQ(result.get(), "loaded");
}

}  // namespace

namespace {

// Whether the calling thread blocks the signal.
bool Blocks(int signal) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

// A termination signal sent to the process reaches the thread that shows a
// box (the one that started the system threads), never a system thread that
// may sleep in a call; the starting thread's own mask stays as it was.
TEST(Thread, SystemThreadsLeaveTheTerminationSignalsToTheGamesThread) {
    ASSERT_FALSE(Blocks(SIGINT));
    ASSERT_FALSE(Blocks(SIGTERM));
    std::promise<std::pair<bool, bool>> seen;
    std::thread thread = platform::StartSystemThread(
        [&seen] { seen.set_value({Blocks(SIGINT), Blocks(SIGTERM)}); }, "mask");
    const std::pair<bool, bool> blocked = seen.get_future().get();
    thread.join();
    EXPECT_TRUE(blocked.first) << "SIGINT";
    EXPECT_TRUE(blocked.second) << "SIGTERM";
    EXPECT_FALSE(Blocks(SIGINT)) << "the starting thread's mask";
    EXPECT_FALSE(Blocks(SIGTERM));
}

}  // namespace
