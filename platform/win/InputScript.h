// Input scripts: frame-numbered mouse, key and window events for runs without a
// person (QH_INPUT_SCRIPT). UTF-8 text, one event per line:
//   <frame> move <x> <y>                    pointer to client (x, y)
//   <frame> down|up|dblclk left|right|middle
//   <frame> keydown <vk> [text]             vk decimal or 0x-hex; the text (UTF-8) travels with the key
//   <frame> keyup <vk>
//   <frame> altenter
//   <frame> focus on|off
//   <frame> minimize | restore | close
// Frames count from 0 and never go down; blank lines and lines starting with
// '#' are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win {

struct ScriptEvent {
    enum class Kind { Move, Down, Up, DoubleClick, KeyDown, KeyUp, AltEnter, Focus, Minimize, Restore, Close };
    uint64_t frame = 0;
    Kind kind = Kind::Move;
    int x = 0, y = 0;        // Move
    int button = 0;          // Down, Up, DoubleClick: 0 left, 1 right, 2 middle
    int vk = 0;              // KeyDown, KeyUp
    std::u16string text;     // KeyDown
    bool on = false;         // Focus
    int line = 0;            // source line (1-based)
};

struct ScriptError {
    int line = 0;
    std::string reason;
};

// Parses a whole script. On a malformed line: false, with its number and the reason.
bool ParseInputScript(std::string_view text, std::vector<ScriptEvent>* events, ScriptError* error);

// The events as script lines, one each ("<frame> <event> ..."): a script that
// parses back to the same events (kind, frame and arguments; the source lines
// become the printed ones). A key's text is printed as UTF-8 after one blank;
// one ending in a carriage return gets one more, which the reader takes as
// the line's end.
std::string FormatInputScript(const std::vector<ScriptEvent>& events);

// Reads and parses a script file. On failure: false and a message
// "<file>:<line>: <reason>" (or "<file>: <reason>" when it cannot be read).
bool LoadInputScript(const std::string& path, std::vector<ScriptEvent>* events, std::string* message);

}  // namespace platform::win
