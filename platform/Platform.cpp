#include "platform/Platform.h"

#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Rows.h"
#include "platform/dsound/DSound.h"
#include "platform/shell/Shell.h"
#include "platform/sys/Diag.h"
#include "platform/sys/PngWrite.h"
#include "platform/win/Backend.h"
#include "platform/win/Backends.h"
#include "platform/win/BoxClose.h"
#include "platform/win/Headless.h"
#include "platform/win/Internal.h"
#include "platform/win/Pacing.h"
#include "platform/win/Window.h"

namespace platform {

namespace {

bool g_initialised = false;
int g_failureCode = 0;  // the exit code after a failed Init
std::string g_screenshotPath;  // QH_SCREENSHOT
bool g_signalsInstalled = false;
struct sigaction g_previousInt;
struct sigaction g_previousTerm;

void OnTerminationSignal(int) {
    // Only an atomic store: the queue turns it into WM_CLOSE, so the normal exit sequence runs.
    win::RequestCloseFromSignal();
    // An open message box closes as its OK would (async-signal safe).
    win::CloseOpenBoxFromSignal();
}

void InstallSignalHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
    g_signalsInstalled = true;
}

void RestoreSignalHandlers() {
    if (!g_signalsInstalled) return;
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    g_signalsInstalled = false;
}

struct LayerHooks {
    void (*init)();
    void (*shutdown)();
};

// Filled before main by static registrations: a function-local list, so the
// order of static initialisation between files does not matter.
std::vector<LayerHooks>& RegisteredLayerHooks() {
    static std::vector<LayerHooks> hooks;
    return hooks;
}

// A whole number >= 0 from the environment; unset leaves *value alone.
bool ReadCount(const char* name, int64_t* value) {
    const char* text = std::getenv(name);
    if (!text || !*text) return true;
    int64_t result = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9' || result > (std::numeric_limits<int64_t>::max() - (*p - '0')) / 10) {
            std::fprintf(stderr, "%s: expected a whole number of 0 or more, got '%s'\n", name, text);
            return false;
        }
        result = result * 10 + (*p - '0');
    }
    *value = result;
    return true;
}

// QH_SCREENSHOT: the last presented frame, as the back buffer showed it (RGB).
void WriteScreenshot() {
    if (g_screenshotPath.empty()) return;
    const win::Image frame = win::LastPresented();
    if (frame.pixels.empty()) {
        std::fprintf(stderr, "QH_SCREENSHOT: no frame was presented; %s not written\n", g_screenshotPath.c_str());
        return;
    }
    std::string error;
    if (!WritePngFile(g_screenshotPath, frame.pixels.data(), frame.width, frame.height, false, &error))
        std::fprintf(stderr, "QH_SCREENSHOT: %s\n", error.c_str());
}

// Null when there is no usable display: an invisible run nobody asked for
// would never end by itself. The displays named but not answering go to
// unanswered.
std::unique_ptr<win::IWindowBackend> MakeWindowBackend(std::vector<std::string>* unanswered) {
    const win::WindowBackendRow* row = win::DefaultWindowBackend();
    const char* asked = std::getenv("QH_VIDEO");
    if (asked && *asked) {
        if (const win::WindowBackendRow* named = win::FindWindowBackend(asked)) {
            row = named;
        } else {
            std::fprintf(stderr, "QH_VIDEO: unknown backend '%s' (%s); using the default\n", asked,
                         NamesJoined(win::WindowBackendNames()).c_str());
        }
    }
    if (!row) return std::make_unique<win::HeadlessBackend>();
    return row->make(unanswered);
}

}  // namespace

bool Init() {
    if (g_initialised) return true;

    // Debugger lines reach the terminal only when asked for (QH_DEBUG=1).
    DebugTerminalFromEnvironment();

    // Test hooks first: a malformed one stops the program before any window opens.
    g_failureCode = 2;
    win::FrameHooks hooks;
    if (!ReadCount("QH_EXIT_AFTER_FRAMES", &hooks.exitAfterFrames)) return false;
    if (!ReadCount("QH_FIXED_STEP_MS", &hooks.fixedStepMs)) return false;
    if (const char* script = std::getenv("QH_INPUT_SCRIPT")) hooks.inputScript = script;
    const char* screenshot = std::getenv("QH_SCREENSHOT");
    g_screenshotPath = screenshot ? screenshot : "";
    win::ResetForTests();
    // The window layer's copy of each frame is read back only for the
    // screenshot; without one asked for, the copy would be memory for nothing.
    win::KeepPresentedFrames(!g_screenshotPath.empty());
    if (!win::SetFrameHooks(hooks)) return false;

    // Window backend (QH_VIDEO).
    std::vector<std::string> unanswered;
    std::unique_ptr<win::IWindowBackend> backend = MakeWindowBackend(&unanswered);
    if (!backend) {
        // A display that is named but does not answer is not a missing one:
        // the advice to set DISPLAY would send the player the wrong way.
        for (const std::string& display : unanswered) std::fprintf(stderr, "cannot open display %s\n", display.c_str());
        if (unanswered.empty())
            std::fprintf(stderr, "no display: set DISPLAY, or QH_VIDEO=headless to run without a window\n");
        win::ResetForTests();  // no fixed-step clock left behind
        g_failureCode = 1;
        return false;
    }
    win::SetBackend(std::move(backend));
    // Presents with vertical sync wait for the display's refresh (never in fixed-step runs).
    win::SetPresentPacing(true);

    // Audio output (QH_AUDIO, QH_AUDIO_WAV) and the shell backend (QH_SHELL).
    dsound::InitFromEnvironment();
    shell::InitFromEnvironment();

    InstallSignalHandlers();
    for (const LayerHooks& hooks : RegisteredLayerHooks())
        if (hooks.init) hooks.init();
    g_initialised = true;
    return true;
}

int InitFailureCode() { return g_failureCode; }

void AddLayerHooks(void (*init)(), void (*shutdown)()) { RegisteredLayerHooks().push_back({init, shutdown}); }

void Shutdown() {
    if (!g_initialised) return;
    WriteScreenshot();  // before the window layer forgets its last frame
    const std::vector<LayerHooks>& layers = RegisteredLayerHooks();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (it->shutdown) it->shutdown();
    // The output closes (a capture is written) while the clock and SDL still run.
    dsound::Shutdown();
    shell::SetBackend(nullptr);

    RestoreSignalHandlers();
    win::ShutdownLayer();
    win::QuitWindowBackends();
    g_initialised = false;
}

}  // namespace platform
