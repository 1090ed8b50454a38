/*
 * Keeps one process-wide call log, built on first use, behind an atomic on/off switch.
 */
#include "core/StandIn.h"

#include <atomic>

namespace {
std::atomic<bool> g_recording{false};
}

std::vector<std::string>& StandInCalls() {
    static std::vector<std::string> calls;
    return calls;
}

void SetStandInRecording(bool on) { g_recording = on; }

bool IsStandInRecording() { return g_recording; }
