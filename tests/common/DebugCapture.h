// What goes to the debugger output, collected for one test; put back when the
// capture goes.
#pragma once

#include <string>

#include "platform/sys/Diag.h"

namespace testutil {

class DebugCapture {
public:
    DebugCapture() {
        platform::SetDebugSink([this](const char* text) { text_ += text; });
    }
    ~DebugCapture() { platform::SetDebugSink(nullptr); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;
    const std::string& Text() const { return text_; }
    // How often needle stands in the output.
    int Count(const std::string& needle) const {
        int n = 0;
        for (size_t at = text_.find(needle); at != std::string::npos; at = text_.find(needle, at + 1)) ++n;
        return n;
    }

private:
    std::string text_;
};

}  // namespace testutil
