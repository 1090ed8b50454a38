// Stand-in clock for this branch only, so the maths library links and its tests
// can drive the millisecond clock with FakeClock. The platform layer's own clock
// replaces this file when the branches are merged.
#include "platform/sys/Clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
IClockSource* g_source = nullptr;
}

int64_t PerformanceCounter() {
    if (g_source) return g_source->Counter();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t PerformanceFrequency() { return 1000000000; }

uint32_t Milliseconds() { return static_cast<uint32_t>(static_cast<uint64_t>(PerformanceCounter() / 1000000)); }

void Sleep(uint32_t ms) {
    if (g_source) {
        g_source->Sleep(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetClockSource(IClockSource* source) { g_source = source; }
IClockSource* GetClockSource() { return g_source; }

int64_t FakeClock::Counter() {
    const int64_t now = now_;
    now_ += step_;
    return now;
}

void FakeClock::Sleep(uint32_t ms) {
    sleptMs_ += ms;
    if (sleepMoves_) now_ += static_cast<int64_t>(ms) * 1000000;
}

ScopedFakeClock::ScopedFakeClock(int64_t startNs) : clock_(startNs), previous_(GetClockSource()) {
    SetClockSource(&clock_);
}

ScopedFakeClock::~ScopedFakeClock() { SetClockSource(previous_); }

}  // namespace platform
