// Sleeps of worker threads in virtual time (a FakeClock, as fixed-step runs use).
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/Clock.h"
#include "platform/sys/Thread.h"

namespace {

using platform::FakeClock;
using platform::StopToken;
using platform::Thread;

constexpr int64_t kNsPerMs = 1000000;
constexpr uint32_t kHangMs = 60000;  // bounds waits that only fail when something hangs

// Starts a worker and returns once it sleeps on the clock, so that the next
// advance gives it its turns.
std::unique_ptr<Thread> StartSleeper(FakeClock& clock, std::function<uint32_t(const StopToken&)> body,
                                     const char* name) {
    auto id = std::make_shared<std::promise<std::thread::id>>();
    std::future<std::thread::id> started = id->get_future();
    auto thread = Thread::Start(
        [id, body = std::move(body)](const StopToken& stop) {
            id->set_value(std::this_thread::get_id());
            return body(stop);
        },
        name);
    EXPECT_TRUE(clock.WaitUntilAsleep(started.get()));
    return thread;
}

class Log {
public:
    void Note(const char* who) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(std::string(who) + std::to_string(platform::Milliseconds()));
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST(VirtualTime, SleepersTakeTurnsInDeadlineOrder) {
    platform::ScopedFakeClock clock;
    Log log;
    auto a = StartSleeper(
        clock.clock(),
        [&](const StopToken& stop) -> uint32_t {
            while (stop.SleepFor(10)) log.Note("a");
            return 0;
        },
        "a");
    auto b = StartSleeper(
        clock.clock(),
        [&](const StopToken& stop) -> uint32_t {
            while (stop.SleepFor(20)) log.Note("b");
            return 0;
        },
        "b");
    clock->Advance(80 * kNsPerMs);
    // Each turn ran with the clock at its deadline and was over before the
    // advance returned. Equal deadlines go in the order the sleeps began: b's
    // 20 ms sleep began before a's second 10 ms one.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"a10", "b20", "a20", "a30", "b40", "a40", "a50", "b60", "a60",
                                                     "a70", "b80", "a80"}));
    EXPECT_EQ(clock->Now(), 80 * kNsPerMs);

    // Between deadlines nothing runs; a sleep on the clock's own thread that
    // moves time is an advance too.
    clock->Advance(5 * kNsPerMs);
    EXPECT_EQ(log.Lines().size(), 12u);
    platform::Sleep(5);
    EXPECT_EQ(log.Lines().back(), "a90");
    EXPECT_EQ(clock->Now(), 90 * kNsPerMs);

    EXPECT_TRUE(a->Terminate(kHangMs));
    EXPECT_TRUE(b->Terminate(kHangMs));
    EXPECT_EQ(log.Lines().size(), 13u);
}

TEST(VirtualTime, AStopWakesASleeper) {
    platform::ScopedFakeClock clock;
    auto thread = StartSleeper(
        clock.clock(), [](const StopToken& stop) -> uint32_t { return stop.SleepFor(3600000) ? 1 : 7; }, "sleeper");
    EXPECT_TRUE(thread->Terminate(kHangMs));
    EXPECT_EQ(thread->ExitCode(), 7u);
    EXPECT_EQ(clock->Now(), 0);
}

TEST(VirtualTime, AnAdvanceWaitsForAWokenThreadToEnd) {
    platform::ScopedFakeClock clock;
    bool done = false;  // written by the worker during its turn, read after the advance
    auto thread = StartSleeper(
        clock.clock(),
        [&](const StopToken& stop) -> uint32_t {
            platform::Sleep(30);  // a plain sleep waits for virtual time too
            done = platform::Milliseconds() == 30 && !stop.StopRequested();
            return 0;
        },
        "once");
    clock->Advance(29 * kNsPerMs);
    EXPECT_TRUE(thread->Running());
    clock->Advance(100 * kNsPerMs);
    EXPECT_TRUE(done);
    EXPECT_FALSE(thread->Running());
    EXPECT_EQ(clock->Now(), 129 * kNsPerMs);
    EXPECT_TRUE(thread->Terminate(kHangMs));
}

TEST(VirtualTime, TheClockThreadsOwnSleepsDoNotWait) {
    platform::ScopedFakeClock clock;
    clock->SetSleepMovesTime(false);
    platform::Sleep(1000);
    StopToken token;
    EXPECT_TRUE(token.SleepFor(1000));
    EXPECT_EQ(clock->Now(), 0);
    EXPECT_EQ(clock->SleptMs(), 2000u);
}

TEST(VirtualTime, AClockGoingAwayReleasesItsSleepers) {
    std::unique_ptr<Thread> thread;
    {
        platform::ScopedFakeClock clock;
        thread = StartSleeper(
            clock.clock(), [](const StopToken& stop) -> uint32_t { return stop.SleepFor(50) ? 1 : 2; }, "orphan");
    }
    EXPECT_TRUE(thread->Join(kHangMs));
    EXPECT_EQ(thread->ExitCode(), 1u);
}

}  // namespace
