// The 32-bit name hash shared by texture names and the attribute names of
// binary documents.
#pragma once

#include <cstdint>

// h = 0; for every byte c of the text (as unsigned, the terminating NUL
// included): t = h + c, h = t - rotl32(t, 13), all modulo 2^32.
// "abc" gives 0x4DA0ADB7; "" gives 0.
inline uint32_t HashName(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    uint32_t h = 0;
    for (;;) {
        const uint32_t c = *p;
        const uint32_t t = h + c;
        h = t - ((t << 13) | (t >> 19));
        if (c == 0) return h;
        ++p;
    }
}
