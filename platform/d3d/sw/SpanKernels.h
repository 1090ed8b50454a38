// Span kernels of the fast paths chosen by platform::simd::Active(): texture
// sampling along a span and the AVX2 forms of the blend spans. Each level
// computes exactly the bytes of the per-pixel reference (Sample here, the
// functions of Pixel.h for the blends).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/sw/Pixel.h"
#include "platform/d3d/sw/Store.h"
#include "platform/sys/Simd.h"

#if defined(__GNUC__)
#define QH_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define QH_ALWAYS_INLINE inline
#endif

namespace platform::d3d::sw {

// The texel at (fu, fv), texel-space coordinates in 2^-24 texel relative to
// texel centres: the reference every sampling kernel reproduces.
QH_ALWAYS_INLINE uint32_t Sample(const PixelStore& t, int64_t fu, int64_t fv, bool linear, uint32_t au, uint32_t av) {
    // 1/256 texel, relative to texel centres.
    int64_t su = (fu + 32768) >> 16;
    int64_t sv = (fv + 32768) >> 16;
    int64_t w = t.width, h = t.height;
    if (!linear) return t.Texel(Address((su + 128) >> 8, w, au), Address((sv + 128) >> 8, h, av));
    int64_t u0 = su >> 8, v0 = sv >> 8;
    uint32_t ffu = static_cast<uint32_t>(su & 255), ffv = static_cast<uint32_t>(sv & 255);
    // Within the texels the texture keeps, every addressing mode leaves the
    // block alone.
    const int64_t columns = t.Columns();
    if (u0 >= 0 && v0 >= 0 && u0 + 1 < columns && v0 + 1 < t.Rows()) {
        const uint32_t* p = t.colour.data() + v0 * columns + u0;
        return Bilerp(p[0], p[1], p[columns], p[columns + 1], ffu, ffv);
    }
    int64_t x0 = Address(u0, w, au), x1 = Address(u0 + 1, w, au);
    int64_t y0 = Address(v0, h, av), y1 = Address(v0 + 1, h, av);
    return Bilerp(t.Texel(x0, y0), t.Texel(x1, y0), t.Texel(x0, y1), t.Texel(x1, y1), ffu, ffv);
}

// out[i] = Sample(t, u + i du, v + i dv, ...) for i < n. padded, when given,
// is t's texels with their border (PaddedTexels::For, the same modes).
void SampleSpan(::platform::simd::Level level, const PixelStore& t, int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                bool linear, uint32_t au, uint32_t av, uint32_t* out, const uint32_t* padded = nullptr);

// dst[i] = AddPixel(Sample(t, u + i du, v + i dv, true, au, av), dst[i]) |
// orMask for i < n: bilinear samples added into a 32-bit target row in one
// pass where the level allows. padded as for SampleSpan; buf (n texels) is
// scratch for the levels that sample first. dst is not among t's pixels.
// dst[n, n + room) are the caller's alone, read and written by no one else
// meanwhile: a level may read them and write them back unchanged.
void AddSampleSpan(::platform::simd::Level level, const PixelStore& t, int64_t u, int64_t v, int64_t du, int64_t dv,
                   int n, uint32_t au, uint32_t av, uint32_t orMask, uint32_t* dst, const uint32_t* padded,
                   uint32_t* buf, int room = 0);

// A texture's texels with a border of one texel all round holding what the
// addressing modes read there: (width + 2) x (height + 2) texels, texel (x, y)
// at (x + 1, y + 1). A bilinear sample whose 2x2 block lies within the border
// reads its four texels straight from the copy, the same four the reference
// addresses one by one; small rotated pictures (particles) have most of their
// spans start or end on such a block. One band's copy, kept while the
// texture cannot change: for a whole replay when the replay writes nothing it
// samples, else for one command (Reset in between).
class PaddedTexels {
public:
    // Textures up to this many texels get a copy.
    static constexpr int64_t kMaxTexels = 256 * 256;

    void Reset() { texture_ = nullptr; }
    // The copy of t for these modes; null when t is too large for one.
    const uint32_t* For(const PixelStore& t, uint32_t au, uint32_t av) {
        // Asked once a span: the copy at hand answers without a call.
        if (texture_ == &t && au_ == au && av_ == av) return px_.data();
        return Make(t, au, av);
    }

private:
    const uint32_t* Make(const PixelStore& t, uint32_t au, uint32_t av);

    const PixelStore* texture_ = nullptr;
    uint32_t au_ = 0, av_ = 0;
    std::vector<uint32_t> px_;
};

// Bilinear samples along spans whose v stays the same (dv == 0), as a
// magnified picture has them. Such a sample is the vertical lerp of two
// horizontal lerps, one on each texel row it reads (Bilerp, the addressing
// applied to those rows and columns); a horizontal lerp depends only on the
// texel row and on the taps of its target column, which are the same for
// every span whose u at that column is. Spans on neighbouring target rows read
// the same texel rows, so the lerped rows are kept and shared: one band's
// cache, kept as PaddedTexels keeps its copy (Reset when the texture may have
// changed). The vector levels only; the scalar level samples pixel by
// pixel (SampleSpan), the reference.
class LinearRows {
public:
    void Reset() { texture_ = nullptr; }

    // out[i] = Sample(t, u + i du, v, true, au, av) | orMask for i < n, for a
    // span from target column x (0 <= x, x + n <= width, the target's width).
    // out may be the target's row, but not t's pixels.
    void Span(::platform::simd::Level level, const PixelStore& t, int width, int x, int64_t u, int64_t v, int64_t du,
              int n, uint32_t au, uint32_t av, uint32_t orMask, uint32_t* out);

private:
    // One texel row lerped across at target columns [lo, hi).
    struct Row {
        int64_t y = -1;
        int lo = 0, hi = 0;
        uint64_t used = 0;
        std::vector<uint32_t> px;
    };
    Row& RowFor(int64_t y, const Row* keep);
    void MakeTaps(int a, int b);
    void LerpAcross(::platform::simd::Level level, Row& row, int a, int b);

    // One texel a target column (2^-24 texel units, as u).
    static constexpr int64_t kTexel = int64_t(1) << 24;

    const PixelStore* texture_ = nullptr;
    int64_t origin_ = 0, du_ = 0;  // u at target column x: origin_ + x du_
    uint32_t au_ = 0;
    // Per target column: the two texel columns and the fraction between them.
    std::vector<int32_t> x0_, x1_;
    std::vector<uint16_t> fu_;
    int tapLo_ = 0, tapHi_ = 0;
    Row rows_[2];
    uint64_t clock_ = 0;
};

// The rows' kernels, exposed for the equivalence tests: out[i] = LerpPixel(a[i],
// b[i], f) | orMask, and out[i] = LerpPixel(src[x0[i]], src[x1[i]], fu[i]).
void LerpRows(::platform::simd::Level level, const uint32_t* a, const uint32_t* b, uint32_t f, int n,
              uint32_t orMask, uint32_t* out);
void LerpTaps(::platform::simd::Level level, const uint32_t* src, const int32_t* x0, const int32_t* x1,
              const uint16_t* fu, int n, uint32_t* out);

// AVX2 forms of NormalSpan, AddSpan and ModulateSpan (Spans.h): groups of
// eight pixels, the last few as one masked group; answer how many they did.
int NormalSpanAvx2(uint32_t* dst, const uint32_t* src, int n, uint32_t orMask);
int AddSpanAvx2(uint32_t* dst, const uint32_t* src, int n, uint32_t orMask);
int ModulateSpanAvx2(uint32_t* out, const uint32_t* texels, int n, uint32_t colour);

}  // namespace platform::d3d::sw
