#include "platform/d3d/sw/SpanKernels.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>

#include "platform/d3d/sw/Spans.h"

namespace platform::d3d::sw {

namespace {

// Where a bilinear sample reads: the index of its top-left texel and its two
// 8-bit fractions; false when a texel of the 2x2 block lies outside the
// texels the texture keeps (the addressing mode decides, on the reference
// path).
struct Tap {
    int64_t index;
    uint32_t fu, fv;
};

// Whether the 2x2 block lies within the texture grown by m texels all round.
QH_ALWAYS_INLINE bool Inner(int64_t fu, int64_t fv, int64_t w, int64_t h, int64_t m) {
    int64_t u0 = ((fu + 32768) >> 16) >> 8, v0 = ((fv + 32768) >> 16) >> 8;
    return u0 >= -m && v0 >= -m && u0 + 1 < w + m && v0 + 1 < h + m;
}

constexpr int64_t kTexel = int64_t(1) << 24;

QH_ALWAYS_INLINE Tap MakeTap(int64_t fu, int64_t fv, int64_t w) {
    int64_t su = (fu + 32768) >> 16, sv = (fv + 32768) >> 16;
    return Tap{(sv >> 8) * w + (su >> 8), static_cast<uint32_t>(su & 255), static_cast<uint32_t>(sv & 255)};
}

// The samples of a span form one run of inner 2x2 blocks between two runs
// that touch the border: the coordinates move monotonically along a span,
// and the inner range is an interval of them. Inner here means within the
// texture grown by m texels (1 with a padded copy, which holds the whole
// texture), or within the texels it keeps (without). The border
// runs go through the reference (with kAdd added to out as AddPixel, then
// orMask); answers the inner run [*first, *end).
template <bool kAdd>
void BorderRuns(const PixelStore& t, int64_t m, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t au,
                uint32_t av, uint32_t orMask, uint32_t* out, int* first, int* end) {
    const int64_t w = m ? t.width : t.Columns(), h = m ? t.height : t.Rows();
    auto put = [&](int i) {
        const uint32_t s = Sample(t, u + i * du, v + i * dv, true, au, av);
        out[i] = kAdd ? AddPixel(s, out[i]) | orMask : s;
    };
    int a = 0;
    while (a < n && !Inner(u + a * du, v + a * dv, w, h, m)) put(a++);
    int b = n;
    while (b > a && !Inner(u + (b - 1) * du, v + (b - 1) * dv, w, h, m)) put(--b);
    *first = a;
    *end = b;
}

// (a (256 - f) + b f + 128) >> 8 on 16-bit lanes holding 8-bit channels, as
// LerpPixel: no sum reaches 65536, so the 16-bit arithmetic is exact.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i f) {
    __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), f);
    __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), _mm_set1_epi16(128));
    return _mm_srli_epi16(t, 8);
}

// An 8-bit fraction in all four 16-bit lanes of a 64-bit word.
inline uint64_t Spread(uint32_t f) { return f * 0x0001000100010001ull; }

// Two bilinear samples: 16-bit channels of both, in one register.
inline __m128i BilerpPair(const uint32_t* px, int64_t w, const Tap& a, const Tap& b) {
    const __m128i zero = _mm_setzero_si128();
    __m128i topA = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(px + a.index));
    __m128i topB = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(px + b.index));
    __m128i botA = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(px + a.index + w));
    __m128i botB = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(px + b.index + w));
    // [left A, left B, right A, right B]
    __m128i top = _mm_shuffle_epi32(_mm_unpacklo_epi64(topA, topB), _MM_SHUFFLE(3, 1, 2, 0));
    __m128i bot = _mm_shuffle_epi32(_mm_unpacklo_epi64(botA, botB), _MM_SHUFFLE(3, 1, 2, 0));
    __m128i fu = _mm_set_epi64x(static_cast<int64_t>(Spread(b.fu)), static_cast<int64_t>(Spread(a.fu)));
    __m128i fv = _mm_set_epi64x(static_cast<int64_t>(Spread(b.fv)), static_cast<int64_t>(Spread(a.fv)));
    __m128i t = Lerp16(_mm_unpacklo_epi8(top, zero), _mm_unpackhi_epi8(top, zero), fu);
    __m128i d = Lerp16(_mm_unpacklo_epi8(bot, zero), _mm_unpackhi_epi8(bot, zero), fu);
    return Lerp16(t, d, fv);
}

// Samples [i, end) of a span, all inner, from texels px of width w.
void InnerRunSse2(const uint32_t* px, int64_t w, int64_t u, int64_t v, int64_t du, int64_t dv, int i, int end,
                  uint32_t* out) {
    for (; i + 4 <= end; i += 4) {
        Tap tap[4];
        for (int k = 0; k < 4; ++k) tap[k] = MakeTap(u + (i + k) * du, v + (i + k) * dv, w);
        __m128i lo = BilerpPair(px, w, tap[0], tap[1]);
        __m128i hi = BilerpPair(px, w, tap[2], tap[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < end; ++i) {
        Tap tap = MakeTap(u + i * du, v + i * dv, w);
        const uint32_t* p = px + tap.index;
        out[i] = Bilerp(p[0], p[1], p[w], p[w + 1], tap.fu, tap.fv);
    }
}

// The inner run reads the padded copy where there is one: the coordinates
// move one texel on, to the copy's texels.
void SampleLinearSse2(const PixelStore& t, const uint32_t* padded, int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                      uint32_t au, uint32_t av, uint32_t* out) {
    int first, end;
    BorderRuns<false>(t, padded ? 1 : 0, u, v, du, dv, n, au, av, 0, out, &first, &end);
    if (padded)
        InnerRunSse2(padded, t.width + 2, u + kTexel, v + kTexel, du, dv, first, end, out);
    else
        InnerRunSse2(t.colour.data(), t.Columns(), u, v, du, dv, first, end, out);
}

// ---- AVX2 ----

#define QH_AVX2 __attribute__((target("avx2")))

// As Lerp16, with one product: a (256 - f) + b f = 256 a + (b - a) f, whose
// value (at most 65408 with the 128) the wrapping 16-bit sum holds exactly,
// whatever the sign of the product.
QH_AVX2 inline __m256i Lerp16x2(__m256i a, __m256i b, __m256i f) {
    __m256i t = _mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), f));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_set1_epi16(128)), 8);
}

// The taps of four samples at once, from the coordinates in 64-bit lanes
// (inner samples only: every coordinate + 32768 is non-negative there, so
// the logical shifts are the arithmetic ones): texel indices, and each
// fraction spread over the four 16-bit lanes of its sample.
struct Taps4 {
    alignas(32) int64_t index[4];
    __m256i fu, fv;
};

QH_AVX2 inline void MakeTaps4(__m256i u, __m256i v, __m256i width, Taps4* t) {
    const __m256i half = _mm256_set1_epi64x(32768), low = _mm256_set1_epi64x(255), pair = _mm256_set1_epi64x(0x00010001);
    __m256i su = _mm256_srli_epi64(_mm256_add_epi64(u, half), 16);
    __m256i sv = _mm256_srli_epi64(_mm256_add_epi64(v, half), 16);
    __m256i index = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(sv, 8), width), _mm256_srli_epi64(su, 8));
    _mm256_store_si256(reinterpret_cast<__m256i*>(t->index), index);
    __m256i fu = _mm256_mul_epu32(_mm256_and_si256(su, low), pair);
    __m256i fv = _mm256_mul_epu32(_mm256_and_si256(sv, low), pair);
    t->fu = _mm256_or_si256(fu, _mm256_slli_epi64(fu, 32));
    t->fv = _mm256_or_si256(fv, _mm256_slli_epi64(fv, 32));
}

// Four bilinear samples from their taps; halves hold samples (0, 1) and (2, 3).
QH_AVX2 inline __m256i BilerpTaps4(const uint32_t* px, int64_t w, const Taps4& taps) {
    const __m256i zero = _mm256_setzero_si256();
    auto pair = [px](int64_t ia, int64_t ib) {
        __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(px + ia));
        __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(px + ib));
        return _mm_shuffle_epi32(_mm_unpacklo_epi64(a, b), _MM_SHUFFLE(3, 1, 2, 0));
    };
    const int64_t* i = taps.index;
    __m256i top = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(i[0], i[1])), pair(i[2], i[3]), 1);
    __m256i bot = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(i[0] + w, i[1] + w)), pair(i[2] + w, i[3] + w), 1);
    __m256i t = Lerp16x2(_mm256_unpacklo_epi8(top, zero), _mm256_unpackhi_epi8(top, zero), taps.fu);
    __m256i d = Lerp16x2(_mm256_unpacklo_epi8(bot, zero), _mm256_unpackhi_epi8(bot, zero), taps.fu);
    return Lerp16x2(t, d, taps.fv);
}

// The inner run of a span over a padded copy of a small texture (at most
// kSmallSide texels a side): there every inner coordinate, moved onto the
// copy, lies in [-32768, 2^31 - 32768), so the coordinates step in 32-bit
// lanes, eight samples a group, the same values as the 64-bit sums (they
// agree modulo 2^32 and lie in range). Lanes past the end of the last group
// repeat the last sample and are neither read from out nor stored.
constexpr int64_t kSmallSide = 127;

// The texels at a and b of a row, as [left a, left b, right a, right b].
QH_AVX2 inline __m128i TexelPairs(const uint32_t* row, int32_t a, int32_t b) {
    return _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + b)));
}

// Four bilinear samples, those at index[0], index[1] | index[4], index[5], with
// their fractions spread over the 16-bit lanes in the same order.
QH_AVX2 inline __m256i BilerpGroup(const uint32_t* px, const uint32_t* below, const int32_t* index, __m256i fu,
                                   __m256i fv) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i top = _mm256_inserti128_si256(_mm256_castsi128_si256(TexelPairs(px, index[0], index[1])),
                                          TexelPairs(px, index[4], index[5]), 1);
    __m256i bot = _mm256_inserti128_si256(_mm256_castsi128_si256(TexelPairs(below, index[0], index[1])),
                                          TexelPairs(below, index[4], index[5]), 1);
    __m256i t = Lerp16x2(_mm256_unpacklo_epi8(top, zero), _mm256_unpackhi_epi8(top, zero), fu);
    __m256i d = Lerp16x2(_mm256_unpacklo_epi8(bot, zero), _mm256_unpackhi_epi8(bot, zero), fu);
    return Lerp16x2(t, d, fv);
}

// out[0, limit) may be read and written: with kAdd, a last group that fits
// below limit is stored whole, its lanes past the end holding the pixels
// they read (a masked store costs more than the load and blend).
template <bool kAdd>
QH_AVX2 void SmallRunAvx2(const uint32_t* px, int64_t w, int64_t u, int64_t v, int64_t du, int64_t dv, int i, int end,
                          int limit, uint32_t orMask, uint32_t* out) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i half = _mm256_set1_epi32(32768), low = _mm256_set1_epi32(255);
    const __m256i width = _mm256_set1_epi32(static_cast<int>(w)), orv = _mm256_set1_epi32(static_cast<int>(orMask));
    const uint32_t du32 = static_cast<uint32_t>(du), dv32 = static_cast<uint32_t>(dv);
    const __m256i du8 = _mm256_set1_epi32(static_cast<int>(8 * du32)), dv8 = _mm256_set1_epi32(static_cast<int>(8 * dv32));
    // Lane k of group g holds the sample i + 8 g + k.
    __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(u + i * du))),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(du32))));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(v + i * dv))),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dv32))));
    const uint32_t* below = px + w;
    alignas(32) int32_t index[8];
    for (; i < end; i += 8) {
        const int count = end - i;
        __m256i cu = uu, cv = vv;
        __m256i mask = _mm256_set1_epi32(-1);
        if (count < 8) {
            mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lane);
            const __m256i last = _mm256_set1_epi32(count - 1);
            cu = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(uu, last), uu, mask);
            cv = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(vv, last), vv, mask);
        }
        const __m256i su = _mm256_srli_epi32(_mm256_add_epi32(cu, half), 16);
        const __m256i sv = _mm256_srli_epi32(_mm256_add_epi32(cv, half), 16);
        _mm256_store_si256(reinterpret_cast<__m256i*>(index),
                           _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(sv, 8), width), _mm256_srli_epi32(su, 8)));
        // Each fraction over the four 16-bit lanes of its sample; the groups
        // hold samples (0, 1 | 4, 5) and (2, 3 | 6, 7).
        __m256i fu = _mm256_and_si256(su, low), fv = _mm256_and_si256(sv, low);
        fu = _mm256_or_si256(fu, _mm256_slli_epi32(fu, 16));
        fv = _mm256_or_si256(fv, _mm256_slli_epi32(fv, 16));
        __m256i packed = _mm256_packus_epi16(
            BilerpGroup(px, below, index, _mm256_unpacklo_epi32(fu, fu), _mm256_unpacklo_epi32(fv, fv)),
            BilerpGroup(px, below, index + 2, _mm256_unpackhi_epi32(fu, fu), _mm256_unpackhi_epi32(fv, fv)));
        if (count >= 8) {
            if (kAdd)
                packed = _mm256_or_si256(
                    _mm256_adds_epu8(packed, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i))), orv);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
        } else if (kAdd && i + 8 <= limit) {
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
            packed = _mm256_blendv_epi8(d, _mm256_or_si256(_mm256_adds_epu8(packed, d), orv), mask);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
        } else {
            if (kAdd)
                packed = _mm256_or_si256(
                    _mm256_adds_epu8(packed, _mm256_maskload_epi32(reinterpret_cast<const int*>(out + i), mask)), orv);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), mask, packed);
        }
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
    }
}

// The samples of a span written to out, or with kAdd added to what out holds
// (AddPixel, then orMask), in the same pass: a short span of a rotated
// picture costs one sweep over its pixels, not a sampling and a blend.
template <bool kAdd>
QH_AVX2 void LinearRunAvx2(const PixelStore& t, const uint32_t* padded, int64_t u, int64_t v, int64_t du, int64_t dv,
                           int n, int room, uint32_t au, uint32_t av, uint32_t orMask, uint32_t* out) {
    int i, end;
    BorderRuns<kAdd>(t, padded ? 1 : 0, u, v, du, dv, n, au, av, orMask, out, &i, &end);
    const uint32_t* px = padded ? padded : t.colour.data();
    const int64_t w = padded ? t.width + 2 : t.Columns();
    if (padded) u += kTexel, v += kTexel;
    if (padded && t.width <= kSmallSide && t.height <= kSmallSide) {
        // The border runs are written already: past the inner run up to n
        // and the room after it, pixels read are pixels final.
        SmallRunAvx2<kAdd>(px, w, u, v, du, dv, i, end, n + room, orMask, out);
        _mm256_zeroupper();
        return;
    }
    const __m256i orv = _mm256_set1_epi32(static_cast<int>(orMask));
    if (i + 8 <= end) {
        // Coordinates of samples i .. i + 3 and i + 4 .. i + 7, stepped eight at a time.
        __m256i uu = _mm256_setr_epi64x(u + i * du, u + (i + 1) * du, u + (i + 2) * du, u + (i + 3) * du);
        __m256i vv = _mm256_setr_epi64x(v + i * dv, v + (i + 1) * dv, v + (i + 2) * dv, v + (i + 3) * dv);
        const __m256i du4 = _mm256_set1_epi64x(4 * du), dv4 = _mm256_set1_epi64x(4 * dv);
        const __m256i du8 = _mm256_set1_epi64x(8 * du), dv8 = _mm256_set1_epi64x(8 * dv);
        const __m256i width = _mm256_set1_epi64x(w);
        Taps4 a, b;
        for (; i + 8 <= end; i += 8) {
            MakeTaps4(uu, vv, width, &a);
            MakeTaps4(_mm256_add_epi64(uu, du4), _mm256_add_epi64(vv, dv4), width, &b);
            // Samples 0-3 and 4-7; packing interleaves the lanes as (0, 1, 4, 5 | 2, 3, 6, 7).
            __m256i packed = _mm256_permute4x64_epi64(
                _mm256_packus_epi16(BilerpTaps4(px, w, a), BilerpTaps4(px, w, b)), _MM_SHUFFLE(3, 1, 2, 0));
            if (kAdd) {
                __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
                packed = _mm256_or_si256(_mm256_adds_epu8(packed, d), orv);
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
            uu = _mm256_add_epi64(uu, du8);
            vv = _mm256_add_epi64(vv, dv8);
        }
    }
    if (i < end) {
        // The last few samples as one group: the lanes past the end repeat the
        // last sample (an inner one) and are neither read nor stored.
        const int count = end - i;
        auto at = [&](int k) { return int64_t(i) + (k < count ? k : count - 1); };
        const __m256i width = _mm256_set1_epi64x(w);
        Taps4 a, b;
        MakeTaps4(_mm256_setr_epi64x(u + at(0) * du, u + at(1) * du, u + at(2) * du, u + at(3) * du),
                  _mm256_setr_epi64x(v + at(0) * dv, v + at(1) * dv, v + at(2) * dv, v + at(3) * dv), width, &a);
        const __m256i first = BilerpTaps4(px, w, a);
        __m256i second = first;  // four or fewer: the upper lanes are not stored
        if (count > 4) {
            MakeTaps4(_mm256_setr_epi64x(u + at(4) * du, u + at(5) * du, u + at(6) * du, u + at(7) * du),
                      _mm256_setr_epi64x(v + at(4) * dv, v + at(5) * dv, v + at(6) * dv, v + at(7) * dv), width, &b);
            second = BilerpTaps4(px, w, b);
        }
        __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), _MM_SHUFFLE(3, 1, 2, 0));
        __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        if (kAdd) {
            __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(out + i), mask);
            packed = _mm256_or_si256(_mm256_adds_epu8(packed, d), orv);
        }
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), mask, packed);
    }
    _mm256_zeroupper();
}

QH_AVX2 void SampleLinearAvx2(const PixelStore& t, const uint32_t* padded, int64_t u, int64_t v, int64_t du, int64_t dv,
                              int n, uint32_t au, uint32_t av, uint32_t* out) {
    LinearRunAvx2<false>(t, padded, u, v, du, dv, n, 0, au, av, 0, out);
}

QH_AVX2 void AddLinearAvx2(const PixelStore& t, const uint32_t* padded, int64_t u, int64_t v, int64_t du, int64_t dv,
                           int n, int room, uint32_t au, uint32_t av, uint32_t orMask, uint32_t* dst) {
    LinearRunAvx2<true>(t, padded, u, v, du, dv, n, room, au, av, orMask, dst);
}

// As simd::Mul255 (Spans.h).
QH_AVX2 inline __m256i Mul255x(__m256i x, __m256i f) {
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, f), _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// The lanes of the first count (1..7) pixels of a group of eight.
QH_AVX2 inline __m256i TailMask(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

QH_AVX2 inline __m256i SpreadAlpha(__m256i px16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// ---- rows of a magnified picture ----

void LerpRowsSse2(const uint32_t* a, const uint32_t* b, uint32_t f, int n, uint32_t orMask, uint32_t* out) {
    const __m128i zero = _mm_setzero_si128(), fv = _mm_set1_epi16(static_cast<short>(f));
    const __m128i orv = _mm_set1_epi32(static_cast<int>(orMask));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        __m128i lo = Lerp16(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero), fv);
        __m128i hi = Lerp16(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero), fv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_packus_epi16(lo, hi), orv));
    }
    for (; i < n; ++i) out[i] = LerpPixel(a[i], b[i], f) | orMask;
}

// Four horizontal lerps whose texel pairs lie side by side (x1 = x0 + 1): one
// 64-bit load a pair.
inline __m128i LerpPairsSse2(const uint32_t* src, const int32_t* x0, const uint16_t* fu) {
    const __m128i zero = _mm_setzero_si128();
    auto two = [&](int k) {
        __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x0[k]));
        __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x0[k + 1]));
        // [left k, left k+1, right k, right k+1]
        __m128i p = _mm_shuffle_epi32(_mm_unpacklo_epi64(a, b), _MM_SHUFFLE(3, 1, 2, 0));
        __m128i f = _mm_set_epi64x(static_cast<int64_t>(Spread(fu[k + 1])), static_cast<int64_t>(Spread(fu[k])));
        return Lerp16(_mm_unpacklo_epi8(p, zero), _mm_unpackhi_epi8(p, zero), f);
    };
    return _mm_packus_epi16(two(0), two(2));
}

// Whether x1 = x0 + 1 for the four columns from x0, x1.
inline bool SideBySide4(const int32_t* x0, const int32_t* x1) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x0));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x1));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_sub_epi32(b, a), _mm_set1_epi32(1))) == 0xFFFF;
}

void LerpTapsSse2(const uint32_t* src, const int32_t* x0, const int32_t* x1, const uint16_t* fu, int n,
                  uint32_t* out) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        if (!SideBySide4(x0 + i, x1 + i)) {
            for (int k = i; k < i + 4; ++k) out[k] = LerpPixel(src[x0[k]], src[x1[k]], fu[k]);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), LerpPairsSse2(src, x0 + i, fu + i));
    }
    for (; i < n; ++i) out[i] = LerpPixel(src[x0[i]], src[x1[i]], fu[i]);
}

QH_AVX2 void LerpRowsAvx2(const uint32_t* a, const uint32_t* b, uint32_t f, int n, uint32_t orMask, uint32_t* out) {
    const __m256i zero = _mm256_setzero_si256(), fv = _mm256_set1_epi16(static_cast<short>(f));
    const __m256i orv = _mm256_set1_epi32(static_cast<int>(orMask));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        __m256i lo = Lerp16x2(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(y, zero), fv);
        __m256i hi = Lerp16x2(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(y, zero), fv);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_or_si256(_mm256_packus_epi16(lo, hi), orv));
    }
    _mm256_zeroupper();
    LerpRowsSse2(a + i, b + i, f, n - i, orMask, out + i);
}

// The texel pairs of columns (0, 1 | 4, 5) from x0, each as [left, left,
// right, right] in its 128-bit half.
QH_AVX2 inline __m256i SideBySidePairs(const uint32_t* src, const int32_t* x0) {
    __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x0[0]));
    __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x0[1]));
    __m128i p4 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x0[4]));
    __m128i p5 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x0[5]));
    __m256i p = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(p0, p1)), _mm_unpacklo_epi64(p4, p5),
                                        1);
    return _mm256_shuffle_epi32(p, _MM_SHUFFLE(3, 1, 2, 0));
}

QH_AVX2 void LerpTapsAvx2(const uint32_t* src, const int32_t* x0, const int32_t* x1, const uint16_t* fu, int n,
                          uint32_t* out) {
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x0 + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x1 + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_sub_epi32(b, a), one)) != -1) {
            for (int k = i; k < i + 8; ++k) out[k] = LerpPixel(src[x0[k]], src[x1[k]], fu[k]);
            continue;
        }
        __m256i f = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fu + i)));
        f = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
        // Fractions over the four lanes of a pixel, in the order of the pairs.
        __m256i f01 = _mm256_unpacklo_epi32(f, f), f23 = _mm256_unpackhi_epi32(f, f);
        __m256i lo = SideBySidePairs(src, x0 + i), hi = SideBySidePairs(src, x0 + i + 2);
        lo = Lerp16x2(_mm256_unpacklo_epi8(lo, zero), _mm256_unpackhi_epi8(lo, zero), f01);
        hi = Lerp16x2(_mm256_unpacklo_epi8(hi, zero), _mm256_unpackhi_epi8(hi, zero), f23);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    _mm256_zeroupper();
    LerpTapsSse2(src, x0 + i, x1 + i, fu + i, n - i, out + i);
}

}  // namespace

void LerpRows(::platform::simd::Level level, const uint32_t* a, const uint32_t* b, uint32_t f, int n,
              uint32_t orMask, uint32_t* out) {
    if (level == ::platform::simd::Level::Avx2) return LerpRowsAvx2(a, b, f, n, orMask, out);
    if (level == ::platform::simd::Level::Sse2) return LerpRowsSse2(a, b, f, n, orMask, out);
    for (int i = 0; i < n; ++i) out[i] = LerpPixel(a[i], b[i], f) | orMask;
}

void LerpTaps(::platform::simd::Level level, const uint32_t* src, const int32_t* x0, const int32_t* x1,
              const uint16_t* fu, int n, uint32_t* out) {
    if (level == ::platform::simd::Level::Avx2) return LerpTapsAvx2(src, x0, x1, fu, n, out);
    if (level == ::platform::simd::Level::Sse2) return LerpTapsSse2(src, x0, x1, fu, n, out);
    for (int i = 0; i < n; ++i) out[i] = LerpPixel(src[x0[i]], src[x1[i]], fu[i]);
}

namespace {

// Grows the range [*lo, *hi) to [a, b) and beyond: fill(p, q) computes the
// columns [p, q) not held yet. A range apart from the held one replaces it.
template <class Fill>
void Cover(int* lo, int* hi, int a, int b, Fill fill) {
    if (*lo < *hi && a <= *hi && b >= *lo) {
        if (a < *lo) fill(a, *lo), *lo = a;
        if (b > *hi) fill(*hi, b), *hi = b;
        return;
    }
    fill(a, b);
    *lo = a;
    *hi = b;
}

}  // namespace

void LinearRows::MakeTaps(int a, int b) {
    const int64_t w = texture_->width, last = texture_->Columns() - 1;
    for (int x = a; x < b; ++x) {
        // As Sample: 1/256 texel relative to texel centres; a column past the
        // texels the texture keeps reads its last one.
        int64_t su = (origin_ + x * du_ + 32768) >> 16;
        int64_t u0 = su >> 8;
        x0_[x] = static_cast<int32_t>(std::min(Address(u0, w, au_), last));
        x1_[x] = static_cast<int32_t>(std::min(Address(u0 + 1, w, au_), last));
        fu_[x] = static_cast<uint16_t>(su & 255);
    }
}

void LinearRows::LerpAcross(::platform::simd::Level level, Row& row, int a, int b) {
    const uint32_t* src =
        texture_->colour.data() + std::min<int64_t>(row.y, texture_->Rows() - 1) * texture_->Columns();
    if (du_ == kTexel && a < b) {
        // A picture drawn at its own size: every column's taps are the texel
        // pair one further along, at the same fraction. Within the texture's
        // row (no addressing) that is a lerp of the row with itself shifted by
        // one, without the taps' gathers.
        const int64_t first = x0_[a];
        if (x1_[a] == first + 1 && x0_[b - 1] == first + (b - 1 - a) && x1_[b - 1] == first + (b - a)) {
            LerpRows(level, src + first, src + first + 1, fu_[a], b - a, 0, row.px.data() + a);
            return;
        }
    }
    LerpTaps(level, src, x0_.data() + a, x1_.data() + a, fu_.data() + a, b - a, row.px.data() + a);
}

LinearRows::Row& LinearRows::RowFor(int64_t y, const Row* keep) {
    for (Row& r : rows_) {
        if (r.y == y) {
            r.used = ++clock_;
            return r;
        }
    }
    Row* pick = nullptr;
    for (Row& r : rows_)
        if (&r != keep && (!pick || r.used < pick->used)) pick = &r;
    pick->y = y;
    pick->lo = pick->hi = 0;
    pick->used = ++clock_;
    return *pick;
}

void LinearRows::Span(::platform::simd::Level level, const PixelStore& t, int width, int x, int64_t u, int64_t v,
                      int64_t du, int n, uint32_t au, uint32_t av, uint32_t orMask, uint32_t* out) {
    if (n <= 0) return;
    const int64_t origin = u - x * du;
    if (&t != texture_ || origin != origin_ || du != du_ || au != au_ || static_cast<int>(x0_.size()) < width) {
        texture_ = &t;
        origin_ = origin;
        du_ = du;
        au_ = au;
        if (static_cast<int>(x0_.size()) < width) {
            x0_.resize(width);
            x1_.resize(width);
            fu_.resize(width);
            for (Row& r : rows_) r.px.resize(width);
        }
        tapLo_ = tapHi_ = 0;
        for (Row& r : rows_) r.y = -1;
    }
    Cover(&tapLo_, &tapHi_, x, x + n, [this](int a, int b) { MakeTaps(a, b); });
    int64_t sv = (v + 32768) >> 16;
    int64_t v0 = sv >> 8;
    uint32_t fv = static_cast<uint32_t>(sv & 255);
    int64_t y0 = Address(v0, t.height, av), y1 = Address(v0 + 1, t.height, av);
    Row& top = RowFor(y0, nullptr);
    Cover(&top.lo, &top.hi, x, x + n, [&](int a, int b) { LerpAcross(level, top, a, b); });
    // A zero fraction, or the same row twice, gives the top row's value exactly.
    if (fv == 0 || y0 == y1) {
        LerpRows(level, top.px.data() + x, top.px.data() + x, 0, n, orMask, out);
        return;
    }
    Row& bottom = RowFor(y1, &top);
    Cover(&bottom.lo, &bottom.hi, x, x + n, [&](int a, int b) { LerpAcross(level, bottom, a, b); });
    LerpRows(level, top.px.data() + x, bottom.px.data() + x, fv, n, orMask, out);
}

void SampleSpan(::platform::simd::Level level, const PixelStore& t, int64_t u, int64_t v, int64_t du, int64_t dv,
                int n, bool linear, uint32_t au, uint32_t av, uint32_t* out, const uint32_t* padded) {
    if (linear && level == ::platform::simd::Level::Avx2)
        return SampleLinearAvx2(t, padded, u, v, du, dv, n, au, av, out);
    if (linear && level == ::platform::simd::Level::Sse2)
        return SampleLinearSse2(t, padded, u, v, du, dv, n, au, av, out);
    for (int i = 0; i < n; ++i, u += du, v += dv) out[i] = Sample(t, u, v, linear, au, av);
}

void AddSampleSpan(::platform::simd::Level level, const PixelStore& t, int64_t u, int64_t v, int64_t du, int64_t dv,
                   int n, uint32_t au, uint32_t av, uint32_t orMask, uint32_t* dst, const uint32_t* padded,
                   uint32_t* buf, int room) {
    if (level == ::platform::simd::Level::Avx2)
        return AddLinearAvx2(t, padded, u, v, du, dv, n, room, au, av, orMask, dst);
    if (level == ::platform::simd::Level::Sse2) {
        SampleLinearSse2(t, padded, u, v, du, dv, n, au, av, buf);
        return AddSpan(level, dst, buf, n, orMask);
    }
    for (int i = 0; i < n; ++i, u += du, v += dv) dst[i] = AddPixel(Sample(t, u, v, true, au, av), dst[i]) | orMask;
}

const uint32_t* PaddedTexels::Make(const PixelStore& t, uint32_t au, uint32_t av) {
    const int64_t w = t.width, h = t.height;
    if (w <= 0 || h <= 0 || w * h > kMaxTexels) return nullptr;
    texture_ = &t;
    au_ = au;
    av_ = av;
    const int64_t pw = w + 2;
    px_.resize(static_cast<size_t>(pw * (h + 2)));
    const int64_t left = Address(-1, w, au), right = Address(w, w, au);
    const int64_t columns = t.Columns(), kept = std::min(columns, w);
    for (int64_t y = -1; y <= h; ++y) {
        const int64_t ty = Address(y, h, av);
        const uint32_t* row = t.colour.data() + std::min<int64_t>(ty, t.Rows() - 1) * columns;
        uint32_t* out = px_.data() + (y + 1) * pw;
        out[0] = t.Texel(left, ty);
        std::copy(row, row + kept, out + 1);
        std::fill(out + 1 + kept, out + 1 + w, row[columns - 1]);
        out[w + 1] = t.Texel(right, ty);
    }
    return px_.data();
}

QH_AVX2 int NormalSpanAvx2(uint32_t* dst, const uint32_t* src, int n, uint32_t orMask) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i orv = _mm256_set1_epi32(static_cast<int>(orMask));
    int i = 0;
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // Eight transparent sources leave the destination, eight opaque ones
        // replace it: what the blend below computes for them.
        if (_mm256_testz_si256(s, alpha)) {
            if (orMask) {
                __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(d, orv));
            }
            continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alpha), alpha)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(s, orv));
            continue;
        }
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
        __m256i dl = _mm256_unpacklo_epi8(d, zero), dh = _mm256_unpackhi_epi8(d, zero);
        __m256i al = SpreadAlpha(sl), ah = SpreadAlpha(sh);
        __m256i lo = _mm256_add_epi16(Mul255x(sl, al), Mul255x(dl, _mm256_sub_epi16(full, al)));
        __m256i hi = _mm256_add_epi16(Mul255x(sh, ah), Mul255x(dh, _mm256_sub_epi16(full, ah)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), orv));
    }
    if (i < n) {
        // The last few as one masked group: lanes past the end are neither read nor written.
        const __m256i mask = TailMask(n - i);
        __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask);
        __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), mask);
        __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
        __m256i dl = _mm256_unpacklo_epi8(d, zero), dh = _mm256_unpackhi_epi8(d, zero);
        __m256i al = SpreadAlpha(sl), ah = SpreadAlpha(sh);
        __m256i lo = _mm256_add_epi16(Mul255x(sl, al), Mul255x(dl, _mm256_sub_epi16(full, al)));
        __m256i hi = _mm256_add_epi16(Mul255x(sh, ah), Mul255x(dh, _mm256_sub_epi16(full, ah)));
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), mask,
                               _mm256_or_si256(_mm256_packus_epi16(lo, hi), orv));
        i = n;
    }
    _mm256_zeroupper();
    return i;
}

QH_AVX2 int AddSpanAvx2(uint32_t* dst, const uint32_t* src, int n, uint32_t orMask) {
    const __m256i orv = _mm256_set1_epi32(static_cast<int>(orMask));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(_mm256_adds_epu8(s, d), orv));
    }
    if (i < n) {
        const __m256i mask = TailMask(n - i);
        __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask);
        __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), mask);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), mask, _mm256_or_si256(_mm256_adds_epu8(s, d), orv));
        i = n;
    }
    _mm256_zeroupper();
    return i;
}

QH_AVX2 int ModulateSpanAvx2(uint32_t* out, const uint32_t* texels, int n, uint32_t colour) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i));
        __m256i lo = Mul255x(_mm256_unpacklo_epi8(t, zero), c);
        __m256i hi = Mul255x(_mm256_unpackhi_epi8(t, zero), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    if (i < n) {
        const __m256i mask = TailMask(n - i);
        __m256i t = _mm256_maskload_epi32(reinterpret_cast<const int*>(texels + i), mask);
        __m256i lo = Mul255x(_mm256_unpacklo_epi8(t, zero), c);
        __m256i hi = Mul255x(_mm256_unpackhi_epi8(t, zero), c);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), mask, _mm256_packus_epi16(lo, hi));
        i = n;
    }
    _mm256_zeroupper();
    return i;
}

}  // namespace platform::d3d::sw
