/*
 * Fills in the four corners of a quad, in the order top-left, top-right, bottom-left, bottom-right
 * that the renderer's index pattern relies on.
 */
#include "gfx/GfxQuad.h"

#include <cmath>

GfxQuad::GfxQuad() {
    for (GfxVertex& c : v) c = GfxVertex{0.0f, 0.0f, 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f};
}

void GfxQuad::SetUV(float u0, float v0, float u1, float v1) {
    v[0].u = u0, v[0].v = v0;
    v[1].u = u1, v[1].v = v0;
    v[2].u = u0, v[2].v = v1;
    v[3].u = u1, v[3].v = v1;
}

void GfxQuad::SetRect(const math::rect& r) {
    v[0].x = r.min.x - 0.5f, v[0].y = r.min.y - 0.5f;
    v[1].x = r.max.x - 0.5f, v[1].y = r.min.y - 0.5f;
    v[2].x = r.min.x - 0.5f, v[2].y = r.max.y - 0.5f;
    v[3].x = r.max.x - 0.5f, v[3].y = r.max.y - 0.5f;
}

namespace {

template <class Round>
void MapCorners(GfxQuad* q, const math::rect& r, const math::matrix3& m, Round round) {
    const float xs[4] = {r.min.x, r.max.x, r.min.x, r.max.x};
    const float ys[4] = {r.min.y, r.min.y, r.max.y, r.max.y};
    // A scale by 2 and a move by 5 take corner (10, 20) to (25, 45), stored as (24.5, 44.5).
    for (int i = 0; i < 4; ++i) {
        q->v[i].x = round(xs[i] * m.m00 + ys[i] * m.m10 + m.m20) - 0.5f;
        q->v[i].y = round(xs[i] * m.m01 + ys[i] * m.m11 + m.m21) - 0.5f;
    }
}

}  // namespace

void GfxQuad::SetRectTransformed(const math::rect& r, const math::matrix3& m) {
    MapCorners(this, r, m, [](float f) { return f; });
}

// Truncation comes before the half pixel, so each corner lands half a pixel off a whole number:
// 25.7 becomes 24.5 and -0.7 becomes -0.5.
void GfxQuad::SetRectTransformedSnapped(const math::rect& r, const math::matrix3& m) {
    MapCorners(this, r, m, [](float f) { return std::trunc(f); });
}

void GfxQuad::SetColor(uint32_t argb) {
    for (GfxVertex& c : v) c.colour = argb;
}

void GfxQuad::SetZ(float z) {
    for (GfxVertex& c : v) c.z = z;
}
