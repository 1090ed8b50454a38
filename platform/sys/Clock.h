// Clocks: a nanosecond performance counter, a millisecond clock and sleeping,
// all replaceable by a virtual source for tests and fixed-step runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace platform {

class IClockSource {
public:
    virtual ~IClockSource() = default;
    virtual int64_t Counter() = 0;            // nanoseconds, monotonic
    virtual void Sleep(uint32_t ms) = 0;
    // Sleeps up to ms unless stop is or becomes true: false when stopped.
    // WakeStopped tells the source that some stop flag was set.
    virtual bool SleepUnlessStopped(uint32_t ms, const std::atomic<bool>& stop) {
        Sleep(ms);
        return !stop.load();
    }
    virtual void WakeStopped() {}
};

int64_t PerformanceCounter();                 // nanoseconds (CLOCK_MONOTONIC unless a source is set)
int64_t PerformanceFrequency();               // always 1e9
uint32_t Milliseconds();                      // PerformanceCounter / 1e6, wraps at 2^32
// CLOCK_MONOTONIC in nanoseconds whatever source is set: the real time a
// fixed-step run takes (tools measuring it).
int64_t RealCounter();
// CPU time the calling thread has used, in nanoseconds (CLOCK_THREAD_CPUTIME_ID):
// what a frame cost its thread, which other work on the machine cannot inflate.
int64_t ThreadCpuCounter();
void Sleep(uint32_t ms);

// Sets the clock source (null: the real clock). The caller keeps ownership and
// removes it only when no other thread can still be sleeping on it.
void SetClockSource(IClockSource* source);
IClockSource* GetClockSource();

namespace detail {
class VirtualSleepers;
}

// A virtual clock. Time moves only by Advance, by the optional step added after
// every counter read, and (unless sleeps are set to return at once) by Sleep on
// the thread that made the clock. Safe to read and advance from several threads.
//
// Other threads sleep in virtual time: a sleep of theirs ends when an advance
// reaches its deadline. An advance runs the due sleepers one at a time in
// deadline order (equal deadlines: in the order the sleeps began), each until it
// sleeps again or ends, with the clock reading that sleeper's deadline; then the
// clock reads the advance's target. So a worker that loops on sleeps (the music
// thread, the clocked null audio output) takes the same turns at the same times
// in every run. A stop request (Thread::RequestStop) wakes a sleeping stop token.
class FakeClock : public IClockSource {
public:
    explicit FakeClock(int64_t startNs = 0);
    ~FakeClock() override;  // every sleeper still waiting returns
    int64_t Counter() override;
    void Sleep(uint32_t ms) override;
    bool SleepUnlessStopped(uint32_t ms, const std::atomic<bool>& stop) override;
    void WakeStopped() override;

    void Advance(int64_t ns);
    // Waits (a real wait, bounded) until the thread sleeps on this clock, so
    // that a worker just started takes its turns from the next advance on.
    bool WaitUntilAsleep(std::thread::id thread);
    // From now on every sleep on this clock ends at once and an advance
    // gives no turns, waiting for no thread. For a child process forked from
    // the clock's process: the threads sleeping on the clock are not in it,
    // and an advance would wait for their turns in vain.
    void EndSleeps();
    void AdvanceMs(double ms) { Advance(static_cast<int64_t>(ms * 1e6)); }
    void SetStepPerRead(int64_t ns) { step_ = ns; }
    void SetSleepMovesTime(bool moves) { sleepMoves_ = moves; }
    int64_t Now() const { return now_; }
    uint64_t SleptMs() const { return sleptMs_; }

private:
    bool OnMakerThread() const { return std::this_thread::get_id() == maker_; }

    std::atomic<int64_t> now_;
    std::atomic<int64_t> step_{0};
    std::atomic<bool> sleepMoves_{true};
    std::atomic<uint64_t> sleptMs_{0};
    std::thread::id maker_;
    std::shared_ptr<detail::VirtualSleepers> sleepers_;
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
