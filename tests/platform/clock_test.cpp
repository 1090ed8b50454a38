/*
 * Checks that the platform's time functions follow a fake clock while one is in scope and the real
 * clock otherwise. Fake time is held in nanoseconds and moves by sleeping, by explicit advances or
 * by a step at each read. Scoped clocks install themselves as the clock source and put the former
 * one back, so scopes must close in reverse order.
 */
#include <gtest/gtest.h>

#include "platform/sys/Clock.h"

namespace {

constexpr int64_t kMs = 1000000;

TEST(Clock, FakeClockDrivesCounterMillisecondsAndSleep) {
    platform::ScopedFakeClock clock(5000 * kMs);
    EXPECT_EQ(platform::PerformanceCounter(), 5000 * kMs);
    EXPECT_EQ(platform::Milliseconds(), 5000u);

    platform::Sleep(250);
    EXPECT_EQ(platform::Milliseconds(), 5250u);
    clock->AdvanceMs(0.5);
    EXPECT_EQ(platform::PerformanceCounter(), 5250 * kMs + kMs / 2);

    clock->SetSleepMovesTime(false);
    platform::Sleep(100);
    // Time stands still, yet the sleep is still counted: 250 + 100 = 350.
    EXPECT_EQ(clock->Now(), 5250 * kMs + kMs / 2);
    EXPECT_EQ(clock->SleptMs(), 350u);
}

TEST(Clock, FakeClockStepsAtEveryRead) {
    platform::ScopedFakeClock clock(100);
    clock->SetStepPerRead(10);
    EXPECT_EQ(platform::PerformanceCounter(), 100);
    EXPECT_EQ(platform::PerformanceCounter(), 110);
    // A read returns the time before its step, so two reads leave 120.
    EXPECT_EQ(clock->Now(), 120);
}

TEST(Clock, MillisecondsWrapAt32Bits) {
    platform::ScopedFakeClock clock((int64_t{1} << 32) * kMs - kMs);
    const uint32_t before = platform::Milliseconds();
    EXPECT_EQ(before, 0xFFFFFFFFu);
    clock->Advance(6 * kMs);
    EXPECT_EQ(platform::Milliseconds(), 5u);
    // In 32 bits, 5 - 0xFFFFFFFF is 6, the milliseconds advanced.
    EXPECT_EQ(platform::Milliseconds() - before, 6u);  // differences survive the wrap
}

TEST(Clock, ScopedFakeClocksNestAndRestore) {
    EXPECT_EQ(platform::GetClockSource(), nullptr);
    {
        platform::ScopedFakeClock outer;
        {
            platform::ScopedFakeClock inner;
            EXPECT_EQ(platform::GetClockSource(), &inner.clock());
        }
        EXPECT_EQ(platform::GetClockSource(), &outer.clock());
    }
    EXPECT_EQ(platform::GetClockSource(), nullptr);
}

TEST(Clock, RealCounterIsMonotonicNanoseconds) {
    EXPECT_EQ(platform::PerformanceFrequency(), 1000000000);
    const int64_t a = platform::PerformanceCounter();
    const int64_t b = platform::PerformanceCounter();
    EXPECT_GT(a, 0);
    EXPECT_GE(b, a);
}

TEST(Clock, RealCounterReadsTheRealClockUnderAFakeOne) {
    platform::ScopedFakeClock fake(5);
    const int64_t a = platform::RealCounter();
    const int64_t b = platform::RealCounter();
    EXPECT_EQ(platform::PerformanceCounter(), 5);
    EXPECT_GT(a, 5);
    EXPECT_GE(b, a);
}

}  // namespace
