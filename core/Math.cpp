/*
 * Computes 2D transforms and overlap tests, with a few 3D vector operations beside them. Points
 * are row vectors multiplied from the left, so row 2 of a matrix3 and row 3 of a matrix4 hold the
 * translation. A polygon is used in steps: Allocate, SetPoint for its points, then Transform,
 * which derives the moved points, edge normals and offsets that the tests read. After a later
 * SetPoint, Transform must run again before the tests see the change.
 */
#include "core/Math.h"

#include <cmath>

namespace math {

// ---------------------------------------------------------------- vector2

vector2& vector2::operator+=(const vector2& o) {
    x += o.x;
    y += o.y;
    return *this;
}

vector2& vector2::operator-=(const vector2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
}

vector2& vector2::operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
}

float vector2::Length() const { return std::sqrt(x * x + y * y); }

vector2& vector2::Normalize() {
    const float len = Length();
    // A shorter vector is left as it is, which avoids dividing by zero, so the result is not sure
    // to have length 1. (3, 4) becomes (0.6, 0.8).
    if (len >= 1e-7f) {
        x /= len;
        y /= len;
    }
    return *this;
}

void vector2::Rotate(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Both results need the old x and y, hence the temporaries. A positive angle (radians) turns
    // the x axis towards the y axis.
    const float nx = x * c - y * s;
    const float ny = x * s + y * c;
    x = nx;
    y = ny;
}

vector2 vector2::Transform(const matrix3& m) const {
    return vector2(x * m.m00 + y * m.m10 + m.m20, x * m.m01 + y * m.m11 + m.m21);
}

vector2 operator*(float s, const vector2& v) { return vector2(v.x * s, v.y * s); }

// ---------------------------------------------------------------- vector3

float vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

vector3& vector3::operator+=(const vector3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
}

vector3& vector3::operator-=(const vector3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
}

vector3 operator+(const vector3& a, const vector3& b) {
    vector3 r(a);
    r += b;
    return r;
}

vector3 operator-(const vector3& a, const vector3& b) {
    vector3 r(a);
    r -= b;
    return r;
}

vector3 operator*(const vector3& v, float s) {
    vector3 r;
    r.x = v.x * s;
    r.y = v.y * s;
    r.z = v.z * s;
    return r;
}

vector3 operator*(float s, const vector3& v) { return v * s; }

vector3 operator*(const vector3& v, const matrix4& m) {
    vector3 r;
    // Treats v as a point with w = 1: row 3 is added as the translation. The fourth column is
    // ignored, so there is no perspective divide.
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
    return r;
}

// ---------------------------------------------------------------- matrix3

matrix3::matrix3(bool identity) {
    if (identity) SetIdentity();
}

matrix3& matrix3::SetIdentity() {
    m00 = 1.0f; m01 = 0.0f; m02 = 0.0f;
    m10 = 0.0f; m11 = 1.0f; m12 = 0.0f;
    m20 = 0.0f; m21 = 0.0f; m22 = 1.0f;
    return *this;
}

void matrix3::SetTranslation(const vector2& t) {
    m20 = t.x;
    m21 = t.y;
}

// Replaces the upper 2x2 part, and with it any earlier scale, but keeps the translation. To
// combine the two, call Scale afterwards.
matrix3& matrix3::SetRotation(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m00 = c;
    m01 = s;
    m10 = -s;
    m11 = c;
    return *this;
}

// Scales the columns, so the stretch acts along the output axes, after a rotation already in the
// matrix. With a quarter turn and s = (2, 1), the point (0, 1) turns to (-1, 0) and ends at (-2,
// 0). The translation is not scaled.
matrix3& matrix3::Scale(const vector2& s) {
    m00 *= s.x;
    m10 *= s.x;
    m01 *= s.y;
    m11 *= s.y;
    return *this;
}

float matrix3::Determinant() const { return m00 * m11 - m01 * m10; }

bool matrix3::Invert() {
    const float d = m00 * m11 - m01 * m10;
    if (d == 0.0f) return false;
    const float b = 1.0f / d;
    matrix3 r;
    r.m00 = m11 * b;
    r.m01 = -m01 * b;
    r.m02 = 0.0f;
    r.m10 = -m10 * b;
    r.m11 = m00 * b;
    r.m12 = 0.0f;
    r.m20 = b * (m10 * m21 - m20 * m11);
    r.m21 = -b * (m00 * m21 - m20 * m01);
    r.m22 = b * (m00 * m11 - m10 * m01);
    *this = r;
    return true;
}

// Normalizing the two axis rows removes the scale, and the translation is left out. While the rows
// are perpendicular, v therefore keeps its length and only turns.
vector2 matrix3::TransformDirection(const vector2& v) const {
    vector2 u(m00, m01);
    vector2 w(m10, m11);
    u.Normalize();
    w.Normalize();
    return vector2(v.x * u.x + v.y * w.x, v.x * u.y + v.y * w.y);
}

// With row vectors the product applies a first and b second, so operator*= appends b after the
// transform already held.
matrix3& matrix3::Multiply(const matrix3& a, const matrix3& b) {
    // Into a temporary, so that a or b may be this matrix.
    matrix3 r;
    r.m00 = a.m00 * b.m00 + a.m01 * b.m10 + a.m02 * b.m20;
    r.m01 = a.m00 * b.m01 + a.m01 * b.m11 + a.m02 * b.m21;
    r.m02 = a.m00 * b.m02 + a.m01 * b.m12 + a.m02 * b.m22;
    r.m10 = a.m10 * b.m00 + a.m11 * b.m10 + a.m12 * b.m20;
    r.m11 = a.m10 * b.m01 + a.m11 * b.m11 + a.m12 * b.m21;
    r.m12 = a.m10 * b.m02 + a.m11 * b.m12 + a.m12 * b.m22;
    r.m20 = a.m20 * b.m00 + a.m21 * b.m10 + a.m22 * b.m20;
    r.m21 = a.m20 * b.m01 + a.m21 * b.m11 + a.m22 * b.m21;
    r.m22 = a.m20 * b.m02 + a.m21 * b.m12 + a.m22 * b.m22;
    *this = r;
    return *this;
}

matrix3& matrix3::operator*=(const matrix3& b) { return Multiply(*this, b); }

// ---------------------------------------------------------------- matrix4

matrix4::matrix4(bool identity) {
    if (identity) SetIdentity();
}

matrix4& matrix4::SetIdentity() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
    return *this;
}

// ---------------------------------------------------------------- rect

void rect::Set(const vector2& mn, const vector2& mx) {
    min = mn;
    max = mx;
}

void rect::Set(float minX, float minY, float maxX, float maxY) {
    min = vector2(minX, minY);
    max = vector2(maxX, maxY);
}

void rect::Set(int minX, int minY, int maxX, int maxY) {
    min = vector2(minX, minY);
    max = vector2(maxX, maxY);
}

rect& rect::SetEmpty() {
    // Inverted corners: no point passes Contains, and the first Expand with ordinary coordinates,
    // say (5, 7), makes both corners (5, 7).
    min = vector2(1e37f, 1e37f);
    max = vector2(-1e37f, -1e37f);
    return *this;
}

void rect::Expand(float x, float y) {
    // Four independent tests: after SetEmpty the first point sets both corners.
    if (x < min.x) min.x = x;
    if (y < min.y) min.y = y;
    if (x > max.x) max.x = x;
    if (y > max.y) max.y = y;
}

void rect::Expand(const vector2& p) { Expand(p.x, p.y); }

void rect::Expand(int x, int y) { Expand(static_cast<float>(x), static_cast<float>(y)); }

bool rect::Contains(float x, float y) const {
    return min.x <= x && x <= max.x && min.y <= y && y <= max.y;
}

bool rect::Contains(const vector2& p) const { return Contains(p.x, p.y); }

namespace {
bool CornerInCircle(const vector2& corner, const vector2& c, float r) {
    return (c - corner).LengthSq() < r * r;
}
}  // namespace

// Rejects by horizontal reach, accepts a centre level with the box, rejects by vertical reach, and
// leaves the corner regions to a distance test. Touching a side counts as a hit, touching just a
// corner does not: for a box from 0 to 10, a circle at (13, 14) with radius 5 is exactly 5 from
// (10, 10) and misses.
bool rect::IntersectsCircle(const vector2& c, float r) const {
    if (min.x > c.x + r || max.x < c.x - r) return false;
    if (min.y <= c.y && c.y <= max.y) return true;
    if (min.y > c.y + r || max.y < c.y - r) return false;
    // The centre is above or below the box, within reach vertically.
    if (min.x > c.x && min.y > c.y) return CornerInCircle(vector2(min.x, min.y), c, r);
    if (min.x > c.x && c.y > max.y) return CornerInCircle(vector2(min.x, max.y), c, r);
    if (c.x > max.x && min.y > c.y) return CornerInCircle(vector2(max.x, min.y), c, r);
    // The centre is straight above or below the box here, and the vertical reach was tested
    // already.
    if (c.x <= max.x) return true;
    if (c.y <= max.y) return true;
    return CornerInCircle(vector2(max.x, max.y), c, r);
}

rect rect::Offset(float dx, float dy) const {
    return rect(min.x + dx, min.y + dy, max.x + dx, max.y + dy);
}

// Returns the axis-aligned box around the four moved corners; all four are needed because a
// rotation can make any of them the extreme one. The box grows under rotation: -1..1 turned by 45
// degrees becomes about -1.414..1.414, and turning back does not shrink it.
rect rect::Transform(const matrix3& m) const {
    const vector2 a = vector2(min.x, min.y).Transform(m);
    const vector2 b = vector2(min.x, max.y).Transform(m);
    const vector2 c = vector2(max.x, max.y).Transform(m);
    const vector2 d = vector2(max.x, min.y).Transform(m);
    // Qualified: the members Min and Max would hide the helpers.
    using math::Max;
    using math::Min;
    return rect(Min(Min(a.x, b.x), Min(c.x, d.x)), Min(Min(a.y, b.y), Min(c.y, d.y)),
                Max(Max(a.x, b.x), Max(c.x, d.x)), Max(Max(a.y, b.y), Max(c.y, d.y)));
}

vector2 rect::Center() const { return vector2((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f); }

// ---------------------------------------------------------------- polygon

void polygon::Allocate(int count) {
    // The count also selects the kind of shape: 2 means a circle with its centre in point 0 and,
    // in point 1, a vector whose length is the radius. Points (5, 5) and (3, 4) give radius 5
    // around (5, 5).
    count_ = count;
    const auto n = static_cast<size_t>(count);
    points_.assign(n, vector2());
    normals_.assign(n, vector2());
    offsets_.assign(n, 0.0f);
    transformed_.assign(n, vector2());
}

void polygon::SetPoint(int i, const vector2& v) { points_[static_cast<size_t>(i)] = v; }

vector2 polygon::Point(int i) const { return points_[static_cast<size_t>(i)]; }

void polygon::Transform(const matrix3& m) {
    if (count_ == 2) {
        // The radius stays that of the untransformed point 1.
        transformed_[0] = points_[0].Transform(m);
        return;
    }
    // All points are moved before the edge loop, since each edge also reads the following point
    // and the last edge wraps to point 0.
    for (int i = 0; i < count_; ++i) transformed_[i] = points_[i].Transform(m);
    for (int i = 0; i < count_; ++i) {
        const vector2& s = transformed_[i];
        const vector2& e = transformed_[i + 1 < count_ ? i + 1 : 0];
        const vector2 d = s - e;
        // This normal must point into the shape, which fixes the point order: for the edge (0, 0)
        // to (1, 0) it is (0, 1), so the inside lies towards positive y, as in (0, 0), (1, 0), (1,
        // 1), (0, 1). A mirroring matrix reverses the order and turns the normals outward.
        vector2 n(d.y, -d.x);
        n.Normalize();
        normals_[i] = n;
        // Makes n.Dot(p) + offset the signed distance of p from the edge's line: positive inside,
        // 0 on the line.
        offsets_[i] = -n.Dot(s);
    }
}

bool polygon::Contains(const vector2& p) const {
    if (count_ == 2) return (p - transformed_[0]).LengthSq() < points_[1].LengthSq();
    // Being on the inner side of every edge means being inside only for a convex shape. Points on
    // an edge count as inside.
    for (int i = 0; i < count_; ++i)
        if (normals_[i].Dot(p) + offsets_[i] < 0.0f) return false;
    return true;
}

bool polygon::Contains(float x, float y) const { return Contains(vector2(x, y)); }

bool polygon::IntersectsCircle(const vector2& c, float r) const {
    bool centreOutside = false;
    bool someEdgeInReach = false;
    for (int i = 0; i < count_; ++i) {
        const vector2& n = normals_[i];
        const float off = offsets_[i];
        if (n.Dot(c) + off >= 0.0f) continue;
        centreOutside = true;
        // The circle's point deepest into the shape is still outside this edge.
        if (n.Dot(c + r * n) + off < 0.0f) return false;
        const vector2& s = transformed_[i];
        const vector2& e = transformed_[i + 1 < count_ ? i + 1 : 0];
        const vector2 a = c - s;
        const vector2 b = c - e;
        // Sums the centre's offsets from both end points, measured along the edge. The sum is no
        // longer than the edge exactly when the centre projects onto it: on an edge of length 10,
        // a projection at 3 gives 3 - 7 = -4, one at 12 gives 12 + 2 = 14. Beyond the ends, an end
        // point has to lie within the circle.
        const vector2 along = (a - a.Dot(n) * n) + (b - b.Dot(n) * n);
        const float rr = r * r;
        if (along.LengthSq() <= (s - e).LengthSq() || a.LengthSq() < rr || b.LengthSq() < rr)
            someEdgeInReach = true;
    }
    return !centreOutside || someEdgeInReach;
}

// Looks for an edge of a that has no point of b strictly on its inner side; the line of such an
// edge separates two convex shapes. Shapes that merely touch along it count as separate.
bool polygon::NoSeparatingEdge(const polygon& a, const polygon& b) {
    for (int i = 0; i < a.count_; ++i) {
        bool someInside = false;
        for (int j = 0; j < b.count_ && !someInside; ++j)
            someInside = a.normals_[i].Dot(b.transformed_[j]) + a.offsets_[i] > 0.0f;
        if (!someInside) return false;
    }
    return true;
}

bool polygon::Intersects(const polygon& other) const {
    // Both directions are needed, because the separating edge may belong to either shape.
    return NoSeparatingEdge(*this, other) && NoSeparatingEdge(other, *this);
}

// ---------------------------------------------------------------- free functions

bool CirclesIntersect(const vector2& c1, float r1, const vector2& c2, float r2) {
    const float sum = r1 + r2;
    // Strict, so touching circles do not intersect: radii 2 and 3 at distance 5 compare 25 < 25.
    return (c1 - c2).LengthSq() < sum * sum;
}

}  // namespace math
