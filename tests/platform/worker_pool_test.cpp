// The worker pool (the device's bands, the renderer's loading helpers): how
// it shares a job out, and what it does when the system refuses a thread;
// the cores a process may use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/Diag.h"
#include "platform/sys/Thread.h"
#include "platform/sys/WorkerPool.h"

namespace {

// Thread starts the hook lets through before it refuses them, and those asked for.
std::atomic<int> g_allowed{0};
std::atomic<int> g_asked{0};
bool AllowSome(const char*) {
    ++g_asked;
    return g_allowed.fetch_sub(1) > 0;
}

class WorkerPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDebugSink([this](const char* text) { lines_.push_back(text); });
    }
    void TearDown() override {
        platform::SetThreadStartHook(nullptr);
        platform::SetDebugSink(nullptr);
    }
    std::vector<std::string> lines_;
};

// Every share runs once, share 0 on the calling thread and each other share
// on a thread of its own; the shares of threads the system would not start
// run on the calling thread. A refusal is logged once and not asked again:
// later runs keep the threads there are.
TEST_F(WorkerPoolTest, EveryShareRunsOnceWhicheverThreadsTheSystemRefuses) {
    struct Case {
        const char* what;
        int allowed, threads;
    };
    for (const Case& c : {Case{"every thread starts", 100, 3}, Case{"the second is refused", 1, 1},
                          Case{"none starts", 0, 0}}) {
        SCOPED_TRACE(c.what);
        g_allowed = c.allowed;
        g_asked = 0;
        lines_.clear();
        platform::SetThreadStartHook(&AllowSome);
        platform::WorkerPool pool("pool test");
        const std::thread::id caller = std::this_thread::get_id();
        for (int count : {4, 2, 4}) {
            SCOPED_TRACE(::testing::Message() << count << " shares");
            std::vector<std::thread::id> ranOn(static_cast<size_t>(count));
            std::vector<int> runs(static_cast<size_t>(count), 0);
            pool.Run(count, [&](int i) {
                ranOn[static_cast<size_t>(i)] = std::this_thread::get_id();
                ++runs[static_cast<size_t>(i)];
            });
            EXPECT_THAT(runs, ::testing::Each(1));
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(ranOn[static_cast<size_t>(i)] == caller, i == 0 || i > c.threads) << "share " << i;
            std::set<std::thread::id> helpers(ranOn.begin(), ranOn.end());
            helpers.erase(caller);
            EXPECT_EQ(helpers.size(), static_cast<size_t>(std::min(c.threads, count - 1)))
                << "a thread of its own for each share the pool's threads take";
        }
        EXPECT_EQ(pool.Threads(), c.threads);
        const bool refused = c.threads < 3;
        EXPECT_EQ(g_asked.load(), c.threads + (refused ? 1 : 0)) << "a refusal is not asked again";
        ASSERT_EQ(lines_.size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_THAT(lines_[0], ::testing::HasSubstr("\"pool test\""));
        }
    }
}

// A share that throws on the calling thread leaves Run only once the pool's
// threads have done their shares: theirs use what the caller's stack holds.
TEST_F(WorkerPoolTest, AShareThatThrowsLeavesOnceTheOthersAreDone) {
    platform::WorkerPool pool("pool test");
    std::mutex mutex;
    std::condition_variable thrown;
    bool throwing = false;
    std::atomic<bool> otherDone{false};
    try {
        pool.Run(2, [&](int i) {
            std::unique_lock<std::mutex> lock(mutex);
            if (i == 0) {
                throwing = true;
                thrown.notify_all();
                throw std::runtime_error("share 0");
            }
            // Bounded only against a share 0 that never comes.
            thrown.wait_for(lock, std::chrono::seconds(60), [&] { return throwing; });
            lock.unlock();
            otherDone = true;
        });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "share 0");
        EXPECT_TRUE(otherDone.load()) << "thrown on while share 1 ran";
    }
}

// A share that calls Run on its own pool, on the calling thread or on one of
// the pool's: the inner run does its shares inline, on the thread that asked,
// and the outer run still runs each of its shares once. No share runs after
// the Run that owns it has returned: the counts stay put once the pool's
// threads are joined.
TEST_F(WorkerPoolTest, ARunInsideAShareRunsInlineAndEveryShareRunsOnce) {
    for (int nestIn : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "Run(2) inside share " << nestIn << " of Run(3)");
        std::atomic<int> total{0};
        int failures = 0;
        {
            platform::WorkerPool pool("pool test");
            for (int round = 0; round < 2000 && failures < 5; ++round) {
                std::vector<std::atomic<int>> outer(3), inner(2);
                std::atomic<bool> innerOnItsCaller{true};
                pool.Run(3, [&](int i) {
                    ++outer[static_cast<size_t>(i)];
                    ++total;
                    if (i != nestIn) return;
                    const std::thread::id asking = std::this_thread::get_id();
                    pool.Run(2, [&](int j) {
                        ++inner[static_cast<size_t>(j)];
                        ++total;
                        if (std::this_thread::get_id() != asking) innerOnItsCaller = false;
                    });
                });
                const bool once = outer[0] == 1 && outer[1] == 1 && outer[2] == 1 && inner[0] == 1 && inner[1] == 1;
                if (!once || !innerOnItsCaller || total != 5 * (round + 1)) {
                    ++failures;
                    ADD_FAILURE() << "round " << round << ": outer " << outer[0].load() << outer[1].load()
                                  << outer[2].load() << ", inner " << inner[0].load() << inner[1].load()
                                  << (innerOnItsCaller ? "" : ", the inner run used the pool") << ", " << total.load()
                                  << " shares run in all";
                }
            }
            EXPECT_EQ(pool.Threads(), 2);
        }
        EXPECT_EQ(failures, 0);
        if (failures == 0) {
            EXPECT_EQ(total.load(), 5 * 2000) << "a share ran after its Run returned";
        }
    }
}

// A second thread's Run while a run is under way (held open by its share 1
// until the second run is over) runs inline on the second thread; the first
// run's shares still run once each.
TEST_F(WorkerPoolTest, ARunFromAnotherThreadDuringARunRunsInline) {
    platform::WorkerPool pool("pool test");
    std::vector<std::atomic<int>> first(3), second(3);
    std::thread::id secondCaller;
    std::vector<std::thread::id> secondRanOn(3);
    pool.Run(3, [&](int i) {
        ++first[static_cast<size_t>(i)];
        if (i != 1) return;
        std::thread other([&] {
            secondCaller = std::this_thread::get_id();
            pool.Run(3, [&](int j) {
                ++second[static_cast<size_t>(j)];
                secondRanOn[static_cast<size_t>(j)] = std::this_thread::get_id();
            });
        });
        other.join();
    });
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first[i].load(), 1) << "first run, share " << i;
        EXPECT_EQ(second[i].load(), 1) << "second run, share " << i;
        EXPECT_EQ(secondRanOn[i], secondCaller) << "second run, share " << i;
    }
}

// An exception from any share, on a pool thread or on the calling thread
// (share 0, or the share of a thread the system refused), reaches the caller
// once every share has run and finished; when several throw, the lowest
// share's does. The same whether the threads started or not.
TEST_F(WorkerPoolTest, AnExceptionFromAnyShareReachesTheCallerOnceEveryShareHasRun) {
    struct Case {
        std::vector<int> throwing;
        int expected;
    };
    const std::vector<Case> cases = {{{1}, 1}, {{2}, 2}, {{0}, 0}, {{1, 2}, 1}, {{0, 2}, 0}, {{0, 1, 2}, 0}};
    for (bool threads : {true, false}) {
        g_allowed = threads ? 100 : 0;
        platform::SetThreadStartHook(&AllowSome);
        platform::WorkerPool pool("pool test");
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << (threads ? "threads started" : "no thread started") << ", "
                                              << c.throwing.size() << " throwing, the first share " << c.throwing[0]);
            std::vector<std::atomic<int>> ran(3), finished(3);
            try {
                pool.Run(3, [&](int i) {
                    struct Finish {
                        std::atomic<int>& count;
                        ~Finish() { ++count; }
                    } finish{finished[static_cast<size_t>(i)]};
                    ++ran[static_cast<size_t>(i)];
                    if (std::find(c.throwing.begin(), c.throwing.end(), i) != c.throwing.end())
                        throw std::runtime_error("share " + std::to_string(i));
                });
                ADD_FAILURE() << "nothing thrown";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), "share " + std::to_string(c.expected));
                for (size_t i = 0; i < 3; ++i) {
                    EXPECT_EQ(finished[i].load(), 1)
                        << "share " << i << " not finished when the caller got the exception";
                }
            }
            for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ran[i].load(), 1) << "share " << i;
        }
        EXPECT_EQ(pool.Threads(), threads ? 2 : 0);
        // The pool serves the next run as before.
        std::atomic<int> after{0};
        pool.Run(3, [&](int) { ++after; });
        EXPECT_EQ(after.load(), 3);
    }
}

// The cores the process may use follow its affinity mask (taskset, a
// container's cpuset), not the machine's count.
TEST(Cores, TheUsableCoresAreThoseOfTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(platform::UsableCores(), CPU_COUNT(&saved));
    std::vector<int> cores;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &saved)) cores.push_back(i);
    for (size_t n : {size_t{1}, size_t{2}}) {
        if (n > cores.size()) break;
        SCOPED_TRACE(::testing::Message() << n << " of " << cores.size() << " cores");
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < n; ++i) CPU_SET(cores[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(platform::UsableCores(), static_cast<int>(n));
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

}  // namespace
