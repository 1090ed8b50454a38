/*
 * Supplies a per-thread pseudo-random sequence and an ASCII-only case-blind compare, neither
 * depending on the locale.
 */
#include "platform/base/Crt.h"

namespace platform {

namespace {
thread_local uint32_t t_randState = 1;
}

void Srand(uint32_t seed) { t_randState = seed; }

int Rand() {
    // Unsigned arithmetic wraps modulo 2^32. From state 1 the new state is 2745024, and its upper
    // half gives 41.
    t_randState = t_randState * 214013u + 2531011u;
    return static_cast<int>((t_randState >> 16) & 0x7FFFu);
}

int Stricmp(const char* a, const char* b) {
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    for (;; ++ua, ++ub) {
        unsigned ca = *ua, cb = *ub;
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        if (ca == 0) return 0;
    }
}

}  // namespace platform
