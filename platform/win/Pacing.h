// Presents that wait for the display's refresh, as a presentation interval of
// one does. A backend whose own present waits for the refresh needs nothing
// more; otherwise (a software renderer, Xvfb, SDL's offscreen driver, the
// headless backend) the layer waits before the present, with a sleep.
#pragma once

#include <cstdint>

#include "platform/win/Window.h"

namespace platform::win {

// Used when the display does not say its refresh rate.
constexpr int kDefaultRefreshHz = 60;

// Refresh slots one period apart, counted from the first paced present. Each
// present waits for the next slot; one that comes more than a period late
// starts the slots afresh (no burst of presents to catch up).
class PresentPacer {
public:
    // Sleeps (platform::Sleep, so a fake clock stands in) until the next slot
    // at refreshHz (kDefaultRefreshHz when 0 or less).
    void Wait(int refreshHz);
    // The next present starts new slots.
    void Reset() { started_ = false; }

private:
    int64_t Slot(int64_t index) const;

    bool started_ = false;
    int hz_ = 0;
    int64_t origin_ = 0;  // nanoseconds of slot 0
    int64_t next_ = 0;    // index of the next slot
};

// Pacing belongs to the running program: platform::Init turns it on, and tests
// that drive the layer by hand present at once unless they turn it on.
// Runs with a fixed step (QH_FIXED_STEP_MS) never wait.
void SetPresentPacing(bool on);

// Called by PresentPixels around a present that asks for vertical sync:
// before it (shown is false when the window keeps the picture it has, so that
// the backend presents nothing) and after the backend presented.
void PaceBeforePresent(WindowHandle window, bool shown);
void PaceAfterPresent(WindowHandle window);

}  // namespace platform::win
