// The log and the debugger output captured for one test: LogCapture points
// the log at a fresh file of its own temporary folder, DebugCapture
// (tests/common/DebugCapture.h) collects what goes to the debugger; each puts
// things back when it goes.
#pragma once

#include <string>

#include "core/Log.h"
#include "tests/common/DebugCapture.h"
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

}  // namespace testutil
