/*
 * Picks the instruction level for the pixel kernels. Active returns a forced level if one is set,
 * else the environment's choice, itself limited by what the CPU supports. Detection and the
 * environment lookup each run once and are cached.
 */
#include "platform/sys/Simd.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::simd {

namespace {

Level DetectBest() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Level::Avx2;
    if (__builtin_cpu_supports("sse2")) return Level::Sse2;
#endif
    return Level::Scalar;
}

// Relies on the enum's values rising with capability: on an SSE2 CPU, Avx2 (2) exceeds Best() (1)
// and becomes Sse2.
Level Clamp(Level level) { return static_cast<int>(level) > static_cast<int>(Best()) ? Best() : level; }

Level FromEnvironment() {
    const char* text = std::getenv("QH_SIMD");
    if (!text || !*text) return Best();
    if (std::strcmp(text, "scalar") == 0) return Level::Scalar;
    if (std::strcmp(text, "sse2") == 0) return Clamp(Level::Sse2);
    if (std::strcmp(text, "avx2") == 0) return Clamp(Level::Avx2);
    std::fprintf(stderr, "QH_SIMD=%s is not scalar, sse2 or avx2; using %s\n", text, Name(Best()));
    return Best();
}

Level EnvironmentLevel() {
    static const Level level = FromEnvironment();
    return level;
}

// -1: follow the environment.
std::atomic<int> g_forced{-1};

}  // namespace

Level Best() {
    static const Level best = DetectBest();
    return best;
}

Level Active() {
    // Relaxed order is enough, as the number stands alone and publishes no other data.
    int forced = g_forced.load(std::memory_order_relaxed);
    return forced >= 0 ? static_cast<Level>(forced) : EnvironmentLevel();
}

// Clamped before it is stored, so Active can cast the value back unchecked.
void ForceLevel(Level level) { g_forced.store(static_cast<int>(Clamp(level)), std::memory_order_relaxed); }

void ResetLevel() { g_forced.store(-1, std::memory_order_relaxed); }

const char* Name(Level level) {
    switch (level) {
        case Level::Scalar: return "scalar";
        case Level::Sse2: return "sse2";
        case Level::Avx2: return "avx2";
    }
    return "?";
}

}  // namespace platform::simd
