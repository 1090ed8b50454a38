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
