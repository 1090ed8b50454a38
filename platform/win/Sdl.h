// The SDL2 window backend (built with QH_WITH_SDL only). This header needs no
// SDL header: SDL key codes travel as plain integers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Backend.h"

namespace platform::win {

// Starts SDL's video subsystem (main thread) and makes the backend. Null when
// there is no usable display: SDL_VIDEODRIVER unset, SDL is kept to the window
// systems that DISPLAY (X11, also XWayland) or WAYLAND_DISPLAY name, and null
// when neither is set or answers (SDL would otherwise fall back to its
// invisible offscreen driver). A driver that SDL_VIDEODRIVER names ("dummy",
// "offscreen" for tests) is used as asked. The displays that were named but
// could not be opened are added to unanswered (DISPLAY's value, then
// WAYLAND_DISPLAY's), so that the caller can tell them from no display at all.
std::unique_ptr<IWindowBackend> CreateSdlBackend(std::vector<std::string>* unanswered = nullptr);

// Tests: the colour cursors the SDL backends asked SDL for (once per loaded
// cursor shown, LoadCursor) and how many they hold until the cursor is
// destroyed or the backend goes (a driver without cursors refuses them: the
// arrow stands in, and the refusal is held alike, not asked again).
struct SdlCursorTally {
    int asked = 0;
    int held = 0;
};
SdlCursorTally SdlCursors();

// Ends every SDL subsystem still running (at shut-down, after the backends are gone).
void QuitSdl();

// Key map: SDL key code (the symbol) and scan code (the place on the keyboard)
// to a virtual key; 0 for keys without one. Letters and digits go by symbol,
// punctuation by its place on a US keyboard.
int VirtualKeyFromSdl(int32_t keycode, int32_t scancode);

// SDL's key code and scan code of a key named as SDL names it ("A", "Keypad 0",
// "Left Shift", ";"), as a US layout types it. Needs no display (tests).
struct SdlKey {
    int32_t keycode = 0;
    int32_t scancode = 0;
};
SdlKey SdlKeyFromName(const char* name);

// Queues a key event as the window system sends it, for tests of the
// backend's key handling (a quick Alt+Enter chord): the key named as SDL
// names it, pressed or let go, with Alt in the event's modifier state or not.
// False when the name is unknown or SDL refuses the event.
bool PushSdlKeyForTests(const char* name, bool down, bool altInState);

}  // namespace platform::win
