/*
 * Readings and sleeps look up one shared atomic source and go to it, or to the kernel's clocks
 * when it is null. Milliseconds derive from the counter, so one installed source moves both.
 * RealCounter and ThreadCpuCounter bypass the source.
 */
#include "platform/sys/Clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

namespace {

std::atomic<IClockSource*> g_source{nullptr};

void RealSleep(uint32_t ms) {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    // nanosleep writes the unslept time back into left, so a sleep cut short by a signal resumes
    // with the remainder instead of starting over.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

int64_t RealCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t ThreadCpuCounter() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t PerformanceCounter() {
    IClockSource* source = g_source.load();
    return source ? source->Counter() : RealCounter();
}

int64_t PerformanceFrequency() { return 1000000000; }

uint32_t Milliseconds() {
    // Cut to 32 bits the way the system's millisecond tick wraps.
    return static_cast<uint32_t>(static_cast<uint64_t>(PerformanceCounter() / 1000000));
}

void Sleep(uint32_t ms) {
    if (IClockSource* source = g_source.load())
        source->Sleep(ms);
    else
        RealSleep(ms);
}

void SetClockSource(IClockSource* source) { g_source.store(source); }

IClockSource* GetClockSource() { return g_source.load(); }

// Saves the source in force before replacing it, so nested scopes must end in reverse order.
ScopedFakeClock::ScopedFakeClock(int64_t startNs) : clock_(startNs), previous_(GetClockSource()) {
    SetClockSource(&clock_);
}

ScopedFakeClock::~ScopedFakeClock() { SetClockSource(previous_); }

}  // namespace platform
