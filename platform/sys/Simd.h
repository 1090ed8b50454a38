// The vector instruction level the pixel kernels use. Every kernel has a plain
// C++ reference that defines its result; the SSE2 and AVX2 forms compute the
// same bytes, faster. The level is the best the CPU has, lowered by the
// environment variable QH_SIMD=scalar|sse2|avx2 (read once, on first use).
#pragma once

namespace platform::simd {

enum class Level : int { Scalar = 0, Sse2 = 1, Avx2 = 2 };

// The best level this CPU runs (SSE2 is part of every x86-64 CPU).
Level Best();

// The level kernels use now: min(Best(), QH_SIMD) unless a test forced one.
Level Active();

// Tests: runs the kernels at this level (clamped to Best()) from now on.
void ForceLevel(Level level);
// Tests: back to the level of the environment.
void ResetLevel();

const char* Name(Level level);

}  // namespace platform::simd
