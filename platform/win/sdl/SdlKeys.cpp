/*
 * Translates SDL key codes and scancodes into Windows virtual-key numbers, and makes SDL key
 * events out of key names. A translation tries the symbol for letters and digits, then the key's
 * place for punctuation and the digit row, then a table of the remaining symbols. Both tables
 * answer 0 for a key they do not list, and the caller relies on that to go on to the next step.
 * The order matters, because one key can match by symbol and by place with different results.
 */
#include <SDL.h>

#include "platform/win/Keys.h"
#include "platform/win/Sdl.h"

namespace platform::win {

namespace {

// Punctuation keys by their place on a US keyboard.
int VirtualKeyFromPlace(int32_t scancode) {
    switch (scancode) {
        case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
        case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
        case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
        case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
        case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
        case SDL_SCANCODE_SLASH: return VK_OEM_2;
        case SDL_SCANCODE_GRAVE: return VK_OEM_3;
        case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
        case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
        case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
        case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
        // Zero tests as false in VirtualKeyFromSdl, which then tries the next rule, so no listed
        // key may map to 0.
        default: return 0;
    }
}

// The last table asked, so its punctuation cases count only for keys that the place rules did not
// claim. A comma typed on the M key, for example, has a scancode missing from the place table and
// gets VK_OEM_COMMA here.
int VirtualKeyFromSymbol(int32_t keycode) {
    switch (keycode) {
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        // Left and right modifiers merge into the general code, so the result does not tell the
        // sides apart.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return VK_MENU;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_END: return VK_END;
        case SDLK_HOME: return VK_HOME;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_KP_0: return VK_NUMPAD0;
        // The numpad codes are consecutive: VK_NUMPAD0 is 0x60, so the 3 key gives 0x63.
        case SDLK_KP_1: return VK_NUMPAD0 + 1;
        case SDLK_KP_2: return VK_NUMPAD0 + 2;
        case SDLK_KP_3: return VK_NUMPAD0 + 3;
        case SDLK_KP_4: return VK_NUMPAD0 + 4;
        case SDLK_KP_5: return VK_NUMPAD0 + 5;
        case SDLK_KP_6: return VK_NUMPAD0 + 6;
        case SDLK_KP_7: return VK_NUMPAD0 + 7;
        case SDLK_KP_8: return VK_NUMPAD0 + 8;
        case SDLK_KP_9: return VK_NUMPAD9;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        case SDLK_F1: return VK_F1;
        // Function keys are consecutive too: F5 is VK_F1 + 4, that is 0x70 + 4 = 0x74.
        case SDLK_F2: return VK_F1 + 1;
        case SDLK_F3: return VK_F1 + 2;
        case SDLK_F4: return VK_F1 + 3;
        case SDLK_F5: return VK_F1 + 4;
        case SDLK_F6: return VK_F1 + 5;
        case SDLK_F7: return VK_F1 + 6;
        case SDLK_F8: return VK_F1 + 7;
        case SDLK_F9: return VK_F1 + 8;
        case SDLK_F10: return VK_F1 + 9;
        case SDLK_F11: return VK_F1 + 10;
        case SDLK_F12: return VK_F12;
        // Punctuation typed at another place (other layouts): by its US meaning.
        case SDLK_SEMICOLON: return VK_OEM_1;
        case SDLK_EQUALS: return VK_OEM_PLUS;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_BACKQUOTE: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE: return VK_OEM_7;
        default: return 0;
    }
}

}  // namespace

int VirtualKeyFromSdl(int32_t keycode, int32_t scancode) {
    // Letters and digits by the symbol the layout gives them.
    if (keycode >= SDLK_a && keycode <= SDLK_z) return keycode - SDLK_a + 'A';
    // SDL's digit key codes are the ASCII characters, which are also the Windows virtual-key
    // numbers, so no conversion is needed.
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return keycode;
    // Punctuation by place, so shortcuts sit where a US keyboard has them.
    if (int vk = VirtualKeyFromPlace(scancode)) return vk;
    // The digit row of layouts whose unshifted symbols are not digits.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    // SDL places 0 after 9 in its scancodes, so the formula above would turn it into ':' and it
    // needs its own line.
    if (scancode == SDL_SCANCODE_0) return '0';
    // Reached after the digit row: a key at the 6 place whose symbol is a minus has already
    // returned '6' rather than VK_OEM_MINUS.
    return VirtualKeyFromSymbol(keycode);
}

// Looks the name up twice, as a symbol and as a place. SDL gives 0 for a name it does not know, so
// one half may be found without the other.
SdlKey SdlKeyFromName(const char* name) {
    SdlKey key;
    if (!name) return key;
    key.keycode = SDL_GetKeyFromName(name);
    key.scancode = SDL_GetScancodeFromName(name);
    return key;
}

// Refuses a name only when both lookups gave 0. The Alt state is put in this event's modifiers
// alone; no separate Alt key event is pushed.
bool PushSdlKeyForTests(const char* name, bool down, bool altInState) {
    const SdlKey key = SdlKeyFromName(name);
    if (key.keycode == 0 && key.scancode == 0) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key.keycode;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(key.scancode);
    e.key.keysym.mod = altInState ? KMOD_LALT : KMOD_NONE;
    // SDL_PushEvent gives 1 when the event was queued, 0 when an event filter dropped it and a
    // negative number on an error, so only 1 counts as success.
    return SDL_PushEvent(&e) == 1;
}

}  // namespace platform::win
