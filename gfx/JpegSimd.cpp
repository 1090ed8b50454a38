/*
 * Runs the inverse DCT, finds nonzero coefficients and converts YCbCr to RGB with SSE2, mostly
 * eight values at a time. The transform calls Pass twice with a Transpose before each, rows first
 * and then columns. The converters walk the MCUs of the sample buffer, widen the chroma to 16
 * bits, turn it into Offsets and let Store8 add these to eight luma samples. No state is kept
 * between calls, and the caller's buffers must have room for whole MCUs.
 */
#include "gfx/JpegSimd.h"

#include <emmintrin.h>

#include <cstring>

namespace jpeg_simd {

namespace {

// Two 16-bit factors for _mm_madd_epi16 over lanes interleaved as (a, b).
inline __m128i Pair(int a, int b) {
    return _mm_set1_epi32(static_cast<int>(static_cast<uint16_t>(a) | static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16));
}

inline void Transpose(__m128i r[8]) {
    __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
    __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
    __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
    __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
    __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    r[0] = _mm_unpacklo_epi64(b0, b4);
    r[1] = _mm_unpackhi_epi64(b0, b4);
    r[2] = _mm_unpacklo_epi64(b1, b5);
    r[3] = _mm_unpackhi_epi64(b1, b5);
    r[4] = _mm_unpacklo_epi64(b2, b6);
    r[5] = _mm_unpackhi_epi64(b2, b6);
    r[6] = _mm_unpacklo_epi64(b3, b7);
    r[7] = _mm_unpackhi_epi64(b3, b7);
}

// One 8-point pass over eight lines at once: d[k] holds input k of each line,
// r[2i], r[2i + 1] receive output i (lines 0-3, 4-7) before the rounding shift.
// The scalar pass's products, regrouped as sums of pairs: the same integers.
inline void Pass(const __m128i d[8], __m128i r[16]) {
    for (int h = 0; h < 2; h++) {
        auto mix = [h](__m128i a, __m128i b) { return h ? _mm_unpackhi_epi16(a, b) : _mm_unpacklo_epi16(a, b); };
        __m128i d26 = mix(d[2], d[6]), d04 = mix(d[0], d[4]);
        // The scalar (z2 + z3) * 4433 - z3 * 15137 multiplied out: z2 gets the factor 4433 and z3
        // gets 4433 - 15137.
        __m128i tmp2 = _mm_madd_epi16(d26, Pair(4433, 4433 - 15137));
        __m128i tmp3 = _mm_madd_epi16(d26, Pair(4433 + 6270, 4433));
        __m128i tmp0 = _mm_madd_epi16(d04, Pair(8192, 8192));
        __m128i tmp1 = _mm_madd_epi16(d04, Pair(8192, -8192));
        __m128i tmp10 = _mm_add_epi32(tmp0, tmp3), tmp13 = _mm_sub_epi32(tmp0, tmp3);
        __m128i tmp11 = _mm_add_epi32(tmp1, tmp2), tmp12 = _mm_sub_epi32(tmp1, tmp2);
        __m128i d13 = mix(d[1], d[3]), d57 = mix(d[5], d[7]);
        // Each factor is the sum of the scalar constants that reach its input: for d[1] in o0 that
        // is -7373 + 9633 = 2260.
        __m128i o0 = _mm_add_epi32(_mm_madd_epi16(d13, Pair(2260, -6436)), _mm_madd_epi16(d57, Pair(9633, -11363)));
        __m128i o1 = _mm_add_epi32(_mm_madd_epi16(d13, Pair(6437, -11362)), _mm_madd_epi16(d57, Pair(2261, 9633)));
        __m128i o2 = _mm_add_epi32(_mm_madd_epi16(d13, Pair(9633, -2259)), _mm_madd_epi16(d57, Pair(-11362, -6436)));
        __m128i o3 = _mm_add_epi32(_mm_madd_epi16(d13, Pair(11363, 9633)), _mm_madd_epi16(d57, Pair(6437, 2260)));
        r[0 + h] = _mm_add_epi32(tmp10, o3);
        r[14 + h] = _mm_sub_epi32(tmp10, o3);
        r[2 + h] = _mm_add_epi32(tmp11, o2);
        r[12 + h] = _mm_sub_epi32(tmp11, o2);
        r[4 + h] = _mm_add_epi32(tmp12, o1);
        r[10 + h] = _mm_sub_epi32(tmp12, o1);
        r[6 + h] = _mm_add_epi32(tmp13, o0);
        r[8 + h] = _mm_sub_epi32(tmp13, o0);
    }
}

// The low 16 bits of each 32-bit lane, sign-extended: a wrapping narrowing.
inline __m128i Wrap16(__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }

}  // namespace

void InverseDctSse2(const int16_t* block, uint8_t* out) {
    __m128i d[8], r[16];
    for (int i = 0; i < 8; i++) d[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * i));
    Transpose(d);
    Pass(d, r);
    const __m128i round1 = _mm_set1_epi32(1 << 10);
    for (int i = 0; i < 8; i++) {
        // The scalar code casts to int16_t, which wraps. Wrap16 does the same ahead of the pack,
        // which would otherwise saturate: 40000 must become -25536, not 32767.
        __m128i lo = Wrap16(_mm_srai_epi32(_mm_add_epi32(r[2 * i], round1), 11));
        __m128i hi = Wrap16(_mm_srai_epi32(_mm_add_epi32(r[2 * i + 1], round1), 11));
        d[i] = _mm_packs_epi32(lo, hi);
    }
    // Back to rows, so that the second pass runs down the columns. Its output i is then already
    // row i of the result, and no third transpose is needed.
    Transpose(d);
    Pass(d, r);
    const __m128i round2 = _mm_set1_epi32(1 << 17), bias = _mm_set1_epi16(128);
    for (int i = 0; i < 8; i++) {
        __m128i lo = _mm_srai_epi32(_mm_add_epi32(r[2 * i], round2), 18);
        __m128i hi = _mm_srai_epi32(_mm_add_epi32(r[2 * i + 1], round2), 18);
        // After the shift by 18 a value lies within -8192 to 8191, so neither the signed pack nor
        // the bias can overflow. The clamp to 0..255 is left to the unsigned pack.
        __m128i v = _mm_add_epi16(_mm_packs_epi32(lo, hi), bias);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8 * i), _mm_packus_epi16(v, v));
    }
}

uint64_t NonzeroMaskSse2(const int16_t* c) {
    const __m128i zero = _mm_setzero_si128();
    uint64_t mask = 0;
    for (int i = 0; i < 64; i += 16) {
        __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i)), zero);
        __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i + 8)), zero);
        // A zero coefficient compares to -1, which the signed pack keeps as 0xFF, so movemask
        // yields one bit per coefficient, in order.
        uint32_t zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
        // Inverted to mark the nonzero ones: c[0] and c[17] alone give the mask 0x20001.
        mask |= static_cast<uint64_t>(~zeros & 0xFFFFu) << i;
    }
    return mask;
}

namespace {

// The colour offsets of eight pixels from their 16-bit chroma samples, as the
// decoder's tables give them:
//   R: (91882 k + 32768) >> 16 = k + ((26346 k + 32768) >> 16)
//   B: (116130 k + 32768) >> 16 = 2 k + ((-14942 k + 32768) >> 16)
//   G: (-46802 kr - 22554 kb + 32768) >> 16 = -kr + ((18734 kr - 22554 kb + 32768) >> 16)
// with k = sample - 128; every product and sum is exact in 32 bits.
struct Offsets {
    __m128i r, g, b;
};

inline Offsets ChromaOffsets(__m128i cb16, __m128i cr16) {
    // 32768 does not fit a signed 16-bit lane, so for R and B the rounding enters the multiply-add
    // as 16384 * 2. G needs both lanes for kr and kb and adds it separately.
    const __m128i k128 = _mm_set1_epi16(128), half = _mm_set1_epi16(16384), round = _mm_set1_epi32(32768);
    __m128i kb = _mm_sub_epi16(cb16, k128), kr = _mm_sub_epi16(cr16, k128);
    auto part = [&](__m128i a, __m128i b, __m128i f, bool addRound) {
        __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(a, b), f);
        __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(a, b), f);
        if (addRound) {
            lo = _mm_add_epi32(lo, round);
            hi = _mm_add_epi32(hi, round);
        }
        return _mm_packs_epi32(_mm_srai_epi32(lo, 16), _mm_srai_epi32(hi, 16));
    };
    Offsets o;
    // 91882 is too wide for a 16-bit factor, so a whole k is taken out first. For k = 100 this
    // gives 100 + (2667368 >> 16) = 140.
    o.r = _mm_add_epi16(kr, part(kr, half, Pair(26346, 2), false));
    o.b = _mm_add_epi16(_mm_add_epi16(kb, kb), part(kb, half, Pair(-14942, 2), false));
    o.g = _mm_sub_epi16(part(kr, kb, Pair(18734, -22554), true), kr);
    return o;
}

// Eight pixels of one line: R, G, B, 0 each.
inline void Store8(const uint8_t* y, const Offsets& o, uint8_t* d) {
    const __m128i zero = _mm_setzero_si128();
    __m128i y16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)), zero);
    __m128i r = _mm_add_epi16(y16, o.r), g = _mm_add_epi16(y16, o.g), b = _mm_add_epi16(y16, o.b);
    // The unsigned pack clamps each channel to 0..255; the interleaving then puts R, G, B, 0 in
    // memory order.
    __m128i rg = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), _mm_packus_epi16(g, g));
    __m128i b0 = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi16(rg, b0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpackhi_epi16(rg, b0));
}

inline __m128i Load8(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

// Four samples, each twice (chroma of a horizontally subsampled line).
inline __m128i Load4Twice(const uint8_t* p) {
    uint32_t v;
    // Reads just 4 bytes, at any alignment. The unpacking below turns samples a b c d into a a b b
    // c c d d.
    std::memcpy(&v, p, 4);
    __m128i b = _mm_cvtsi32_si128(static_cast<int>(v));
    return _mm_unpacklo_epi8(_mm_unpacklo_epi8(b, b), _mm_setzero_si128());
}

}  // namespace

void ConvertH1V1Sse2(const uint8_t* s, int mcus, uint8_t* d) {
    for (int i = 0; i < mcus; i++, s += 64 * 3, d += 32) Store8(s, ChromaOffsets(Load8(s + 64), Load8(s + 128)), d);
}

void ConvertH2V1Sse2(const uint8_t* y, const uint8_t* c, int mcus, uint8_t* d) {
    for (int i = 0; i < mcus; i++, y += 64 * 4, c += 64 * 4, d += 64) {
        // l picks the left or right Y block, 64 samples apart. The left one takes chroma samples 0
        // to 3 of the row, the right one 4 to 7.
        for (int l = 0; l < 2; l++)
            Store8(y + 64 * l, ChromaOffsets(Load4Twice(c + 4 * l), Load4Twice(c + 64 + 4 * l)), d + 32 * l);
    }
}

void ConvertH1V2Sse2(const uint8_t* y, const uint8_t* c, int mcus, uint8_t* d0, uint8_t* d1) {
    for (int i = 0; i < mcus; i++, y += 64 * 4, c += 64 * 4, d0 += 32, d1 += 32) {
        // One chroma row serves two lines, so its offsets are computed once. y + 8 is the next row
        // of the same Y block, so y must point at an even row.
        Offsets o = ChromaOffsets(Load8(c), Load8(c + 64));
        Store8(y, o, d0);
        Store8(y + 8, o, d1);
    }
}

void ConvertH2V2Sse2(const uint8_t* y, const uint8_t* c, int mcus, uint8_t* d0, uint8_t* d1) {
    // An MCU is six blocks: four Y, then Cb and Cr. Each turn writes 16 pixels to both lines, even
    // past the image's right edge, which the padded line length from InitFrame allows for.
    for (int i = 0; i < mcus; i++, y += 64 * 6, c += 64 * 6, d0 += 64, d1 += 64) {
        for (int l = 0; l < 2; l++) {
            Offsets o = ChromaOffsets(Load4Twice(c + 4 * l), Load4Twice(c + 64 + 4 * l));
            Store8(y + 64 * l, o, d0 + 32 * l);
            Store8(y + 64 * l + 8, o, d1 + 32 * l);
        }
    }
}

}  // namespace jpeg_simd
