// C-runtime behaviour the engine relies on, the same on every machine.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kRandMax = 0x7FFF;

// The Windows runtime's generator: x = x * 214013 + 2531011 (mod 2^32),
// result (x >> 16) & 0x7FFF. The state is per thread and starts as after Srand(1).
void Srand(uint32_t seed);
int Rand();

// ASCII case-insensitive compare: both sides folded to lower case, compared as
// unsigned bytes (so "_" sorts before "a"). Returns <0, 0 or >0.
int Stricmp(const char* a, const char* b);

}  // namespace platform
