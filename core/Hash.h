// The 32-bit name hash of texture names, functor keys and binary-document
// attribute names.
#pragma once

#include <cstdint>

// h = 0; for every byte c of the text (unsigned), the terminating NUL included:
// t = h + c, h = t - rotl32(t, 13), all modulo 2^32. "abc" gives 0x4DA0ADB7, "" 0.
inline uint32_t HashName(const char* text) {
    uint32_t h = 0;
    if (!text) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (;; ++p) {
        uint32_t t = h + *p;
        h = t - ((t << 13) | (t >> 19));
        if (*p == 0) break;
    }
    return h;
}
