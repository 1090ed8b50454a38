#include "gfx/Video.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "core/Log.h"
#include "gfx/Gfx.h"
#include "platform/sys/Diag.h"
#include "platform/sys/Simd.h"

namespace {

// The Ogg layer reports a failed allocation as a null buffer or a failed
// call: it surfaces as the standard allocation failure, as one in our own
// code would. Bad data never takes this path.
void AllocatedByOgg(bool ok) {
    if (!ok) throw std::bad_alloc();
}

constexpr double kKr = 0.299;
constexpr double kKb = 0.114;

// Chroma terms over v = 0..255, computed in double and truncated toward zero.
struct ChromaTables {
    int32_t vr[256], vg[256], ug[256], ub[256];
    // The vector forms give the tables' values for every byte.
    bool scaledExact = false;
    bool floorExact = false;

    ChromaTables() {
        for (int v = 0; v < 256; ++v) {
            const double d = v - 128;
            vr[v] = static_cast<int32_t>(2.0 * (1.0 - kKr) * d);
            vg[v] = static_cast<int32_t>(2.0 * kKr * (1.0 - kKr) * d / (1.0 - kKb - kKr));
            ug[v] = static_cast<int32_t>(2.0 * kKb * (1.0 - kKb) * d / (1.0 - kKb - kKr));
            ub[v] = static_cast<int32_t>(2.0 * (1.0 - kKb) * d);
        }
    }
};

bool ScaledMatchesTables(const ChromaTables& t);
bool FloorScaledMatchesTables(const ChromaTables& t);

const ChromaTables& Tables() {
    static const ChromaTables tables = [] {
        ChromaTables built;
        built.scaledExact = ScaledMatchesTables(built);
        built.floorExact = FloorScaledMatchesTables(built);
        return built;
    }();
    return tables;
}

#if defined(__SSE2__)
// trunc(c (x - 128)) for eight samples x, from floor(c |x - 128|) =
// ((|x - 128| << shift) * multiplier) >> 16 and the sign put back. The
// multipliers reproduce the tables exactly for every byte (checked when the
// tables are built; the lookups serve otherwise).
struct Scaled {
    int shift;
    uint16_t multiplier;
};
constexpr Scaled kVr{1, 45940}, kVg{0, 46798}, kUg{0, 22551}, kUb{1, 58063};

inline __m128i Centred(const uint8_t* bytes) {
    const __m128i x = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)), _mm_setzero_si128());
    return _mm_sub_epi16(x, _mm_set1_epi16(128));
}

inline __m128i Scale(__m128i d, Scaled k) {
    const __m128i sign = _mm_srai_epi16(d, 15);
    const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(d, sign), sign);
    const __m128i shifted = k.shift ? _mm_slli_epi16(magnitude, 1) : magnitude;
    const __m128i product = _mm_mulhi_epu16(shifted, _mm_set1_epi16(static_cast<short>(k.multiplier)));
    return _mm_sub_epi16(_mm_xor_si128(product, sign), sign);
}
#endif

// The chroma terms of one chroma row, per chroma sample: red Vr[V], green
// -(Ug[U] + Vg[V]), blue Ub[U], all within -227..227, each kept as two bytes:
// what to add and what to take away (one of them 0). Luma plus the first, then
// minus the second, both saturating at 0 and 255, is exactly the clamped sum.
struct RowTerms {
    std::vector<uint8_t> rAdd, rSub, gAdd, gSub, bAdd, bSub;

    static void Split(int32_t term, uint8_t* add, uint8_t* sub) {
        *add = static_cast<uint8_t>(term > 0 ? term : 0);
        *sub = static_cast<uint8_t>(term < 0 ? -term : 0);
    }

    void Fill(const ChromaTables& t, const uint8_t* cb, const uint8_t* cr, int32_t count, bool vectors) {
        // Grown once to the widest row seen: no allocation per frame.
        const size_t size = static_cast<size_t>(count) + 32;
        if (rAdd.size() < size)
            for (std::vector<uint8_t>* v : {&rAdd, &rSub, &gAdd, &gSub, &bAdd, &bSub}) v->resize(size);
        uint8_t* const ra = rAdd.data();
        uint8_t* const rs = rSub.data();
        uint8_t* const ga = gAdd.data();
        uint8_t* const gs = gSub.data();
        uint8_t* const ba = bAdd.data();
        uint8_t* const bs = bSub.data();
        int32_t j = 0;
#if defined(__SSE2__)
        if (vectors && t.scaledExact) {
            const __m128i zero = _mm_setzero_si128();
            auto store = [&](__m128i term, uint8_t* add, uint8_t* sub) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(add + j), _mm_packus_epi16(term, term));
                const __m128i minus = _mm_sub_epi16(zero, term);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(sub + j), _mm_packus_epi16(minus, minus));
            };
            for (; j + 8 <= count; j += 8) {
                const __m128i u = Centred(cb + j), v = Centred(cr + j);
                store(Scale(v, kVr), ra, rs);
                store(_mm_sub_epi16(zero, _mm_add_epi16(Scale(u, kUg), Scale(v, kVg))), ga, gs);
                store(Scale(u, kUb), ba, bs);
            }
        }
#endif
        for (; j < count; ++j) {
            const uint8_t u = cb[j], v = cr[j];
            Split(t.vr[v], ra + j, rs + j);
            Split(-(t.ug[u] + t.vg[v]), ga + j, gs + j);
            Split(t.ub[u], ba + j, bs + j);
        }
    }
};

bool ScaledMatchesTables(const ChromaTables& t) {
#if defined(__SSE2__)
    for (int x0 = 0; x0 < 256; x0 += 8) {
        uint8_t x[8];
        for (int i = 0; i < 8; ++i) x[i] = static_cast<uint8_t>(x0 + i);
        int16_t vr[8], vg[8], ug[8], ub[8];
        const __m128i d = Centred(x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(vr), Scale(d, kVr));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(vg), Scale(d, kVg));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ug), Scale(d, kUg));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ub), Scale(d, kUb));
        for (int i = 0; i < 8; ++i)
            if (vr[i] != t.vr[x[i]] || vg[i] != t.vg[x[i]] || ug[i] != t.ug[x[i]] || ub[i] != t.ub[x[i]]) return false;
    }
    return true;
#else
    (void)t;
    return false;
#endif
}

// The AVX2 form's chroma terms: trunc(c d) = floor(c d) + [d < 0] (c d is
// never a whole number for d != 0), with floor(c d) = mulhi(4 d, multiplier),
// d = x - 128. A single term with floor m adds max(m, 0) and takes max(~m, 0)
// (= -trunc for d < 0); the green term sums two truncations, so it gets the
// signs back. The tables are checked against this for every byte when built.
struct FloorScaled {
    int16_t multiplier;
};
constexpr FloorScaled kFloorVr{22970}, kFloorVg{11693}, kFloorUg{5639}, kFloorUb{29033};

inline int32_t FloorOfScaled(int32_t d, FloorScaled k) { return (d * 4 * k.multiplier) >> 16; }

bool FloorScaledMatchesTables(const ChromaTables& t) {
    for (int x = 0; x < 256; ++x) {
        const int32_t d = x - 128, sign = d < 0 ? 1 : 0;
        if (FloorOfScaled(d, kFloorVr) + sign != t.vr[x] || FloorOfScaled(d, kFloorVg) + sign != t.vg[x] ||
            FloorOfScaled(d, kFloorUg) + sign != t.ug[x] || FloorOfScaled(d, kFloorUb) + sign != t.ub[x])
            return false;
    }
    return true;
}

inline uint32_t Channel(int32_t luma, uint8_t add, uint8_t sub) {
    const int32_t up = std::min(luma + add, 255);
    return static_cast<uint32_t>(std::max(up - sub, 0));
}

// One row from pixel `from` on; H is the chroma planes' horizontal shift.
template <int H>
void ConvertRowTail(const uint8_t* y, const RowTerms& terms, uint32_t* out, int32_t from, int32_t width) {
    for (int32_t l = from; l < width; ++l) {
        const size_t j = static_cast<size_t>(l >> H);
        out[l] = 0xFF000000u | Channel(y[l], terms.rAdd[j], terms.rSub[j]) << 16 |
                 Channel(y[l], terms.gAdd[j], terms.gSub[j]) << 8 | Channel(y[l], terms.bAdd[j], terms.bSub[j]);
    }
}

#if defined(__SSE2__)
// Sixteen pixels at a time on bytes: luma, plus what a term adds, minus what
// it takes away, both saturating, is exactly the clamp of the scalar form.
template <int H>
inline __m128i TermBytes(const uint8_t* bytes, int32_t l) {
    if (H) {
        const __m128i half = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + (l >> 1)));
        return _mm_unpacklo_epi8(half, half);
    }
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + l));
}

// Plain stores at every level: in the player the AVX2 form was faster with
// them than with stores past the cache (the texture rows stay in the cache
// with the decoder's working set); this form follows it.
template <int H>
void ConvertRow(const uint8_t* y, const RowTerms& terms, uint32_t* out, int32_t width) {
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    // Raw pointers: the stores below may alias anything, vectors' own pointers included.
    const uint8_t* const rAdd = terms.rAdd.data();
    const uint8_t* const rSub = terms.rSub.data();
    const uint8_t* const gAdd = terms.gAdd.data();
    const uint8_t* const gSub = terms.gSub.data();
    const uint8_t* const bAdd = terms.bAdd.data();
    const uint8_t* const bSub = terms.bSub.data();
    int32_t l = 0;
    for (; l + 16 <= width; l += 16) {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + l));
        const __m128i r = _mm_subs_epu8(_mm_adds_epu8(luma, TermBytes<H>(rAdd, l)), TermBytes<H>(rSub, l));
        const __m128i g = _mm_subs_epu8(_mm_adds_epu8(luma, TermBytes<H>(gAdd, l)), TermBytes<H>(gSub, l));
        const __m128i b = _mm_subs_epu8(_mm_adds_epu8(luma, TermBytes<H>(bAdd, l)), TermBytes<H>(bSub, l));
        // Bytes B, G, R, A of each word.
        const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
        const __m128i raLo = _mm_unpacklo_epi8(r, alpha), raHi = _mm_unpackhi_epi8(r, alpha);
        auto* dst = reinterpret_cast<__m128i*>(out + l);
        const __m128i words[4] = {_mm_unpacklo_epi16(bgLo, raLo), _mm_unpackhi_epi16(bgLo, raLo),
                                  _mm_unpacklo_epi16(bgHi, raHi), _mm_unpackhi_epi16(bgHi, raHi)};
        for (int i = 0; i < 4; ++i) _mm_storeu_si128(dst + i, words[i]);
    }
    ConvertRowTail<H>(y, terms, out, l, width);
}

#define QH_AVX2 __attribute__((target("avx2")))

// The AVX2 form builds the words of a chroma sample once, for the two luma
// rows that share it: what its pixels add to the luma in each byte (B, G, R
// and 0xFF for alpha) and what they take away, one of the two 0 per channel.
// Each pixel is then its luma byte put in B, G and R (one byte shuffle for
// four pixels), plus the add word and minus the take word, both saturating:
// exactly the clamped sums of the tables. Far fewer operations per pixel than
// widening the luma to 16 bits and interleaving the channels afterwards.

// The add and take words of sixteen chroma samples for the pixels that use
// them, eight pixels a register in order. H = 1: each sample serves two
// neighbouring pixels (32 pixels); H = 0: one (16 pixels, registers 0 and 1).
template <int H>
struct ChromaWords {
    __m256i add[2 << H], sub[2 << H];
};

// 4 (x - 128) of sixteen chroma bytes x, in the lane order MakeChromaWords
// needs: H = 1: samples 0 1 4 5 8 9 12 13 | 2 3 6 7 10 11 14 15 (the word
// unpacks then come out in pixel order); H = 0: 0-3 8-11 | 4-7 12-15. Each
// byte goes to the high byte of its lane: x << 8, flipped to (x - 128) << 8,
// shifted down.
template <int H>
QH_AVX2 inline __m256i ScaledChroma(const uint8_t* bytes) {
    const __m256i order =
        H ? _mm256_setr_epi8(-1, 0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1, 2, -1, 3, -1, 6, -1, 7, -1,
                             10, -1, 11, -1, 14, -1, 15)
          : _mm256_setr_epi8(-1, 0, -1, 1, -1, 2, -1, 3, -1, 8, -1, 9, -1, 10, -1, 11, -1, 4, -1, 5, -1, 6, -1, 7, -1,
                             12, -1, 13, -1, 14, -1, 15);
    const __m256i x = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))), order);
    return _mm256_srai_epi16(_mm256_xor_si256(x, _mm256_set1_epi16(static_cast<short>(0x8000))), 6);
}

template <int H>
QH_AVX2 inline ChromaWords<H> MakeChromaWords(const uint8_t* cb, const uint8_t* cr) {
    const __m256i u = ScaledChroma<H>(cb), v = ScaledChroma<H>(cr);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mr = _mm256_mulhi_epi16(v, _mm256_set1_epi16(kFloorVr.multiplier));
    const __m256i mb = _mm256_mulhi_epi16(u, _mm256_set1_epi16(kFloorUb.multiplier));
    const __m256i mgu = _mm256_mulhi_epi16(u, _mm256_set1_epi16(kFloorUg.multiplier));
    const __m256i mgv = _mm256_mulhi_epi16(v, _mm256_set1_epi16(kFloorVg.multiplier));
    // Green: -(trunc + trunc) = signs - floors (a sign is -1 for d < 0).
    const __m256i signs = _mm256_add_epi16(_mm256_cmpgt_epi16(zero, u), _mm256_cmpgt_epi16(zero, v));
    const __m256i tg = _mm256_sub_epi16(_mm256_sub_epi16(signs, mgu), mgv);
    const __m256i ag = _mm256_max_epi16(tg, zero), sg = _mm256_sub_epi16(ag, tg);
    // Red and blue add max(m, 0) and take ~m where m < 0 (that is max(~m, 0)).
    const __m256i ar = _mm256_max_epi16(mr, zero), sr = _mm256_andnot_si256(mr, _mm256_cmpgt_epi16(zero, mr));
    const __m256i ab = _mm256_max_epi16(mb, zero), sb = _mm256_andnot_si256(mb, _mm256_cmpgt_epi16(zero, mb));
    // 16-bit halves of the words: B | G << 8 and R | A << 8.
    const __m256i bgAdd = _mm256_or_si256(ab, _mm256_slli_epi16(ag, 8));
    const __m256i raAdd = _mm256_or_si256(ar, _mm256_set1_epi16(static_cast<short>(0xFF00)));
    const __m256i bgSub = _mm256_or_si256(sb, _mm256_slli_epi16(sg, 8));
    const __m256i addLo = _mm256_unpacklo_epi16(bgAdd, raAdd), addHi = _mm256_unpackhi_epi16(bgAdd, raAdd);
    const __m256i subLo = _mm256_unpacklo_epi16(bgSub, sr), subHi = _mm256_unpackhi_epi16(bgSub, sr);
    ChromaWords<H> w;
    if (H) {
        w.add[0] = _mm256_unpacklo_epi32(addLo, addLo);
        w.add[1] = _mm256_unpackhi_epi32(addLo, addLo);
        w.add[2] = _mm256_unpacklo_epi32(addHi, addHi);
        w.add[3] = _mm256_unpackhi_epi32(addHi, addHi);
        w.sub[0] = _mm256_unpacklo_epi32(subLo, subLo);
        w.sub[1] = _mm256_unpackhi_epi32(subLo, subLo);
        w.sub[2] = _mm256_unpacklo_epi32(subHi, subHi);
        w.sub[3] = _mm256_unpackhi_epi32(subHi, subHi);
    } else {
        w.add[0] = addLo;
        w.add[1] = addHi;
        w.sub[0] = subLo;
        w.sub[1] = subHi;
    }
    return w;
}

// Luma bytes of eight pixels in B, G and R of their words (alpha 0): pixels
// 0-3 of the sixteen bytes in the low half, 4-7 in the high (Second: 8-15).
template <bool Second>
QH_AVX2 inline __m256i LumaWords(__m256i sixteen) {
    const __m256i spread =
        Second ? _mm256_setr_epi8(8, 8, 8, -1, 9, 9, 9, -1, 10, 10, 10, -1, 11, 11, 11, -1, 12, 12, 12, -1, 13, 13, 13,
                                  -1, 14, 14, 14, -1, 15, 15, 15, -1)
               : _mm256_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1, 4, 4, 4, -1, 5, 5, 5, -1, 6, 6,
                                  6, -1, 7, 7, 7, -1);
    return _mm256_shuffle_epi8(sixteen, spread);
}

// Eight finished words to out.
QH_AVX2 inline void Store(uint32_t* out, __m256i words) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), words);
}

// The 16 << H pixels of one luma row from y over the chroma words.
template <int H>
QH_AVX2 inline void PixelsOfRow(const uint8_t* y, const ChromaWords<H>& w, uint32_t* out) {
    for (int half = 0; half < (1 << H); ++half) {
        const __m256i sixteen =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 16 * half)));
        const __m256i p0 = LumaWords<false>(sixteen), p1 = LumaWords<true>(sixteen);
        const int k = 2 * half;
        Store(out + 8 * k, _mm256_subs_epu8(_mm256_adds_epu8(p0, w.add[k]), w.sub[k]));
        Store(out + 8 * k + 8, _mm256_subs_epu8(_mm256_adds_epu8(p1, w.add[k + 1]), w.sub[k + 1]));
    }
}

// One pixel from the tables: the scalar form's clamped sums.
inline uint32_t PixelFromTables(const ChromaTables& t, int32_t y, uint8_t u, uint8_t v) {
    auto clamp = [](int32_t c) { return static_cast<uint32_t>(c < 0 ? 0 : c > 255 ? 255 : c); };
    return 0xFF000000u | clamp(y + t.vr[v]) << 16 | clamp(y - (t.ug[u] + t.vg[v])) << 8 | clamp(y + t.ub[u]);
}

// Luma rows y0 and, when y1 is not null, y1, both over the chroma rows cb and
// cr (already at the picture's first column); H is the chroma planes'
// horizontal shift.
template <int H>
QH_AVX2 void ConvertRowsAvx2(const ChromaTables& t, const uint8_t* cb, const uint8_t* cr, const uint8_t* y0,
                             uint32_t* out0, const uint8_t* y1, uint32_t* out1, int32_t width) {
    constexpr int32_t kStep = 16 << H;
    int32_t l = 0;
    for (; l + kStep <= width; l += kStep) {
        const ChromaWords<H> w = MakeChromaWords<H>(cb + (l >> H), cr + (l >> H));
        PixelsOfRow<H>(y0 + l, w, out0 + l);
        if (y1) PixelsOfRow<H>(y1 + l, w, out1 + l);
    }
    // Clean upper halves before the SSE code that follows (no transition stalls).
    _mm256_zeroupper();
    for (; l < width; ++l) {
        const size_t j = static_cast<size_t>(l >> H);
        out0[l] = PixelFromTables(t, y0[l], cb[j], cr[j]);
        if (y1) out1[l] = PixelFromTables(t, y1[l], cb[j], cr[j]);
    }
}
#else
template <int H>
void ConvertRow(const uint8_t* y, const RowTerms& terms, uint32_t* out, int32_t width) {
    ConvertRowTail<H>(y, terms, out, 0, width);
}
#endif

}  // namespace

void VideoYCbCrToArgb(const VideoPlaneView planes[3], int32_t px, int32_t py, int32_t width, int32_t height,
                      void* out, int32_t pitch) {
    if (!out || width <= 0 || height <= 0) return;
    const ChromaTables& t = Tables();
    const VideoPlaneView& yp = planes[0];
    const VideoPlaneView& cbp = planes[1];
    const VideoPlaneView& crp = planes[2];
    const int32_t hs = cbp.hshift, vs = cbp.vshift;
    const ptrdiff_t words = (pitch & ~3) / 4;
    // Chroma samples a row reads: columns (px >> hs) + (l >> hs) for l < width.
    const int32_t samples = ((width - 1) >> hs) + 1;
    const platform::simd::Level level = platform::simd::Active();
    const bool vectors = level >= platform::simd::Level::Sse2;
#if defined(__SSE2__)
    if (level == platform::simd::Level::Avx2 && t.floorExact) {
        for (int32_t k = 0; k < height;) {
            const int32_t row = k + py;
            const ptrdiff_t chromaRow = static_cast<ptrdiff_t>(row >> vs);
            // The next row shares this chroma row: both in one pass.
            const bool pair = k + 1 < height && ((row + 1) >> vs) == chromaRow;
            const uint8_t* cb = cbp.data + chromaRow * cbp.stride + (px >> hs);
            const uint8_t* cr = crp.data + chromaRow * crp.stride + (px >> hs);
            const uint8_t* y0 = yp.data + static_cast<ptrdiff_t>(row) * yp.stride + px;
            const uint8_t* y1 = pair ? y0 + yp.stride : nullptr;
            uint32_t* out0 = static_cast<uint32_t*>(out) + words * k;
            uint32_t* out1 = out0 + words;
            hs ? ConvertRowsAvx2<1>(t, cb, cr, y0, out0, y1, out1, width)
               : ConvertRowsAvx2<0>(t, cb, cr, y0, out0, y1, out1, width);
            k += pair ? 2 : 1;
        }
        return;
    }
#endif
    // Per thread, kept: a frame allocates nothing once the first has grown it.
    thread_local RowTerms terms;
    ptrdiff_t termsRow = -1;
    for (int32_t k = 0; k < height; ++k) {
        const int32_t row = k + py;
        const ptrdiff_t chromaRow = static_cast<ptrdiff_t>(row >> vs);
        if (chromaRow != termsRow) {
            terms.Fill(t, cbp.data + chromaRow * cbp.stride + (px >> hs),
                       crp.data + chromaRow * crp.stride + (px >> hs), samples, vectors);
            termsRow = chromaRow;
        }
        const uint8_t* y = yp.data + static_cast<ptrdiff_t>(row) * yp.stride + px;
        uint32_t* dst = static_cast<uint32_t*>(out) + words * k;
        if (!vectors) {
            hs ? ConvertRowTail<1>(y, terms, dst, 0, width) : ConvertRowTail<0>(y, terms, dst, 0, width);
            continue;
        }
        hs ? ConvertRow<1>(y, terms, dst, width) : ConvertRow<0>(y, terms, dst, width);
    }
}

void VideoYCbCrToArgb(const VideoPlane planes[3], int32_t px, int32_t py, int32_t width, int32_t height, void* out,
                      int32_t pitch) {
    VideoPlaneView views[3];
    for (int p = 0; p < 3; ++p)
        views[p] = VideoPlaneView{planes[p].bytes.data(), planes[p].stride, planes[p].width,
                                  planes[p].height,       planes[p].hshift, planes[p].vshift};
    VideoYCbCrToArgb(views, px, py, width, height, out, pitch);
}

// ---- the player ----

namespace {

// Views of the decoder's planes; the copies' sizes come from the same headers
// as the decoder's planes.
void ViewsOf(const th_ycbcr_buffer buffer, const VideoPlane geometry[3], VideoPlaneView views[3]) {
    for (int p = 0; p < 3; ++p)
        views[p] = VideoPlaneView{buffer[p].data,
                                  buffer[p].stride,
                                  std::min(geometry[p].width, static_cast<int32_t>(buffer[p].width)),
                                  std::min(geometry[p].height, static_cast<int32_t>(buffer[p].height)),
                                  geometry[p].hshift,
                                  geometry[p].vshift};
}

}  // namespace

struct gfxVideo::Codec {
    ogg_sync_state sync;
    ogg_stream_state stream;  // the Theora stream, once found
    ogg_page page;
    ogg_packet packet;
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    int headerCount = 0;  // 0: no Theora stream
    int headerResult = 0;
    ogg_int64_t granule = -1;
    // A picture was decoded: the decoder's output buffer holds one. Frames
    // that only repeat (empty packets) before it leave the zeroed copies shown.
    bool picture = false;

    // How the frame in th_decode_packetin reaches the texture, decided at its
    // first stripe: stripe by stripe, or whole after decoding.
    enum class Stripes { Undecided, Converting, Whole };
    Stripes stripes = Stripes::Undecided;
    // The part of the picture the texture takes, and its rows converted so far.
    int32_t stripeWidth = 0;
    int32_t stripeHeight = 0;
    int32_t stripeRows = 0;

    void BeginFrame() {
        stripes = Stripes::Undecided;
        stripeRows = 0;
    }
    // Every row of the picture reached the texture while decoding.
    bool ConvertedInStripes() const { return stripes == Stripes::Converting && stripeRows == stripeHeight; }

    // The decoder's stripe callback: fragment rows are 8 luma rows, counted
    // from the top.
    static void OnStripe(void* player, th_ycbcr_buffer buffer, int fragmentRow0, int fragmentRowEnd) {
        auto* video = static_cast<gfxVideo*>(player);
        VideoPlaneView views[3];
        ViewsOf(buffer, video->planes_, views);
        // Nothing may unwind through the decoder: a failed allocation leaves
        // the frame to the whole conversion after decoding, which fails (and
        // throws) again outside it if memory is still short.
        try {
            video->StripeDecoded(views, fragmentRow0 * 8, fragmentRowEnd * 8);
        } catch (const std::bad_alloc&) {
            video->codec_->stripes = Stripes::Whole;
        }
    }

    Codec() {
        ogg_sync_init(&sync);
        std::memset(&stream, 0, sizeof stream);
        std::memset(&page, 0, sizeof page);
        std::memset(&packet, 0, sizeof packet);
        th_info_init(&info);
        th_comment_init(&comment);
    }
    ~Codec() {
        if (decoder) th_decode_free(decoder);
        if (setup) th_setup_free(setup);
        if (headerCount > 0) ogg_stream_clear(&stream);
        th_comment_clear(&comment);
        th_info_clear(&info);
        ogg_sync_clear(&sync);
    }
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    // kReadSize bytes of the file into the sync layer; the count read.
    size_t BufferData(file::Handle file) {
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(kReadSize));
        AllocatedByOgg(buffer != nullptr);
        const size_t n = file::Read(buffer, 1, kReadSize, file);
        AllocatedByOgg(ogg_sync_wrote(&sync, static_cast<long>(n)) == 0);
        return n;
    }

    // The current page goes to the Theora stream once there is one (pages of
    // other streams are refused by their serial number).
    void QueuePage() {
        if (headerCount > 0) ogg_stream_pagein(&stream, &page);
    }

    // The stream's comment headers are debugger lines: a player's terminal
    // does not show them.
    void DumpComments() {
        platform::DebugOutput(DebugFormat("Encoded by %s\n", comment.vendor ? comment.vendor : ""));
        if (comment.comments > 0) {
            platform::DebugOutput("theora comment header:\n");
            for (int i = 0; i < comment.comments; ++i)
                platform::DebugOutput(DebugFormat("\t%.*s\n", comment.comment_lengths[i], comment.user_comments[i]));
        }
    }
};

gfxVideo::gfxVideo() : codec_(std::make_unique<Codec>()) { paused_ = Gfx::Exists() && Gfx::Instance()->IsPaused(); }

gfxVideo::~gfxVideo() { Close(); }

void gfxVideo::Close() {
    codec_.reset();
    for (VideoPlane& plane : planes_) plane = VideoPlane{};
    if (file_) file::Close(file_);
    file_ = nullptr;
}

int32_t gfxVideo::GetPictureX() const { return codec_ ? static_cast<int32_t>(codec_->info.pic_x) : 0; }
int32_t gfxVideo::GetPictureY() const { return codec_ ? static_cast<int32_t>(codec_->info.pic_y) : 0; }
int64_t gfxVideo::GetGranulePosition() const { return codec_ ? codec_->granule : -1; }

bool gfxVideo::Open(const std::string& path, int32_t maxWidth, int32_t maxHeight, bool loop) {
    if (file_ || !codec_) return false;
    loop_ = loop;
    path_ = path;
    file_ = file::Open(path, "rb");
    if (!file_) return false;
    Codec& c = *codec_;
    // The pages that begin streams come first: the first whose first packet
    // is a Theora header becomes the Theora stream.
    bool headerPagesPassed = false;
    while (!headerPagesPassed) {
        if (c.BufferData(file_) == 0) break;
        while (ogg_sync_pageout(&c.sync, &c.page) > 0) {
            if (!ogg_page_bos(&c.page)) {
                c.QueuePage();
                headerPagesPassed = true;
                break;
            }
            ogg_stream_state test;
            AllocatedByOgg(ogg_stream_init(&test, ogg_page_serialno(&c.page)) == 0);
            ogg_stream_pagein(&test, &c.page);
            ogg_packet first;
            if (c.headerCount == 0 && ogg_stream_packetpeek(&test, &first) == 1 &&
                (c.headerResult = th_decode_headerin(&c.info, &c.comment, &c.setup, &first)) >= 0) {
                c.stream = test;  // the stream takes over the test stream's buffers
                c.headerCount = 1;
                if (c.headerResult > 0) ogg_stream_packetout(&c.stream, nullptr);
            } else {
                ogg_stream_clear(&test);
            }
        }
    }

    // The other two headers, from the pages that follow.
    while (c.headerCount > 0 && c.headerCount < 3) {
        int peeked;
        while (c.headerCount < 3 && (peeked = ogg_stream_packetpeek(&c.stream, &c.packet)) != 0) {
            if (peeked < 0) continue;  // a gap in the stream
            c.headerResult = th_decode_headerin(&c.info, &c.comment, &c.setup, &c.packet);
            if (c.headerResult < 0) {
                LogPrintf("Error parsing Theora stream headers; corrupt stream?\n");
                Close();
                return false;
            }
            if (c.headerResult == 0) break;
            ogg_stream_packetout(&c.stream, nullptr);
            ++c.headerCount;
        }
        if (c.headerCount >= 3 || c.headerResult == 0) break;
        if (ogg_sync_pageout(&c.sync, &c.page) > 0) {
            c.QueuePage();
        } else if (c.BufferData(file_) == 0) {
            LogPrintf("End of file while searching for codec headers.\n");
            Close();
            return false;
        }
    }

    if (c.headerCount == 0) {
        // Nothing to play: the player acts as for a missing file.
        Close();
        return false;
    }

    c.DumpComments();
    // Headers that do not describe a decodable stream make no decoder.
    c.decoder = th_decode_alloc(&c.info, c.setup);
    if (!c.decoder) return FailOpen(path);
    th_stripe_callback stripes{this, &Codec::OnStripe};
    th_decode_ctl(c.decoder, TH_DECCTL_SET_STRIPE_CB, &stripes, sizeof stripes);
    platform::DebugOutput(DebugFormat(
        "Ogg logical stream %lx is Theora %dx%d %.02f fps video\nEncoded frame content is %dx%d with %dx%d "
        "offset\n",
        static_cast<unsigned long>(c.stream.serialno), static_cast<int>(c.info.frame_width),
        static_cast<int>(c.info.frame_height),
        static_cast<double>(c.info.fps_numerator) / static_cast<double>(c.info.fps_denominator),
        static_cast<int>(c.info.pic_width), static_cast<int>(c.info.pic_height), static_cast<int>(c.info.pic_x),
        static_cast<int>(c.info.pic_y)));
    width_ = std::min(maxWidth, static_cast<int32_t>(c.info.pic_width));
    height_ = std::min(maxHeight, static_cast<int32_t>(c.info.pic_height));
    th_setup_free(c.setup);
    c.setup = nullptr;

    for (int p = 0; p < 3; ++p) {
        VideoPlane& plane = planes_[p];
        plane.hshift = p > 0 && !(c.info.pixel_fmt & 1) ? 1 : 0;
        plane.vshift = p > 0 && !(c.info.pixel_fmt & 2) ? 1 : 0;
        plane.width = static_cast<int32_t>(c.info.frame_width >> plane.hshift);
        plane.height = static_cast<int32_t>(c.info.frame_height >> plane.vshift);
        plane.stride = plane.width;
        plane.bytes.assign(static_cast<size_t>(plane.width) * static_cast<size_t>(plane.height), 0);
    }
    while (ogg_sync_pageout(&c.sync, &c.page) > 0) c.QueuePage();
    return true;
}

bool gfxVideo::FailOpen(const std::string& path) {
    LogPrintf("video open crashed:%s", path.c_str());
    Close();
    return false;
}

bool gfxVideo::Update(float dt) {
    if ((paused_ && pausable_) || !file_) return true;
    time_ += dt;
    if (time_ < frameTime_) return true;
    Codec& c = *codec_;
    for (;;) {
        while (!frameReady_ && ogg_stream_packetout(&c.stream, &c.packet) > 0) {
            c.BeginFrame();
            const int decoded = th_decode_packetin(c.decoder, &c.packet, &c.granule);
            // A repeated frame has no stripes of its own (should one come, the
            // whole conversion after decoding rewrites every row it wrote).
            if (decoded != 0) c.stripes = Codec::Stripes::Whole;
            if (decoded >= 0) {
                if (decoded == 0) {
                    c.picture = true;
                    planesStale_ = true;
                }
                decodedSinceRestart_ = true;
                frameTime_ = th_granule_time(c.decoder, c.granule);
                // Frames already late are decoded but not shown.
                if (time_ <= frameTime_) frameReady_ = true;
            }
        }
        if (!frameReady_ && file::Eof(file_)) {
            if (!loop_) return false;
            if (restarted_ && !decodedSinceRestart_) {
                // Restarting again would read the same frameless file forever.
                if (!noFramesLogged_) LogPrintf("video has no frames:%s", path_.c_str());
                noFramesLogged_ = true;
                return false;
            }
            // The decoder keeps counting granules, so frame times go on
            // rising across the restart and the playing time stays.
            if (file::Seek(file_, 0, 0) != 0) return false;
            restarted_ = true;
            decodedSinceRestart_ = false;
        }
        if (!frameReady_) {
            c.BufferData(file_);
            while (ogg_sync_pageout(&c.sync, &c.page) > 0) c.QueuePage();
            continue;
        }
        if (c.ConvertedInStripes())
            ++framesInStripes_;
        else
            UploadFrame();
        frameReady_ = false;
        return true;
    }
}

bool gfxVideo::DecodedPlanes(VideoPlaneView views[3]) const {
    if (!codec_ || !codec_->decoder || !codec_->picture) return false;
    th_ycbcr_buffer buffer;
    if (th_decode_ycbcr_out(codec_->decoder, buffer) != 0) return false;
    ViewsOf(buffer, planes_, views);
    return true;
}

const VideoPlane& gfxVideo::GetPlane(int index) const {
    VideoPlaneView views[3];
    if (planesStale_ && DecodedPlanes(views)) {
        for (int p = 0; p < 3; ++p) {
            VideoPlane& copy = planes_[p];
            const size_t bytes = static_cast<size_t>(views[p].width);
            for (int32_t row = 0; row < views[p].height; ++row)
                std::memcpy(copy.bytes.data() + static_cast<ptrdiff_t>(row) * copy.stride,
                            views[p].data + static_cast<ptrdiff_t>(row) * views[p].stride, bytes);
        }
        planesStale_ = false;
    }
    return planes_[index];
}

void gfxVideo::UploadFrame() {
    if (texture_ == -1 || !Gfx::Exists() || !codec_) return;
    Gfx* gfx = Gfx::Instance();
    int32_t pitch = 0;
    void* bits = gfx->LockTexture(texture_, &pitch);
    if (!bits) return;
    // Never past the locked texture, whatever texture the player was given.
    const math::vector2 size = gfx->GetTextureSize(texture_);
    const int32_t w = std::min(width_, static_cast<int32_t>(size.x));
    const int32_t h = std::min(height_, static_cast<int32_t>(size.y));
    VideoPlaneView views[3];
    if (!DecodedPlanes(views))
        for (int p = 0; p < 3; ++p)
            views[p] = VideoPlaneView{planes_[p].bytes.data(), planes_[p].stride, planes_[p].width,
                                      planes_[p].height,       planes_[p].hshift, planes_[p].vshift};
    VideoYCbCrToArgb(views, static_cast<int32_t>(codec_->info.pic_x), static_cast<int32_t>(codec_->info.pic_y), w, h,
                     bits, pitch);
    gfx->UnlockTexture(texture_);
}

void gfxVideo::StripeDecoded(const VideoPlaneView views[3], int32_t top, int32_t bottom) {
    Codec& c = *codec_;
    if (c.stripes == Codec::Stripes::Undecided) {
        // The decoder stores the frame's granule before its first stripe, so
        // whether this update shows the frame is known before any of its rows
        // is converted: it is the test that sets frameReady_ once
        // th_decode_packetin returns, on the same granule and the same
        // playing time. A frame converted here is therefore the frame shown,
        // and a late frame never reaches the texture. The decoder reports bad
        // packets by their headers, before any stripe. Anything else (no
        // texture, a refused lock, a repeated frame) leaves the frame to the
        // whole conversion after decoding, which rewrites every row.
        c.stripes = Codec::Stripes::Whole;
        if (texture_ == -1 || !Gfx::Exists() || !(time_ <= th_granule_time(c.decoder, c.granule))) return;
        // Never past the texture, as the whole conversion.
        const math::vector2 size = Gfx::Instance()->GetTextureSize(texture_);
        c.stripeWidth = std::min(width_, static_cast<int32_t>(size.x));
        c.stripeHeight = std::min(height_, static_cast<int32_t>(size.y));
        if (c.stripeWidth <= 0 || c.stripeHeight <= 0) return;
        c.stripes = Codec::Stripes::Converting;
    }
    if (c.stripes != Codec::Stripes::Converting) return;
    // The picture rows in the stripe. Stripe edges fall on even luma rows
    // when chroma is halved vertically, so no chroma row is split.
    const int32_t px = static_cast<int32_t>(c.info.pic_x), py = static_cast<int32_t>(c.info.pic_y);
    const int32_t first = std::max(top, py), end = std::min(bottom, py + c.stripeHeight);
    if (first >= end) return;
    // Locked only while converting: the texture is free between stripes.
    Gfx* gfx = Gfx::Instance();
    int32_t pitch = 0;
    void* bits = gfx->LockTexture(texture_, &pitch);
    if (!bits) {
        c.stripes = Codec::Stripes::Whole;
        return;
    }
    uint8_t* const rows = static_cast<uint8_t*>(bits) + static_cast<ptrdiff_t>(pitch & ~3) * (first - py);
    VideoYCbCrToArgb(views, px, first, c.stripeWidth, end - first, rows, pitch);
    gfx->UnlockTexture(texture_);
    c.stripeRows += end - first;
}
