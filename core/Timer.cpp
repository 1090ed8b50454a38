/*
 * Turns performance-counter readings into frame times: Tick measures the time since the previous
 * reading, caps it and blends it with a ring of 20 samples. The last reading and the frozen switch
 * are shared by all timers, so constructing one restarts the measurement. StopWatch keeps its own
 * start reading and is independent of Tick.
 */
#include "core/Timer.h"

#include <cstring>

#include "platform/sys/Clock.h"

namespace {
// The counter value of the last tick and the frozen switch are process-wide.
int64_t g_lastCounter = 0;
bool g_frozen = false;

// 0.01 as the single-precision value, widened.
constexpr double kFloatHundredth = static_cast<double>(0.01f);

// Every stopwatch divides by the frequency read once at start-up.
const double g_stopWatchFrequency = static_cast<double>(platform::PerformanceFrequency());
}  // namespace

Timer::Timer() : frequency_(static_cast<double>(platform::PerformanceFrequency())) {
    g_lastCounter = platform::PerformanceCounter();
    for (double& s : samples_) s = kFloatHundredth;
}

Timer::~Timer() = default;

void Timer::Tick() {
    const int64_t counter = platform::PerformanceCounter();
    rawDelta_ = static_cast<double>(counter - g_lastCounter) / frequency_;
    g_lastCounter = counter;

    const float clamped = rawDelta_ < kMaxFrame ? static_cast<float>(rawDelta_) : kMaxFrame;
    samples_[position_] = clamped;
    position_ = position_ + 1 < kSamples ? position_ + 1 : 0;

    double sum = 0.0;
    for (double s : samples_) sum += s;
    // Half ring average, half newest frame: with 19 samples of 0.01 and a new one of 0.05 the mean
    // is 0.012 and the result 0.031.
    smoothedDelta_ = (sum / kSamples) / 2.0 + static_cast<double>(clamped) / 2.0;

    blinkPhase_ = blinkPhase_ + static_cast<float>(smoothedDelta_);
    if (blinkPhase_ >= 1.0f) blinkPhase_ = 0.0f;

    // Zeroed last, so the ring and the blink phase still advance while frozen.
    if (g_frozen) smoothedDelta_ = 0.0;
}

float Timer::GetClampedRealDelta() const {
    if (paused_) return 0.0f;
    return rawDelta_ < kMaxFrame ? static_cast<float>(rawDelta_) : kMaxFrame;
}

void Timer::SetFrozen(bool frozen) { g_frozen = frozen; }

bool Timer::IsFrozen() { return g_frozen; }

void Timer::Reset() {
    rawDelta_ = kFloatHundredth;
    for (double& s : samples_) s = kFloatHundredth;
    smoothedDelta_ = 0.01;
}

int32_t Timer::GetClockId(const char* name) {
    if (!name) return -1;
    return std::strcmp(name, "time") == 0 ? 0 : 1;
}

// Clock 0 stands still while frozen, since Tick zeroes the delta, but paused_ is not consulted
// here.
float Timer::AdvanceClock(int32_t clockId, float t) const {
    return clockId == 0 ? t + static_cast<float>(smoothedDelta_) : t;
}

void StopWatch::Start() { start_ = platform::PerformanceCounter(); }

double StopWatch::GetElapsed() const {
    return static_cast<double>(platform::PerformanceCounter() - start_) / g_stopWatchFrequency;
}
