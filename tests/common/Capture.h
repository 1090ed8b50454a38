// The log and the debugger output captured for one test: LogCapture points
// the log at a fresh file of its own temporary folder, DebugCapture collects
// what goes to the debugger; each puts things back when it goes.
#pragma once

#include <string>

#include "core/Log.h"
#include "platform/sys/Diag.h"
#include "tests/common/TempDir.h"

namespace testutil {

class LogCapture {
public:
    LogCapture() : path_(dir_ / "log.txt") { SetLogPath(path_); }
    ~LogCapture() { SetLogPath(""); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string Text() const { return ReadFile(path_); }

private:
    TempDir dir_;
    std::string path_;
};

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
