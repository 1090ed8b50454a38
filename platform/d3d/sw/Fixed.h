// The fixed point of the replay: a primitive's attribute planes (doubles)
// become integers where each span starts. ToFixed is the definition; the
// pair form computes the same integers two at a time.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::d3d::sw {

// floor(x) for |x| < 2^62, without a library call.
inline int64_t Floor(double x) {
    int64_t i = static_cast<int64_t>(x);
    return i - (static_cast<double>(i) > x);
}

// floor(v * scale + 0.5), v * scale clamped to [-limit, limit] first (NaN: -limit).
inline int64_t ToFixed(double v, double scale, int64_t limit) {
    double x = v * scale;
    double lim = static_cast<double>(limit);
    if (!(x >= -lim)) x = -lim;  // also NaN
    if (x > lim) x = lim;
    return Floor(x + 0.5);
}

#if defined(__SSE2__)
// Largest limit ToFixedPair takes.
constexpr int64_t kPairLimit = int64_t(1) << 50;

// ToFixed of both lanes of v with the scales of scale, for limit <= kPairLimit.
// The clamp is max then min (max answers its second operand for NaN, as the
// reference's test does); floor adds 1.5 * 2^52, which rounds any |y| < 2^51
// to the nearest integer r in the low bits of the sum (one unit per step
// there), and takes one off where r > y.
inline __m128i ToFixedPair(__m128d v, __m128d scale, int64_t limit) {
    const __m128d lim = _mm_set1_pd(static_cast<double>(limit));
    const __m128d magic = _mm_set1_pd(6755399441055744.0);
    __m128d x = _mm_mul_pd(v, scale);
    x = _mm_min_pd(_mm_max_pd(x, _mm_sub_pd(_mm_setzero_pd(), lim)), lim);
    const __m128d y = _mm_add_pd(x, _mm_set1_pd(0.5));
    const __m128d sum = _mm_add_pd(y, magic);
    const __m128d r = _mm_sub_pd(sum, magic);
    const __m128i i = _mm_sub_epi64(_mm_castpd_si128(sum), _mm_castpd_si128(magic));
    return _mm_add_epi64(i, _mm_castpd_si128(_mm_cmpgt_pd(r, y)));  // all ones: -1
}
#endif

}  // namespace platform::d3d::sw
