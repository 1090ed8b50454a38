// A copy of the process is forked only while every other thread waits
// parked with no lock held (platform/sys/Parking.h): an idle pool's threads
// and a sleeper on the fixed-step clock are parked; a sleeper that holds a
// lock is not.
#include <gtest/gtest.h>

#include <thread>

#include "platform/sys/Clock.h"
#include "platform/sys/Parking.h"
#include "platform/sys/Thread.h"
#include "platform/sys/WorkerPool.h"

namespace {

TEST(ParkingTest, OthersAreParkedOnlyWhileEachWaitsHoldingNoLock) {
    platform::ScopedFakeClock clock;
    platform::WorkerPool pool("parking");
    pool.Run(3, [](int) {});  // two threads, idle from then on
    {
        platform::OthersParked parked;
        EXPECT_TRUE(parked.Held()) << parked.Why();
    }
    // A sleeper holding a lock: the copy could not take it.
    platform::CriticalSection lock;
    std::thread holder([&] {
        platform::CsLock held(lock);
        clock->Sleep(10);
    });
    ASSERT_TRUE(clock->WaitUntilAsleep(holder.get_id()));
    {
        platform::OthersParked parked;
        EXPECT_FALSE(parked.Held());
        EXPECT_EQ(parked.Why().substr(0, 27), "2 of 3 other threads parked") << parked.Why();
    }
    clock->AdvanceMs(10);
    holder.join();
    // The same sleep with no lock held.
    std::thread sleeper([&] { clock->Sleep(10); });
    ASSERT_TRUE(clock->WaitUntilAsleep(sleeper.get_id()));
    {
        platform::OthersParked parked;
        EXPECT_TRUE(parked.Held()) << parked.Why();
    }
    clock->AdvanceMs(10);
    sleeper.join();
}

}  // namespace
