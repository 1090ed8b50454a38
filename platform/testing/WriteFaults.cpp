/*
 * Counts and records the process's file-write steps through a hook, and makes one chosen step fail
 * or kills the process there. Arming resets the count before it installs the hook, so numbering
 * starts again at 1. The hook and the functions that arm, clear and read share their state under
 * one mutex. A child process can arm itself from an environment variable.
 */
#include "platform/testing/WriteFaults.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::testing {

namespace {

std::mutex g_mutex;
int g_seen = 0;
int g_faultStep = 0;
WriteFault g_fault = WriteFault::Fail;
std::vector<std::string> g_record;

bool Hook(WriteStep step, const std::string& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_seen;
    g_record.push_back(std::string(WriteStepName(step)) + " " + path);
    // The count is at least 1 by now, so step 0 never matches; step 3 lets two steps pass and
    // faults the third.
    if (g_seen != g_faultStep) return true;
    if (g_fault == WriteFault::Kill) ::kill(::getpid(), SIGKILL);
    return false;
}

}  // namespace

void InjectWriteFault(int step, WriteFault fault) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_seen = 0;
        g_faultStep = step;
        g_fault = fault;
        g_record.clear();
    }
    SetWriteStepHook(&Hook);
}

void ClearWriteFaults() {
    SetWriteStepHook(nullptr);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_seen = 0;
    g_faultStep = 0;
    g_record.clear();
}

int WriteStepsSeen() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_seen;
}

std::vector<std::string> WriteStepsRecorded() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_record;
}

bool InjectWriteFaultFromEnvironment() {
    const char* value = std::getenv(kWriteFaultVariable);
    if (!value || !*value) return true;
    WriteFault fault;
    if (std::strncmp(value, "kill:", 5) == 0)
        fault = WriteFault::Kill;
    else if (std::strncmp(value, "fail:", 5) == 0)
        fault = WriteFault::Fail;
    else
        return false;
    char* end = nullptr;
    const long step = std::strtol(value + 5, &end, 10);
    // Rejects "kill:" without digits, "fail:3x" and "fail:-1".
    if (end == value + 5 || *end != '\0' || step < 0) return false;
    InjectWriteFault(static_cast<int>(step), fault);
    return true;
}

}  // namespace platform::testing
