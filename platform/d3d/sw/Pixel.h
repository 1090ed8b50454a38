// Per-pixel arithmetic shared by the general path and the fast paths, so both
// compute the same bytes by construction.
#pragma once

#include <cstdint>

#include "platform/d3d/D3D.h"

namespace platform::d3d::sw {

inline uint32_t A(uint32_t c) { return c >> 24; }
inline uint32_t R(uint32_t c) { return (c >> 16) & 0xFF; }
inline uint32_t G(uint32_t c) { return (c >> 8) & 0xFF; }
inline uint32_t B(uint32_t c) { return c & 0xFF; }
inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// round(x * y / 255) for 8-bit x and y, exact (x * y / 255 is never halfway).
inline uint32_t Mul255(uint32_t x, uint32_t y) {
    uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t Sat(uint32_t v) { return v > 255 ? 255 : v; }
inline uint32_t SatSigned(int v) { return v < 0 ? 0u : v > 255 ? 255u : static_cast<uint32_t>(v); }

// Two channels at once: lanes 0x00XX00YY. round(x * a / 255) per lane, exactly
// as Mul255 (a lane never exceeds 65407, so nothing carries into the next).
inline uint32_t Mul255Lanes(uint32_t lanes, uint32_t a) {
    uint32_t t = lanes * a + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Channel-wise product of two ARGB words (MODULATE on colour and alpha).
inline uint32_t ModulatePixel(uint32_t a, uint32_t b) {
    return Pack(Mul255(A(a), A(b)), Mul255(R(a), R(b)), Mul255(G(a), G(b)), Mul255(B(a), B(b)));
}

// Channel-wise saturated sum.
inline uint32_t AddPixel(uint32_t a, uint32_t b) {
    uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu);
    uint32_t ag = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu);
    rb |= ((rb >> 8) & 0x00010001u) * 0xFF;
    ag |= ((ag >> 8) & 0x00010001u) * 0xFF;
    return (rb & 0x00FF00FFu) | (ag & 0x00FF00FFu) << 8;
}

// Source times its alpha plus destination times one minus it, on all four
// channels. The two products of a channel never sum above 255, so no
// saturation is needed.
inline uint32_t NormalBlendPixel(uint32_t s, uint32_t d) {
    uint32_t as = A(s);
    if (as == 255) return s;
    if (as == 0) return d;
    uint32_t ia = 255 - as;
    uint32_t rb = Mul255Lanes(s & 0x00FF00FFu, as) + Mul255Lanes(d & 0x00FF00FFu, ia);
    uint32_t ag = Mul255Lanes((s >> 8) & 0x00FF00FFu, as) + Mul255Lanes((d >> 8) & 0x00FF00FFu, ia);
    return rb | ag << 8;
}

inline bool Compare(uint32_t func, uint32_t value, uint32_t reference) {
    switch (func) {
        case D3DCMP_NEVER: return false;
        case D3DCMP_LESS: return value < reference;
        case D3DCMP_EQUAL: return value == reference;
        case D3DCMP_LESSEQUAL: return value <= reference;
        case D3DCMP_GREATER: return value > reference;
        case D3DCMP_NOTEQUAL: return value != reference;
        case D3DCMP_GREATEREQUAL: return value >= reference;
        default: return true;
    }
}

// The four factors (a, r, g, b) of a sanitized blend factor.
inline void BlendFactors(uint32_t factor, uint32_t s, uint32_t d, uint32_t f[4]) {
    switch (factor) {
        case D3DBLEND_ZERO: f[0] = f[1] = f[2] = f[3] = 0; return;
        case D3DBLEND_ONE: f[0] = f[1] = f[2] = f[3] = 255; return;
        case D3DBLEND_SRCCOLOR:
            f[0] = A(s);
            f[1] = R(s);
            f[2] = G(s);
            f[3] = B(s);
            return;
        case D3DBLEND_INVSRCCOLOR:
            f[0] = 255 - A(s);
            f[1] = 255 - R(s);
            f[2] = 255 - G(s);
            f[3] = 255 - B(s);
            return;
        case D3DBLEND_SRCALPHA: f[0] = f[1] = f[2] = f[3] = A(s); return;
        case D3DBLEND_INVSRCALPHA: f[0] = f[1] = f[2] = f[3] = 255 - A(s); return;
        case D3DBLEND_DESTALPHA: f[0] = f[1] = f[2] = f[3] = A(d); return;
        case D3DBLEND_INVDESTALPHA: f[0] = f[1] = f[2] = f[3] = 255 - A(d); return;
        case D3DBLEND_DESTCOLOR:
            f[0] = A(d);
            f[1] = R(d);
            f[2] = G(d);
            f[3] = B(d);
            return;
        case D3DBLEND_INVDESTCOLOR:
            f[0] = 255 - A(d);
            f[1] = 255 - R(d);
            f[2] = 255 - G(d);
            f[3] = 255 - B(d);
            return;
        case D3DBLEND_SRCALPHASAT: {
            uint32_t v = A(s) < 255 - A(d) ? A(s) : 255 - A(d);
            f[0] = 255;
            f[1] = f[2] = f[3] = v;
            return;
        }
        default: f[0] = f[1] = f[2] = f[3] = 255; return;
    }
}

// Source * source factor + destination * destination factor, each channel
// saturated. The factors are sanitized: BOTH* have been split into their pair.
inline uint32_t BlendPixel(uint32_t s, uint32_t d, uint32_t srcFactor, uint32_t dstFactor) {
    uint32_t fs[4], fd[4];
    BlendFactors(srcFactor, s, d, fs);
    BlendFactors(dstFactor, s, d, fd);
    return Pack(Sat(Mul255(A(s), fs[0]) + Mul255(A(d), fd[0])), Sat(Mul255(R(s), fs[1]) + Mul255(R(d), fd[1])),
                Sat(Mul255(G(s), fs[2]) + Mul255(G(d), fd[2])), Sat(Mul255(B(s), fs[3]) + Mul255(B(d), fd[3])));
}

// Texture addressing of an integer texel index.
inline int64_t Address(int64_t i, int64_t size, uint32_t mode) {
    if (i >= 0 && i < size) return i;
    switch (mode) {
        case D3DTADDRESS_CLAMP: return i < 0 ? 0 : size - 1;
        case D3DTADDRESS_MIRROR: {
            // One texture off, the usual case, needs no division.
            if (i < 0 && i >= -size) return -1 - i;
            if (i >= size && i < 2 * size) return 2 * size - 1 - i;
            int64_t period = 2 * size;
            int64_t m = i % period;
            if (m < 0) m += period;
            return m < size ? m : period - 1 - m;
        }
        default: {
            // One period off, the usual case, needs no division.
            if (i < 0 && i >= -size) return i + size;
            if (i >= size && i < 2 * size) return i - size;
            int64_t m = i % size;
            return m < 0 ? m + size : m;
        }
    }
}

// Per channel (a (256 - f) + b f + 128) >> 8, for 8-bit fractions f; f = 0
// gives a exactly. Two channels at a time in 16-bit lanes (nothing carries).
inline uint32_t LerpPixel(uint32_t a, uint32_t b, uint32_t f) {
    uint32_t g = 256 - f;
    uint32_t rb = ((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8;
    uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u) >> 8;
    return (rb & 0x00FF00FFu) | (ag & 0x00FF00FFu) << 8;
}

// Bilinear filtering with 8-bit fractions: two lerps across, one down.
// Fractions of 0 give c00 exactly.
inline uint32_t Bilerp(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fu, uint32_t fv) {
    return LerpPixel(LerpPixel(c00, c10, fu), LerpPixel(c01, c11, fu), fv);
}

}  // namespace platform::d3d::sw
