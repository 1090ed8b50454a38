// Presents with vertical sync wait for the display's next refresh: a sleep on
// the layer's clock (here the fake clock), never a spin, and never in a run
// with a fixed step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "WinTest.h"
#include "platform/sys/Clock.h"
#include "platform/win/Pacing.h"

namespace {

using namespace wintest;

constexpr int64_t kMs = 1000000;

// The fake clock's time (ms) at each of n slot waits.
std::vector<int64_t> PacedTimes(platform::FakeClock& clock, PresentPacer& pacer, int hz, int n) {
    std::vector<int64_t> times;
    for (int i = 0; i < n; ++i) {
        pacer.Wait(hz);
        times.push_back(clock.Now() / kMs);
    }
    return times;
}

TEST(PresentPacer, WaitsOneRefreshBetweenPresentsWithWholeMillisecondSleeps) {
    struct Case {
        int hz;
        int64_t seconds;  // the 1 + hz * seconds presents take exactly this long
    } cases[] = {{50, 1}, {60, 1}, {0, 1}, {75, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        platform::ScopedFakeClock clock(5 * kMs);
        PresentPacer pacer;
        const int rate = c.hz > 0 ? c.hz : kDefaultRefreshHz;  // 0: the display does not say
        const std::vector<int64_t> times = PacedTimes(clock.clock(), pacer, c.hz, 1 + rate * int(c.seconds));
        EXPECT_EQ(times.front(), 5) << "the first present does not wait";
        EXPECT_EQ(times.back() - times.front(), c.seconds * 1000) << "no drift: the slots stay exact";
        for (size_t i = 1; i < times.size(); ++i) {
            const int64_t gap = times[i] - times[i - 1];
            EXPECT_GE(gap, 1000 / rate) << i;
            EXPECT_LE(gap, 1000 / rate + 1) << i;
        }
    }
}

TEST(PresentPacer, ALatePresentGoesAtOnceAndTheSlotsFollowIt) {
    platform::ScopedFakeClock clock;
    PresentPacer pacer;
    pacer.Wait(50);  // slot 0 at 0 ms
    clock->AdvanceMs(25);
    pacer.Wait(50);  // 5 ms late for slot 1 (20 ms): at once, and slot 2 stays at 40 ms
    EXPECT_EQ(clock->Now() / kMs, 25);
    pacer.Wait(50);
    EXPECT_EQ(clock->Now() / kMs, 40);
    clock->AdvanceMs(200);  // a long frame: new slots from here, no burst to catch up
    pacer.Wait(50);
    EXPECT_EQ(clock->Now() / kMs, 240);
    pacer.Wait(50);
    EXPECT_EQ(clock->Now() / kMs, 260);
    EXPECT_EQ(clock->SleptMs(), 15u + 20u);
}

class Pacing : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = Create();
        headless->SetRefreshRate(50);
    }
    // The fake clock (ms) after each present.
    std::vector<int64_t> Present(platform::FakeClock& clock, int n, bool vsync) {
        std::vector<int64_t> times;
        const uint32_t pixel = 0xFF000000u;
        for (int i = 0; i < n; ++i) {
            PresentPixels(window, &pixel, 1, 1, 4, vsync);
            times.push_back(clock.Now() / kMs);
        }
        return times;
    }
    WindowHandle window = nullptr;
};

TEST_F(Pacing, VsyncPresentsAreOneRefreshApartOnlyWhenThePacingIsOnAndNoStepIsFixed) {
    struct Case {
        const char* name;
        bool pacing;
        bool vsync;
        int64_t fixedStepMs;  // -1: none
        std::vector<int64_t> times;
    } cases[] = {
        {"paced", true, true, -1, {0, 20, 40, 60}},
        {"without vsync", true, false, -1, {0, 0, 0, 0}},
        {"pacing off (tests)", false, true, -1, {0, 0, 0, 0}},
        {"fixed step", true, true, 16, {0, 0, 0, 0}},
        {"fixed step of 0", true, true, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameHooks hooks;
        hooks.fixedStepMs = c.fixedStepMs;
        ASSERT_TRUE(SetFrameHooks(hooks));
        platform::ScopedFakeClock clock;  // over the fixed-step clock, if any: its sleeps move time
        SetPresentPacing(c.pacing);
        EXPECT_EQ(Present(clock.clock(), 4, c.vsync), c.times);
        EXPECT_EQ(headless->PresentCount() % 4, 0);
    }
}

TEST_F(Pacing, ABackendThatWaitsItselfIsNotPacedAgain) {
    headless->SetPresentWaits(true);
    platform::ScopedFakeClock clock;
    SetPresentPacing(true);
    EXPECT_EQ(Present(clock.clock(), 3, true), (std::vector<int64_t>{0, 0, 0}));
}

// A picture the window keeps is not presented, but its frame is paced as a
// presented one: the slots run on, also after a backend present that waited
// itself.
TEST_F(Pacing, AKeptPictureIsPacedAsAPresentedOne) {
    struct Case {
        const char* name;
        bool backendWaits;
        std::vector<uint64_t> pictures;
        std::vector<int64_t> times;
        int presents;
    } cases[] = {
        {"paced by the layer", false, {5, 5, 5, 6, 6}, {0, 20, 40, 60, 80}, 2},
        {"a backend that waits", true, {5, 5, 5, 6, 6}, {0, 20, 40, 40, 60}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetForTests();
        SetBackend(std::make_unique<HeadlessBackend>());
        headless = Headless();
        headless->SetRefreshRate(50);
        headless->SetPresentWaits(c.backendWaits);
        window = Create();
        platform::ScopedFakeClock clock;
        SetPresentPacing(true);
        std::vector<int64_t> times;
        const uint32_t pixel = 0xFF000000u;
        for (uint64_t picture : c.pictures) {
            PresentPixels(window, &pixel, 1, 1, 4, true, {picture});
            times.push_back(clock->Now() / kMs);
        }
        EXPECT_EQ(times, c.times);
        EXPECT_EQ(headless->PresentCount(), c.presents);
    }
}

}  // namespace
