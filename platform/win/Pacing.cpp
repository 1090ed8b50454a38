#include "platform/win/Pacing.h"

#include "platform/sys/Clock.h"
#include "platform/win/Internal.h"

namespace platform::win {

namespace {
constexpr int64_t kSecondNs = 1000000000;
constexpr int64_t kMillisecondNs = 1000000;
}  // namespace

// Slot times from the origin, so that rounding never adds up: at 60 Hz sixty
// slots take exactly one second.
int64_t PresentPacer::Slot(int64_t index) const { return origin_ + index * kSecondNs / hz_; }

void PresentPacer::Wait(int refreshHz) {
    const int hz = refreshHz > 0 ? refreshHz : kDefaultRefreshHz;
    const int64_t now = PerformanceCounter();
    if (!started_ || hz != hz_) {
        started_ = true;
        hz_ = hz;
        origin_ = now;
        next_ = 1;
        return;
    }
    const int64_t due = Slot(next_);
    if (now - due >= Slot(next_ + 1) - due) {
        // More than a period late (a long frame, a pause): new slots from now.
        origin_ = now;
        next_ = 1;
        return;
    }
    // Sleeps are whole milliseconds: rounded up, never short of the slot; the
    // slots themselves stay exact.
    if (now < due) Sleep(static_cast<uint32_t>((due - now + kMillisecondNs - 1) / kMillisecondNs));
    ++next_;
}

void SetPresentPacing(bool on) {
    Layer& l = L();
    l.pacing = on;
    l.pacer.Reset();
}

void PaceBeforePresent(WindowHandle window, bool shown) {
    Layer& l = L();
    if (!l.pacing || l.hooks.fixedStepMs >= 0) return;
    IWindowBackend& backend = Backend();
    if (shown && backend.WaitsForRefresh(window)) return;  // PaceAfterPresent
    l.pacer.Wait(backend.RefreshRate());
}

void PaceAfterPresent(WindowHandle window) {
    Layer& l = L();
    if (!l.pacing || l.hooks.fixedStepMs >= 0) return;
    IWindowBackend& backend = Backend();
    if (!backend.WaitsForRefresh(window)) return;
    // The backend's present waited for a refresh: slots start there, for the
    // presents it does not make (pictures the window keeps).
    l.pacer.Reset();
    l.pacer.Wait(backend.RefreshRate());
}

}  // namespace platform::win
