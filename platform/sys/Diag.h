// Debugger output: traces that never go to the log file.
#pragma once

#include <functional>

namespace platform {

// Sends text to the debug sink. The default sink writes "dbg: " + text to stderr
// (the text is written as given: callers end their lines with "\n" themselves).
void DebugOutput(const char* text);

// Replaces the sink (tests capture the output); an empty function restores the default.
void SetDebugSink(std::function<void(const char*)> sink);

}  // namespace platform
