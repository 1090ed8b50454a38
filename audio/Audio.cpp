// The audio library's seams and its test trace.
#include <atomic>

#include "audio/AudioHooks.h"

namespace audio {

namespace {
// Each hook is an atomic pointer, so one thread may install it while another calls it.
std::atomic<WindowSource> g_windowSource{nullptr};
std::atomic<ControlReader> g_controlReader{nullptr};
std::atomic<CallTrace> g_trace{nullptr};
}  // namespace

void SetWindowSource(WindowSource source) { g_windowSource = source; }

platform::win::WindowHandle GameWindow() {
    // Read once into a local, so the pointer tested is the pointer called even if SetWindowSource
    // runs in between.
    const WindowSource source = g_windowSource;
    return source ? source() : nullptr;
}

void SetControlReader(ControlReader reader) { g_controlReader = reader; }

bool ReadControl(const void* control, ControlReading* out) {
    const ControlReader reader = g_controlReader;
    // False without a control, a destination or a reader; otherwise the reader's own answer.
    return control && out && reader && reader(control, out);
}

void SetCallTrace(CallTrace trace) { g_trace = trace; }

bool IsTracing() { return g_trace.load() != nullptr; }

void Trace(const std::string& call) {
    if (const CallTrace trace = g_trace) trace(call);
}

}  // namespace audio
