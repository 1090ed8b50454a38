// The quad record shared by the renderer and every sprite: a texture handle, a
// blend word and four corners. The four corners are copied into the renderer's
// vertex stream as one 96-byte block, so their layout is the stream's.
#pragma once

#include <cstdint>

#include "core/Math.h"

// One corner: position, ARGB colour, texture coordinates (vertex format 0x142).
struct GfxVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(GfxVertex) == 24, "the quad stream's stride");

// Blend words. The low byte is what definition files name; ALPHAREF carries its
// threshold in the top byte, COMMON its raw source and destination factors in
// the top two bytes (MakeCommonBlend).
enum GfxBlend : uint32_t {
    BLEND_NORMAL = 0,
    BLEND_ADDITIVE = 1,
    BLEND_WHITECOLOR = 2,
    BLEND_COLOR = 3,
    BLEND_BLACKCOLOR = 4,
    BLEND_ALPHAREF = 5,
    BLEND_LINE = 6,
    BLEND_SRCALPHA_ONE = 7,
    BLEND_COMMON = 8,
    BLEND_COPY = 9,  // the full-screen quad
};
inline uint32_t MakeAlphaRefBlend(uint32_t reference) { return (reference << 24) | BLEND_ALPHAREF; }
inline uint32_t MakeCommonBlend(uint32_t source, uint32_t destination) {
    return (source << 24) | BLEND_COMMON | ((destination & 0xFF) << 16);
}

struct GfxQuad {
    int32_t texture = -1;
    uint32_t blend = BLEND_NORMAL;
    // Top-left, top-right, bottom-left, bottom-right. Positions and texture
    // coordinates are left to the caller.
    GfxVertex v[4];

    GfxQuad();

    // Texture coordinates: (u0, v0) at the top-left corner, (u1, v1) at the bottom-right.
    void SetUV(float u0, float v0, float u1, float v1);
    // Corners from a rectangle in pixels, half a pixel up and left, so that the
    // rectangle's edges fall on pixel edges.
    void SetRect(const math::rect& r);
    // The rectangle's corners through the matrix (row vectors), then half a pixel up and left.
    void SetRectTransformed(const math::rect& r, const math::matrix3& m);
    // As SetRectTransformed with every mapped coordinate truncated toward zero first.
    void SetRectTransformedSnapped(const math::rect& r, const math::matrix3& m);
    void SetColor(uint32_t argb);
    void SetZ(float z);
};
