/*
 * Drives Timer and StopWatch from a fake clock, so that frame lengths are exact and no test waits.
 * Frame() advances the clock and ticks the timer; the tests then compare the raw, smoothed,
 * clamped and game deltas, the blink phase and the clock lookups with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Timer.h"
#include "platform/sys/Clock.h"

namespace {

constexpr double kTol = 1e-6;

class TimerTest : public ::testing::Test {
protected:
    platform::ScopedFakeClock clock{1000000000};
    // Ticks after a frame of the given length in seconds.
    void Frame(Timer& t, double seconds) {
        // The clock counts nanoseconds. Rounding keeps a product just under a whole number from
        // losing one to truncation.
        clock->Advance(static_cast<int64_t>(std::llround(seconds * 1e9)));
        t.Tick();
    }
};

}  // namespace

TEST_F(TimerTest, ZeroBeforeTheFirstTickAndOneHundredthAfterReset) {
    Timer t;
    EXPECT_EQ(t.GetRealDelta(), 0.0f);
    EXPECT_EQ(t.GetDelta(), 0.0f);
    t.Reset();
    EXPECT_EQ(t.GetRealDelta(), 0.01f);
    EXPECT_EQ(t.GetDelta(), 0.01f);
}

TEST_F(TimerTest, ALongFrameContributesAtMostTheClampToTheSmoothedDelta) {
    Timer t;
    Frame(t, 5.0);
    EXPECT_NEAR(t.GetRealDelta(), 5.0, kTol);
    // 19 samples of 0.01 and the clamped 0.08: ring sum / 40 + 0.04.
    const double sum = 19 * static_cast<double>(0.01f) + 0.08;
    // (0.19 + 0.08) / 40 + 0.04 = 0.04675: half the mean of the 20 samples plus half the newest
    // one. The raw delta stays at 5.0.
    EXPECT_NEAR(t.GetDelta(), sum / 40 + 0.04, kTol);
    EXPECT_NEAR(t.GetClampedRealDelta(), 0.08, kTol);
    t.SetPaused(true);
    EXPECT_EQ(t.GetClampedRealDelta(), 0.0f);
    EXPECT_EQ(t.GetGameDelta(), 0.0f);
    EXPECT_GT(t.GetDelta(), 0.0f);
}

TEST_F(TimerTest, SteadyFramesConvergeToTheirLengthAfterAReset) {
    Timer t;
    t.Reset();
    // Twenty frames replace all 20 samples of the ring, so 0.32 / 40 + 0.008 gives exactly the
    // frame length.
    for (int i = 0; i < 20; ++i) Frame(t, 0.016);
    EXPECT_NEAR(t.GetDelta(), 0.016, kTol);
    EXPECT_NEAR(t.GetRealDelta(), 0.016, kTol);
}

TEST_F(TimerTest, FrozenForcesTheSmoothedDeltaToZero) {
    Timer t;
    Timer::SetFrozen(true);
    Frame(t, 0.016);
    EXPECT_EQ(t.GetDelta(), 0.0f);
    EXPECT_NEAR(t.GetRealDelta(), 0.016, kTol);
    // The flag is static and would otherwise stay set for timers in later tests.
    Timer::SetFrozen(false);
    Frame(t, 0.016);
    EXPECT_GT(t.GetDelta(), 0.0f);
}

TEST_F(TimerTest, BlinkPhaseIsTrueForTheFirstHalfAndRestartsAtZero) {
    Timer t;
    t.Reset();
    for (int i = 0; i < 20; ++i) Frame(t, 0.05);  // smoothed delta settles at 0.05
    // Walk until the phase wraps, then check both halves of the next cycle.
    float last = t.GetBlinkPhase();
    int guard = 0;
    // The phase starts equal to last, so >= lets the first step run; the loop ends once the phase
    // drops. The guard stops it after 100 frames if it never does.
    while (t.GetBlinkPhase() >= last && guard++ < 100) {
        last = t.GetBlinkPhase();
        Frame(t, 0.05);
    }
    EXPECT_EQ(t.GetBlinkPhase(), 0.0f);  // reset to 0, not to (phase - 1)
    EXPECT_TRUE(t.IsBlinkPhase());
    for (int i = 0; i < 12; ++i) Frame(t, 0.05);  // 0.6 s into the cycle
    EXPECT_FALSE(t.IsBlinkPhase());
}

TEST_F(TimerTest, ClockIdsAndAdvance) {
    EXPECT_EQ(Timer::GetClockId(nullptr), -1);
    // Names are case-sensitive: "Time" is not "time" and gets 1, as "game" does.
    EXPECT_EQ(Timer::GetClockId("time"), 0);
    EXPECT_EQ(Timer::GetClockId("Time"), 1);
    EXPECT_EQ(Timer::GetClockId("game"), 1);
    Timer t;
    t.SetDelta(0.25);
    EXPECT_FLOAT_EQ(t.AdvanceClock(0, 1.0f), 1.25f);
    EXPECT_FLOAT_EQ(t.AdvanceClock(1, 1.0f), 1.0f);
}

TEST_F(TimerTest, StopWatchMeasuresTheCounter) {
    StopWatch w;
    w.Start();
    clock->Advance(1500000000);
    EXPECT_DOUBLE_EQ(w.GetElapsed(), 1.5);
}
