// The frame timer: the raw measured frame time, a clamped and smoothed frame
// time for game logic, and a one-second blink phase for text cursors.
// Ticked once per frame at the end of the application's update, so everything
// in a frame reads the values measured at the end of the previous one.
#pragma once

#include <cstdint>

#include "core/Singleton.h"

class Timer : public Singleton<Timer> {
public:
    static constexpr int kSamples = 20;
    static constexpr float kMaxFrame = 0.08f;

    Timer();
    virtual ~Timer();

    void Tick();

    float GetRealDelta() const { return static_cast<float>(rawDelta_); }
    float GetDelta() const { return static_cast<float>(smoothedDelta_); }
    float GetGameDelta() const { return paused_ ? 0.0f : static_cast<float>(smoothedDelta_); }
    float GetClampedRealDelta() const;

    void SetPaused(bool paused) { paused_ = paused; }
    bool IsPaused() const { return paused_; }
    static void SetFrozen(bool frozen);
    static bool IsFrozen();

    // Overwrite a delta until the next tick.
    void SetDelta(double seconds) { smoothedDelta_ = seconds; }
    void SetRealDelta(double seconds) { rawDelta_ = seconds; }

    void SetTimeValue(double value) { timeValue_ = value; }
    float GetTimeValue() const { return static_cast<float>(timeValue_); }

    // Raw delta and every sample 0.01, smoothed delta 0.01: the frames after a
    // long load start from 0.01 s.
    void Reset();

    // True in the first half of each one-second cycle.
    bool IsBlinkPhase() const { return blinkPhase_ <= 0.5f; }
    float GetBlinkPhase() const { return blinkPhase_; }

    // Clock ids of scene nodes: -1 for null, 0 for "time", 1 for any other name.
    static int32_t GetClockId(const char* name);
    // t + the smoothed delta on clock 0, else t.
    float AdvanceClock(int32_t clockId, float t) const;

private:
    bool paused_ = false;
    double timeValue_ = 0.0;
    double rawDelta_ = 0.0;
    double smoothedDelta_ = 0.0;
    double frequency_;
    double samples_[kSamples];
    int32_t position_ = 0;
    float blinkPhase_ = 0.0f;
};

// A stopwatch on the performance counter.
class StopWatch {
public:
    void Start();
    double GetElapsed() const;  // seconds since Start

private:
    int64_t start_ = 0;
};
