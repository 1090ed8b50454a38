// Debugger output: traces that never go to the log file.
#pragma once

#include <functional>

namespace platform {

// Sends text to the debug sink. A sink set with SetDebugSink gets every text.
// Without one, "dbg: " + text goes to stderr while the terminal copy is on
// (QH_DEBUG=1, read once by platform::Init), and nowhere otherwise: a player's
// terminal stays free of the program's traces. The text is written as given:
// callers end their lines with "\n" themselves.
void DebugOutput(const char* text);

// Replaces the sink (tests and tools capture the output); an empty function
// restores the default.
void SetDebugSink(std::function<void(const char*)> sink);

// The default sink's terminal copy (off until platform::Init reads QH_DEBUG).
void SetDebugTerminal(bool on);
bool IsDebugTerminal();

// QH_DEBUG's value: "1" on; unset, empty or "0" off; anything else off with
// one line on stderr that says so.
void DebugTerminalFromEnvironment();

}  // namespace platform
