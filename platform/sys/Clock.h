// Clocks: a nanosecond performance counter, a millisecond clock and sleeping,
// all replaceable by a virtual source for tests and fixed-step runs.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

class IClockSource {
public:
    virtual ~IClockSource() = default;
    virtual int64_t Counter() = 0;            // nanoseconds, monotonic
    virtual void Sleep(uint32_t ms) = 0;
};

int64_t PerformanceCounter();                 // nanoseconds (CLOCK_MONOTONIC unless a source is set)
int64_t PerformanceFrequency();               // always 1e9
uint32_t Milliseconds();                      // PerformanceCounter / 1e6, wraps at 2^32
void Sleep(uint32_t ms);

// Sets the clock source (null: the real clock). The caller keeps ownership and
// removes it only when no other thread can still be sleeping on it.
void SetClockSource(IClockSource* source);
IClockSource* GetClockSource();

// A virtual clock. Time moves only by Advance, by the optional step added after
// every counter read, and (unless sleeps are set to return at once) by Sleep.
// Safe to read and advance from several threads (a worker may sleep on it).
class FakeClock : public IClockSource {
public:
    explicit FakeClock(int64_t startNs = 0) : now_(startNs) {}
    int64_t Counter() override;
    void Sleep(uint32_t ms) override;

    void Advance(int64_t ns) { now_ += ns; }
    void AdvanceMs(double ms) { now_ += static_cast<int64_t>(ms * 1e6); }
    void SetStepPerRead(int64_t ns) { step_ = ns; }
    void SetSleepMovesTime(bool moves) { sleepMoves_ = moves; }
    int64_t Now() const { return now_; }
    uint64_t SleptMs() const { return sleptMs_; }

private:
    std::atomic<int64_t> now_;
    std::atomic<int64_t> step_{0};
    std::atomic<bool> sleepMoves_{true};
    std::atomic<uint64_t> sleptMs_{0};
};

// Installs a FakeClock for the lifetime of the object (tests).
class ScopedFakeClock {
public:
    explicit ScopedFakeClock(int64_t startNs = 0);
    ~ScopedFakeClock();
    FakeClock& clock() { return clock_; }
    FakeClock* operator->() { return &clock_; }

private:
    FakeClock clock_;
    IClockSource* previous_;
};

}  // namespace platform
