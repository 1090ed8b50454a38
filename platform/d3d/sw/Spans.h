// The fast paths' inner loops over a row of pixels. Each computes exactly the
// per-pixel functions of Pixel.h (integer arithmetic only): eight pixels at a
// time at the AVX2 level, four at the SSE2 level, one at a time at the scalar
// level (see platform::simd).
#pragma once

#include <cstdint>

#include "platform/d3d/sw/Pixel.h"
#include "platform/d3d/sw/SpanKernels.h"
#include "platform/sys/Simd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::d3d::sw {

#if defined(__SSE2__)
namespace simd {

// round(x * f / 255) on 16-bit lanes holding 8-bit values, as Mul255: with
// t = x f + 128 (at most 65153), (t + (t >> 8)) >> 8 is (257 t) >> 16, the
// high half of an unsigned 16-bit product.
inline __m128i Mul255(__m128i x, __m128i f) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, f), _mm_set1_epi16(128));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// Each pixel's alpha in all four of its 16-bit lanes.
inline __m128i SpreadAlpha(__m128i px16) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF); }

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace simd
#endif

// dst = NormalBlendPixel(src, dst) | orMask.
inline void NormalSpan(::platform::simd::Level level, uint32_t* dst, const uint32_t* src, int n, uint32_t orMask) {
    int i = 0;
    if (level == ::platform::simd::Level::Avx2) i = NormalSpanAvx2(dst, src, n, orMask);
#if defined(__SSE2__)
    if (level >= ::platform::simd::Level::Sse2) {
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), orv = _mm_set1_epi32(int(orMask));
        for (; i + 4 <= n; i += 4) {
            __m128i s = simd::Load(src + i), d = simd::Load(dst + i);
            __m128i out[2];
            for (int h = 0; h < 2; ++h) {
                __m128i s16 = h ? _mm_unpackhi_epi8(s, zero) : _mm_unpacklo_epi8(s, zero);
                __m128i d16 = h ? _mm_unpackhi_epi8(d, zero) : _mm_unpacklo_epi8(d, zero);
                __m128i a = simd::SpreadAlpha(s16);
                out[h] = _mm_add_epi16(simd::Mul255(s16, a), simd::Mul255(d16, _mm_sub_epi16(full, a)));
            }
            simd::Store(dst + i, _mm_or_si128(_mm_packus_epi16(out[0], out[1]), orv));
        }
    }
#endif
    for (; i < n; ++i) dst[i] = NormalBlendPixel(src[i], dst[i]) | orMask;
}

// dst = AddPixel(src, dst) | orMask.
inline void AddSpan(::platform::simd::Level level, uint32_t* dst, const uint32_t* src, int n, uint32_t orMask) {
    int i = 0;
    if (level == ::platform::simd::Level::Avx2) i = AddSpanAvx2(dst, src, n, orMask);
#if defined(__SSE2__)
    if (level >= ::platform::simd::Level::Sse2) {
        const __m128i orv = _mm_set1_epi32(int(orMask));
        for (; i + 4 <= n; i += 4)
            simd::Store(dst + i, _mm_or_si128(_mm_adds_epu8(simd::Load(src + i), simd::Load(dst + i)), orv));
    }
#endif
    for (; i < n; ++i) dst[i] = AddPixel(src[i], dst[i]) | orMask;
}

// dst = src | orMask, in place of the scalar forward loop: the vector form
// only where that loop never reads what it wrote (dst before src, or apart).
inline void OrCopySpan(::platform::simd::Level level, uint32_t* dst, const uint32_t* src, int n, uint32_t orMask) {
    int i = 0;
#if defined(__SSE2__)
    if (level >= ::platform::simd::Level::Sse2 && (dst <= src || dst >= src + n)) {
        const __m128i orv = _mm_set1_epi32(int(orMask));
        for (; i + 4 <= n; i += 4) simd::Store(dst + i, _mm_or_si128(simd::Load(src + i), orv));
    }
#endif
    for (; i < n; ++i) dst[i] = src[i] | orMask;
}

// out = ModulatePixel(texel, colour).
inline void ModulateSpan(::platform::simd::Level level, uint32_t* out, const uint32_t* texels, int n, uint32_t colour) {
    int i = 0;
    if (level == ::platform::simd::Level::Avx2) i = ModulateSpanAvx2(out, texels, n, colour);
#if defined(__SSE2__)
    if (level >= ::platform::simd::Level::Sse2) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), zero);
        for (; i + 4 <= n; i += 4) {
            __m128i t = simd::Load(texels + i);
            __m128i lo = simd::Mul255(_mm_unpacklo_epi8(t, zero), c);
            __m128i hi = simd::Mul255(_mm_unpackhi_epi8(t, zero), c);
            simd::Store(out + i, _mm_packus_epi16(lo, hi));
        }
    }
#endif
    for (; i < n; ++i) out[i] = ModulatePixel(texels[i], colour);
}

}  // namespace platform::d3d::sw
