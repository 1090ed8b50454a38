// Virtual-key codes: the numbers key messages carry in wParam. Data files and
// shortcuts compare these numbers, so they keep their documented values.
#pragma once

#include <cstdint>

namespace platform::win {

enum : uint8_t {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,  // Alt
    VK_PAUSE = 19,
    VK_CAPITAL = 20,  // Caps Lock
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,  // Page Up
    VK_NEXT = 34,   // Page Down
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    // '0'-'9' are 48-57 and 'A'-'Z' are 65-90: the characters themselves.
    VK_NUMPAD0 = 96,
    VK_NUMPAD9 = 105,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,
    VK_F4 = 115,
    VK_F12 = 123,
    // Punctuation, named by the key's place on a US keyboard.
    VK_OEM_1 = 186,       // ;
    VK_OEM_PLUS = 187,    // =
    VK_OEM_COMMA = 188,   // ,
    VK_OEM_MINUS = 189,   // -
    VK_OEM_PERIOD = 190,  // .
    VK_OEM_2 = 191,       // /
    VK_OEM_3 = 192,       // `
    VK_OEM_4 = 219,       // [
    VK_OEM_5 = 220,       // backslash
    VK_OEM_6 = 221,       // ]
    VK_OEM_7 = 222,       // '
};

}  // namespace platform::win
