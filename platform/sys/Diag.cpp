#include "platform/sys/Diag.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {

std::mutex g_sinkMutex;
std::function<void(const char*)> g_sink;

}  // namespace

void DebugOutput(const char* text) {
    if (!text) text = "";
    std::function<void(const char*)> sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) {
        sink(text);
    } else {
        std::fprintf(stderr, "dbg: %s", text);
    }
}

void SetDebugSink(std::function<void(const char*)> sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

}  // namespace platform
