// Span kernels of the fast paths chosen by platform::simd::Active(): texture
// sampling along a span and the AVX2 forms of the blend spans. Each level
// computes exactly the bytes of the per-pixel reference (Sample here, the
// functions of Pixel.h for the blends).
#pragma once

#include <cstdint>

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
    const uint32_t* px = t.colour.data();
    int64_t w = t.width, h = t.height;
    if (!linear) {
        int64_t x = Address((su + 128) >> 8, w, au);
        int64_t y = Address((sv + 128) >> 8, h, av);
        return px[y * w + x];
    }
    int64_t u0 = su >> 8, v0 = sv >> 8;
    uint32_t ffu = static_cast<uint32_t>(su & 255), ffv = static_cast<uint32_t>(sv & 255);
    if (u0 >= 0 && v0 >= 0 && u0 + 1 < w && v0 + 1 < h) {
        const uint32_t* p = px + v0 * w + u0;  // every addressing mode leaves inner texels alone
        return Bilerp(p[0], p[1], p[w], p[w + 1], ffu, ffv);
    }
    int64_t x0 = Address(u0, w, au), x1 = Address(u0 + 1, w, au);
    int64_t y0 = Address(v0, h, av), y1 = Address(v0 + 1, h, av);
    return Bilerp(px[y0 * w + x0], px[y0 * w + x1], px[y1 * w + x0], px[y1 * w + x1], ffu, ffv);
}

// out[i] = Sample(t, u + i du, v + i dv, ...) for i < n.
void SampleSpan(::platform::simd::Level level, const PixelStore& t, int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                bool linear, uint32_t au, uint32_t av, uint32_t* out);

// AVX2 forms of NormalSpan, AddSpan and ModulateSpan (Spans.h): whole groups
// of eight pixels; answer how many they did.
int NormalSpanAvx2(uint32_t* dst, const uint32_t* src, int n, uint32_t orMask);
int AddSpanAvx2(uint32_t* dst, const uint32_t* src, int n, uint32_t orMask);
int ModulateSpanAvx2(uint32_t* out, const uint32_t* texels, int n, uint32_t colour);

}  // namespace platform::d3d::sw
