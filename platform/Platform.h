// Start-up and shut-down of the platform layer. Backends and test hooks are
// chosen by environment variables only (the command line belongs to the game):
//   QH_VIDEO=sdl|headless     window backend (default sdl when built with SDL; sdl needs a display)
//   QH_EXIT_AFTER_FRAMES=N    WM_CLOSE to the main window once N frames have run
//   QH_FIXED_STEP_MS=n        a fake clock moving exactly n ms per frame; sleeps take no time
//   QH_INPUT_SCRIPT=file      scripted input (platform/win/InputScript.h)
//   QH_AUDIO=sdl|null         audio output (default sdl; null mixes on the platform clock)
//   QH_AUDIO_WAV=path         with the null output, the mixed audio is written there at Shutdown
//   QH_SHELL=system|record    links open with xdg-open (default) or are only recorded (platform/shell/Shell.h)
//   QH_DEBUG=1                debugger lines also go to stderr (platform/sys/Diag.h)
#pragma once

namespace platform {

// Reads the environment once, on the main thread, before any window exists.
// False (the reason on stderr) for a malformed hook or input script, and
// without a usable display unless QH_VIDEO=headless was asked for: the program
// then exits with InitFailureCode.
bool Init();

// After a failed Init: 2 for a malformed hook or input script, 1 without a display.
int InitFailureCode();

// Releases the backends, SDL, the signal handlers and the hooks.
void Shutdown();

// Set-up that a library above this one does with the platform (the HTTP
// layer's global state): registered before main, init runs at the end of a
// successful Init, shutdown (in the reverse order of registration) at Shutdown.
void AddLayerHooks(void (*init)(), void (*shutdown)());

}  // namespace platform
