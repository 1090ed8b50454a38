/*
 * Text goes to the installed sink if there is one, else to stderr when the terminal flag is on,
 * else nowhere. A mutex guards the sink and the terminal flag is atomic, so either may change
 * while other threads print.
 */
#include "platform/sys/Diag.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::mutex g_sinkMutex;
std::function<void(const char*)> g_sink;
std::atomic<bool> g_terminal{false};

}  // namespace

void DebugOutput(const char* text) {
    if (!text) text = "";
    std::function<void(const char*)> sink;
    {
        // The sink is copied under the lock and called after its release, so a sink may itself
        // call SetDebugSink without deadlock; one just replaced may still get a call.
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) {
        sink(text);
    } else if (g_terminal.load(std::memory_order_relaxed)) {
        std::fprintf(stderr, "dbg: %s", text);
    }
}

void SetDebugSink(std::function<void(const char*)> sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void SetDebugTerminal(bool on) { g_terminal.store(on, std::memory_order_relaxed); }

bool IsDebugTerminal() { return g_terminal.load(std::memory_order_relaxed); }

void DebugTerminalFromEnvironment() {
    const char* value = std::getenv("QH_DEBUG");
    const bool on = value && std::strcmp(value, "1") == 0;
    if (value && *value && !on && std::strcmp(value, "0") != 0)
        std::fprintf(stderr, "QH_DEBUG: expected 0 or 1, got '%s'; debugger lines stay off the terminal\n", value);
    SetDebugTerminal(on);
}

}  // namespace platform
