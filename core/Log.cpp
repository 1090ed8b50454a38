/*
 * Appends formatted lines to a log file and supplies null-tolerant string helpers. The log path is
 * shared by all threads and changed under a mutex; while it is empty, LogPrintf still formats its
 * text and then drops it. The formatters return thread-local buffers, so threads never overwrite
 * each other's results. Both number functions run the same ParseDecimal template.
 */
#include "core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/base/Crt.h"
#include "platform/sys/Fs.h"

namespace {
std::string g_logPath;
std::mutex g_logMutex;

constexpr size_t kMessageSize = 512;
constexpr size_t kWideSize = 1024;

template <class Char>
int32_t ParseDecimal(const Char* text) {
    // Each leading '-' recurses, so "--5" gives 5. The negation is unsigned because negating
    // -2147483648 as a signed value would be undefined.
    if (*text == '-') return static_cast<int32_t>(0u - static_cast<uint32_t>(ParseDecimal(text + 1)));
    // -1 means that no digit was read yet. A value that wraps negative looks the same to the loop,
    // so the next digit starts over from 0: "2147483648" gives -2147483648, "21474836485" gives 5.
    int32_t result = -1;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Wrap like the 32-bit arithmetic it stands for, without signed overflow.
        uint32_t base = result < 0 ? 0u : static_cast<uint32_t>(result);
        result = static_cast<int32_t>(base * 10u + static_cast<uint32_t>(*text - '0'));
    }
    return result;
}
}  // namespace

void SetLogPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logPath = path;
}

const std::string& GetLogPath() { return g_logPath; }

void LogPrintf(const char* format, ...) {
    // One byte more than VFormat is told of, which leaves room for the line break.
    char line[kMessageSize + 1];
    va_list args;
    va_start(args, format);
    int n = platform::VFormat(line, kMessageSize, format, args);
    va_end(args);
    if (n < 0) n = 0;
    // Replaces the terminator, so the write below has to go by length.
    line[n] = '\n';

    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logPath.empty()) return;
    FILE* f = platform::Open(g_logPath, "at");
    if (!f) return;
    fwrite(line, 1, static_cast<size_t>(n) + 1, f);
    fclose(f);
}

namespace {
// Formats into a per-thread buffer of one of the two 8-bit formatters.
template <int Which>
const char* FormatToThreadBuffer(const char* format, va_list args) {
    // Each value of Which instantiates a function with its own buffer, so a DebugFormat call
    // leaves a StrFormat result intact.
    thread_local char buffer[kMessageSize];
    platform::VFormat(buffer, sizeof buffer, format, args);
    return buffer;
}
}  // namespace

const char* StrFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* result = FormatToThreadBuffer<0>(format, args);
    va_end(args);
    return result;
}

const char* DebugFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* result = FormatToThreadBuffer<1>(format, args);
    va_end(args);
    return result;
}

const char16_t* WStrFormat(const char16_t* format, ...) {
    thread_local char16_t buffer[kWideSize];
    va_list args;
    va_start(args, format);
    platform::VFormatW(buffer, kWideSize, format, args);
    va_end(args);
    return buffer;
}

bool StrStartsWith(const char* text, const char* prefix) {
    if (!text) return false;
    if (!prefix) return true;
    for (; *prefix; ++prefix, ++text)
        if (*text != *prefix) return false;  // also false when text ends first
    return true;
}

bool WStrStartsWith(const char16_t* text, const char16_t* prefix) {
    if (!text) return false;
    if (!prefix) return true;
    for (; *prefix; ++prefix, ++text)
        if (*text != *prefix) return false;
    return true;
}

int SafeStrCmp(const char* a, const char* b) {
    if (a && b) return strcmp(a, b);
    if (!a && !b) return 0;
    // Null sorts before every text, the empty one included.
    return a ? 1 : -1;
}

int SafeStrICmp(const char* a, const char* b) {
    if (a && b) return platform::Stricmp(a, b);
    if (!a && !b) return 0;
    return a ? 1 : -1;
}

int32_t StrToInt(const char* text) {
    if (!text) return -1;
    return ParseDecimal(text);
}

int32_t WStrToInt(const char16_t* text) {
    if (!text) {
        LogPrintf("Can't atoi");
        return -1;
    }
    return ParseDecimal(text);
}
