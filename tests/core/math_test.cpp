/*
 * Checks the 2D and 3D maths by feeding small hand-computable shapes and matrices through it. The
 * helpers at the top build the inputs (a matrix from six numbers, a finished polygon from points)
 * and compare results either by tolerance or bit for bit. Points are row vectors, so a product
 * applies its left matrix first, and the expected numbers in the rect and polygon tests rest on
 * that. Whether mere touching counts differs by shape, and the tests fix the answer for each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Math.h"

using math::matrix3;
using math::polygon;
using math::rect;
using math::vector2;

namespace {

// Rounded to float, so its cosine is tiny rather than 0. Results of a quarter turn are therefore
// compared with a tolerance.
constexpr float kHalfPi = 1.57079632679f;
constexpr float kQuarterPi = 0.785398163397f;

// Copies the representation with memcpy, because reading a float through an integer pointer would
// break the aliasing rules.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A tolerance of 0 demands equal values, though it still accepts -0 for 0.
void ExpectNear(const vector2& v, float x, float y, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
}

// Stricter than comparing values: 0 and -0 have different bits and count as a mismatch.
void ExpectMatrixEq(const matrix3& a, const matrix3& b) {
    const float av[] = {a.m00, a.m01, a.m02, a.m10, a.m11, a.m12, a.m20, a.m21, a.m22};
    const float bv[] = {b.m00, b.m01, b.m02, b.m10, b.m11, b.m12, b.m20, b.m21, b.m22};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Bits(av[i]), Bits(bv[i])) << "element " << i;
}

// Takes the elements row by row and leaves the third column as the constructor set it. The last
// pair, m20 and m21, is the translation.
matrix3 Affine(float m00, float m01, float m10, float m11, float m20, float m21) {
    matrix3 m(true);
    m.m00 = m00;
    m.m01 = m01;
    m.m10 = m10;
    m.m11 = m11;
    m.m20 = m20;
    m.m21 = m21;
    return m;
}

// Points can be set only after Allocate has fixed their number, and Finish comes once they are all
// in. Transform runs even for the default matrix, which leaves the points where they are.
polygon Shape(const std::vector<vector2>& pts, const matrix3& m = matrix3(true)) {
    polygon p;
    p.Allocate(static_cast<int>(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) p.SetPoint(static_cast<int>(i), pts[i]);
    p.Finish();
    p.Transform(m);
    return p;
}

// Corners in the order that puts the inside on the inner side of every edge
// (clockwise on the y-down screen).
polygon Box(float x0, float y0, float x1, float y1) {
    // Needs x0 < x1 and y0 < y1. Swapping just one pair reverses the order of the corners, and a
    // reversed square contains not even its own centre.
    return Shape({vector2(x0, y0), vector2(x1, y0), vector2(x1, y1), vector2(x0, y1)});
}

}  // namespace

// ---------------------------------------------------------------- vectors

TEST(Vector2, NormalizeScalesToUnitButLeavesTinyVectorsAlone) {
    // The last two both have length 5e-8, the third as a 3-4-5 triangle. Comparing bits shows that
    // such vectors are not touched at all, so a zero vector never leads to a division by zero.
    const vector2 tiny[] = {vector2(0.0f, 0.0f), vector2(5e-8f, 0.0f), vector2(3e-8f, -4e-8f)};
    for (const vector2& t : tiny) {
        vector2 v = t;
        v.Normalize();
        EXPECT_EQ(Bits(v.x), Bits(t.x));
        EXPECT_EQ(Bits(v.y), Bits(t.y));
    }
    vector2 v(3.0f, -4.0f);
    // Normalize works in place and returns the same object, so calls can be chained. The length of
    // (3, -4) is 5, which gives (0.6, -0.8).
    EXPECT_EQ(&v.Normalize(), &v);
    ExpectNear(v, 0.6f, -0.8f, 1e-6f);
}

TEST(Vector2, RotateQuarterTurnTakesXAxisToYAxis) {
    vector2 v(1.0f, 0.0f);
    v.Rotate(kHalfPi);
    ExpectNear(v, 0.0f, 1.0f, 1e-6f);
}

TEST(Vector2, TransformIsRowVectorTimesMatrix) {
    // Six different primes make any swapped element visible. For (2, 1), x is 2*2 + 1*5 + 11 = 20
    // and y is 2*3 + 1*7 + 13 = 26.
    const matrix3 m = Affine(2, 3, 5, 7, 11, 13);
    ExpectNear(vector2(1.0f, 0.0f).Transform(m), 13.0f, 16.0f, 0.0f);
    ExpectNear(vector2(0.0f, 1.0f).Transform(m), 16.0f, 20.0f, 0.0f);
    ExpectNear(vector2(2, 1).Transform(m), 20.0f, 26.0f, 0.0f);
}

TEST(Vector3, TimesMatrix4UsesTranslationRowAndIgnoresFourthColumn) {
    math::matrix4 m(true);
    m.m[0][1] = 2.0f;  // x feeds y
    m.m[3][0] = 1.0f;
    m.m[3][1] = 2.0f;
    m.m[3][2] = 3.0f;
    // The two 99s would spoil the result if the fourth column were used, for instance in a divide
    // by w. Without them x is 1 + 1 = 2, y is 1*2 + 1 + 2 = 5 and z is 1 + 3 = 4.
    m.m[0][3] = 99.0f;
    m.m[3][3] = 99.0f;
    math::vector3 v;
    v.x = 1.0f;
    v.y = 1.0f;
    v.z = 1.0f;
    const math::vector3 r = v * m;
    EXPECT_EQ(r.x, 2.0f);
    EXPECT_EQ(r.y, 5.0f);
    EXPECT_EQ(r.z, 4.0f);
}

// ---------------------------------------------------------------- matrix3

TEST(Matrix3, InvertMatchesHandComputedInverse) {
    // Determinant 2, so every element goes through the 1/d factor.
    matrix3 m = Affine(4, 2, 1, 1, 3, 4);
    // The determinant is 4*1 - 2*1 = 2, so the upper part becomes (0.5, -1, -0.5, 2). The new
    // translation is the old one sent through that part and negated: (3, 4) gives (-0.5, 5), hence
    // (0.5, -5).
    ASSERT_TRUE(m.Invert());
    ExpectMatrixEq(m, Affine(0.5f, -1.0f, -0.5f, 2.0f, 0.5f, -5.0f));

    // And it undoes the original mapping.
    const matrix3 original = Affine(4, 2, 1, 1, 3, 4);
    // The original maps this point to (7, 5), and the inverse brings it back.
    const vector2 p(1.5f, -2.0f);
    ExpectNear(p.Transform(original).Transform(m), p.x, p.y);
}

TEST(Matrix3, InvertOfZeroScaleFailsAndLeavesMatrixUnchanged) {
    matrix3 m(true);
    m.SetRotation(0.3f);
    // A zero scale on one axis makes the determinant exactly 0, while the rotation and translation
    // keep other elements non-zero, so a half-written inverse would show up in the comparison.
    m.Scale(vector2(0.0f, 2.0f));
    m.SetTranslation(vector2(5.0f, 6.0f));
    const matrix3 before = m;
    EXPECT_EQ(m.Determinant(), 0.0f);
    EXPECT_FALSE(m.Invert());
    ExpectMatrixEq(m, before);
}

TEST(Matrix3, ProductAppliesLeftOperandFirst) {
    matrix3 move(true);
    move.SetTranslation(vector2(1.0f, 0.0f));
    matrix3 grow(true);
    grow.Scale(vector2(2.0f, 3.0f));

    matrix3 moveThenGrow;
    moveThenGrow.Multiply(move, grow);
    // Moving first takes (1, 1) to (2, 1), then growing gives (4, 3). In the other order, below,
    // it goes to (2, 3) and then (3, 3).
    ExpectNear(vector2(1.0f, 1.0f).Transform(moveThenGrow), 4.0f, 3.0f, 0.0f);

    matrix3 inPlace = move;
    // The in-place form puts its argument on the right, so it is applied after what the matrix
    // already does.
    inPlace *= grow;
    ExpectMatrixEq(inPlace, moveThenGrow);

    matrix3 growThenMove;
    growThenMove.Multiply(grow, move);
    ExpectNear(vector2(1.0f, 1.0f).Transform(growThenMove), 3.0f, 3.0f, 0.0f);
}

TEST(Matrix3, SettersTouchOnlyTheirElements) {
    matrix3 m(true);
    m.SetTranslation(vector2(7.0f, 8.0f));
    // Rotation and scale are set after the translation on purpose: they must neither clear it nor
    // multiply it. The point (1, 0) turns to (0, 1), grows to (0, 2) and moves to (7, 10).
    m.SetRotation(kHalfPi).Scale(vector2(2.0f, 2.0f));
    const vector2 t = m.GetTranslation();
    EXPECT_EQ(t.x, 7.0f);
    EXPECT_EQ(t.y, 8.0f);
    EXPECT_EQ(m.m02, 0.0f);
    EXPECT_EQ(m.m22, 1.0f);
    ExpectNear(vector2(1.0f, 0.0f).Transform(m), 7.0f, 10.0f);
}

TEST(Matrix3, TransformDirectionUsesRotationOnly) {
    matrix3 m(true);
    m.SetRotation(kHalfPi).Scale(vector2(3.0f, 3.0f));
    m.SetTranslation(vector2(100.0f, 100.0f));
    // The result keeps the input's length of 2; neither the scale of 3 nor the shift of 100 gets
    // in.
    ExpectNear(m.TransformDirection(vector2(2.0f, 0.0f)), 0.0f, 2.0f);
    ExpectNear(m.TransformDirection(vector2(0.0f, 1.0f)), -1.0f, 0.0f);
}

// ---------------------------------------------------------------- rect

TEST(Rect, EmptyValueHasReservedBitPatterns) {
    rect r(1, 2, 3, 4);
    EXPECT_EQ(&r.SetEmpty(), &r);
    // The min and max patterns differ only in the sign bit, so min is a large positive number and
    // max its negative. Such an inside-out box lets the first Expand set both corners.
    EXPECT_EQ(Bits(r.min.x), 0x7CF0BDC2u);
    EXPECT_EQ(Bits(r.min.y), 0x7CF0BDC2u);
    EXPECT_EQ(Bits(r.max.x), 0xFCF0BDC2u);
    EXPECT_EQ(Bits(r.max.y), 0xFCF0BDC2u);
}

TEST(Rect, EmptyGrownByOnePointIsThatPoint) {
    rect r;
    r.SetEmpty();
    r.Expand(3, 4);
    r.Finish();
    ExpectNear(r.Min(), 3.0f, 4.0f, 0.0f);
    ExpectNear(r.Max(), 3.0f, 4.0f, 0.0f);
    EXPECT_EQ(r.Width(), 0.0f);
    EXPECT_EQ(r.Height(), 0.0f);
    EXPECT_TRUE(r.Contains(3.0f, 4.0f));

    // Each side grows on its own.
    r.Expand(vector2(1.0f, 6.0f));
    // The first point lowers min x and raises max y, this one raises max x and lowers min y.
    // Together they stretch (3, 4) to the box from (1, 2) to (5, 6).
    r.Expand(5.0f, 2.0f);
    ExpectNear(r.Min(), 1.0f, 2.0f, 0.0f);
    ExpectNear(r.Max(), 5.0f, 6.0f, 0.0f);
    ExpectNear(r.Center(), 3.0f, 4.0f, 0.0f);
}

TEST(Rect, ContainsIncludesEdges) {
    const rect r(0.0f, 0.0f, 2.0f, 1.0f);
    EXPECT_TRUE(r.Contains(2.0f, 1.0f));
    EXPECT_TRUE(r.Contains(vector2(0.0f, 0.0f)));
    EXPECT_TRUE(r.Contains(1.0f, 0.0f));
    EXPECT_FALSE(r.Contains(2.001f, 0.5f));
    EXPECT_FALSE(r.Contains(1.0f, -0.001f));
}

TEST(Rect, CircleExactlyRadiusAwayFromEdgeIntersects) {
    const rect r(0.0f, 0.0f, 4.0f, 2.0f);
    // The circle reaches back to exactly x = 4, and touching counts as a hit here, unlike in the
    // circle against circle test.
    EXPECT_TRUE(r.IntersectsCircle(vector2(5.0f, 1.0f), 1.0f));
    EXPECT_FALSE(r.IntersectsCircle(vector2(5.01f, 1.0f), 1.0f));
}

TEST(Rect, IntersectsCircleEveryStep) {
    struct Case {
        float cx, cy, r;
        bool expected;
        int step;  // the test that decides
    };
    // All rows are against the unit square. A centre at (-0.5, -0.5) is about 0.707 from the
    // corner, so radius 1 hits and 0.7 misses. In the last row each side is 0.6 away, but the
    // corner is about 0.849 away, beyond the radius of 0.8.
    const Case cases[] = {
        {3.0f, 0.5f, 1.0f, false, 1},   // right, too far
        {-2.5f, 0.5f, 1.0f, false, 1},  // left, too far
        {1.5f, 0.5f, 1.0f, true, 2},    // level with the box
        {-0.5f, 0.5f, 0.6f, true, 2},
        {0.5f, 3.0f, 1.0f, false, 3},   // below, too far
        {0.5f, -2.5f, 1.0f, false, 3},  // above, too far
        {-0.5f, -0.5f, 1.0f, true, 4},  // corner (min x, min y)
        {-0.5f, -0.5f, 0.7f, false, 4},
        {-0.5f, 1.5f, 1.0f, true, 5},   // corner (min x, max y)
        {-0.5f, 1.5f, 0.7f, false, 5},
        {1.5f, -0.5f, 1.0f, true, 6},   // corner (max x, min y)
        {1.5f, -0.5f, 0.7f, false, 6},
        {0.5f, 1.5f, 1.0f, true, 7},    // straight below
        {0.5f, -0.5f, 1.0f, true, 7},   // straight above
        {1.0f, 1.9f, 1.0f, true, 7},    // below the right edge itself
        {1.5f, 1.5f, 1.0f, true, 8},    // corner (max x, max y)
        {1.5f, 1.5f, 0.7f, false, 8},
        {1.6f, 1.6f, 0.8f, false, 8},   // within reach of both sides, not of the corner
    };
    const rect r(0, 0, 1, 1);
    for (const Case& c : cases) {
        // The step number is only printed on failure; nothing checks which step really decided.
        EXPECT_EQ(r.IntersectsCircle(vector2(c.cx, c.cy), c.r), c.expected)
            << "centre (" << c.cx << ", " << c.cy << ") radius " << c.r << " step " << c.step;
    }
}

TEST(Rect, TransformGivesBoundingBoxOfMappedCorners) {
    matrix3 quarter(true);
    quarter.SetRotation(kHalfPi);
    quarter.SetTranslation(vector2(10.0f, 20.0f));
    // The quarter turn sends (x, y) to (10 - y, 20 + x), so x runs from 9 to 10 and y from 20 to
    // 22.
    const rect a = rect(0.0f, 0.0f, 2.0f, 1.0f).Transform(quarter);
    ExpectNear(a.Min(), 9.0f, 20.0f);
    ExpectNear(a.Max(), 10.0f, 22.0f);

    // An eighth turn makes the box grow.
    matrix3 eighth(true);
    eighth.SetRotation(kQuarterPi);
    // The result is upright again, so it must span the turned corners (0.707, 0.707), (-0.707,
    // 0.707) and (0, 1.414). Turning it back would therefore not restore the original box.
    const rect b = rect(0, 0, 1, 1).Transform(eighth);
    ExpectNear(b.Min(), -0.70710678f, 0.0f);
    ExpectNear(b.Max(), 0.70710678f, 1.41421356f);

    const rect moved = rect(0, 0, 1, 1).Offset(2.0f, -1.0f);
    ExpectNear(moved.Min(), 2.0f, -1.0f, 0.0f);
    ExpectNear(moved.Max(), 3.0f, 0.0f, 0.0f);
}

// ---------------------------------------------------------------- polygon

TEST(Polygon, SquareContainsCentreCornersAndEdgesOnlyInOrder) {
    const polygon square = Box(0.0f, 0.0f, 1.0f, 1.0f);
    const polygon reversed =
        Shape({vector2(0.0f, 1.0f), vector2(1.0f, 1.0f), vector2(1.0f, 0.0f), vector2(0.0f, 0.0f)});
    const vector2 inside[] = {
        vector2(0.5f, 0.5f), vector2(0.0f, 0.0f), vector2(1.0f, 0.0f), vector2(1.0f, 1.0f),
        vector2(0.0f, 1.0f), vector2(0.5f, 0.0f), vector2(1.0f, 0.5f), vector2(0.5f, 1.0f),
        vector2(0.0f, 0.5f),
    };
    // Points on the border count as inside. Every point here lies strictly on the inner side of at
    // least one edge, so reversing the corners puts it outside that edge and Contains fails.
    for (const vector2& p : inside) {
        EXPECT_TRUE(square.Contains(p)) << p.x << ", " << p.y;
        EXPECT_FALSE(reversed.Contains(p)) << p.x << ", " << p.y;
    }
    EXPECT_FALSE(square.Contains(1.01f, 0.5f));
    EXPECT_FALSE(square.Contains(0.5f, -0.01f));
}

TEST(Polygon, TransformMovesPolygonAndItsEdges) {
    matrix3 m(true);
    // Together with the translation below, a point (x, y) goes to (10 - 2y, 10 + 2x).
    m.SetRotation(kHalfPi).Scale(vector2(2.0f, 2.0f));
    m.SetTranslation(vector2(10.0f, 10.0f));
    // The unit square becomes (8, 10)-(10, 12).
    const polygon p =
        Shape({vector2(0.0f, 0.0f), vector2(1.0f, 0.0f), vector2(1.0f, 1.0f), vector2(0.0f, 1.0f)}, m);
    EXPECT_TRUE(p.Contains(9.0f, 11.0f));
    EXPECT_TRUE(p.Contains(8.1f, 11.9f));
    EXPECT_FALSE(p.Contains(0.5f, 0.5f));
    EXPECT_FALSE(p.Contains(10.1f, 11.0f));
    ExpectNear(p.Point(2), 1.0f, 1.0f, 0.0f);  // the shape's own points stay as given
}

TEST(Polygon, CircleShapeMovesButKeepsItsRadiusUnderScale) {
    matrix3 m(true);
    m.Scale(vector2(2.0f, 2.0f));
    m.SetTranslation(vector2(10.0f, 0.0f));
    // A polygon of two points acts as a circle: the first is the centre, and the distance to the
    // second, here 1, is the radius. The centre moves to (10, 0) while the radius stays 1.
    const polygon c = Shape({vector2(0.0f, 0.0f), vector2(0.0f, 1.0f)}, m);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_TRUE(c.Contains(10.9f, 0.0f));
    EXPECT_FALSE(c.Contains(11.0f, 0.0f));  // on the circle: outside (strict)
    EXPECT_FALSE(c.Contains(11.5f, 0.0f));  // would be inside a scaled radius
    EXPECT_FALSE(c.Contains(0.0f, 0.0f));
}

TEST(Polygon, SeparatingAxisTest) {
    const polygon a = Box(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FALSE(a.Intersects(Box(1.0f, 0.0f, 2.0f, 1.0f)));  // sharing an edge
    EXPECT_FALSE(Box(1.0f, 0.0f, 2.0f, 1.0f).Intersects(a));
    EXPECT_TRUE(a.Intersects(Box(0.9f, 0.5f, 2.0f, 2.0f)));
    EXPECT_TRUE(a.Intersects(Box(0.25f, 0.25f, 0.75f, 0.75f)));  // wholly inside
    EXPECT_FALSE(a.Intersects(Box(3.0f, 3.0f, 4.0f, 4.0f)));

    // No edge of the square separates this triangle, but its own long edge does:
    // both directions must be tried.
    const polygon tri = Shape({vector2(0.8f, 1.6f), vector2(1.6f, 0.8f), vector2(2.0f, 2.0f)});
    // Only the edges of the first argument are tried. The triangle's long edge lies on x + y =
    // 2.4, while the square reaches no further than x + y = 2, so only the second call finds the
    // gap.
    EXPECT_TRUE(polygon::NoSeparatingEdge(a, tri));
    EXPECT_FALSE(polygon::NoSeparatingEdge(tri, a));
    EXPECT_FALSE(a.Intersects(tri));
    EXPECT_FALSE(tri.Intersects(a));
}

TEST(Polygon, IntersectsCircle) {
    struct Case {
        float cx, cy, r;
        bool expected;
        const char* what;
    };
    // The corner (0, 0) is about 0.707 from (-0.5, -0.5), within radius 1, but about 1.13 from
    // (-0.8, -0.8). The row with radius 0.1 touches no edge, so only the centre test can accept
    // it.
    const Case cases[] = {
        {5.0f, -0.5f, 1.0f, true, "0.5 outside an edge"},
        {5.0f, -1.5f, 1.0f, false, "1.5 outside an edge"},
        {5.0f, 5.0f, 0.1f, true, "centre inside"},
        {-0.5f, -0.5f, 1.0f, true, "corner inside the circle"},
        {-0.8f, -0.8f, 1.0f, false, "near both edge lines, corner out of reach"},
        {12.0f, 5.0f, 2.5f, true, "reaching over the right edge"},
    };
    const polygon square = Box(0.0f, 0.0f, 10.0f, 10.0f);
    for (const Case& c : cases)
        EXPECT_EQ(square.IntersectsCircle(vector2(c.cx, c.cy), c.r), c.expected) << c.what;
}

TEST(Polygon, AssignmentCopiesTheShape) {
    polygon copy;
    {
        polygon original = Box(0.0f, 0.0f, 1.0f, 1.0f);
        // The original is then reshaped and destroyed at the end of the block. A copy sharing its
        // points would show a count of 2 or read freed memory.
        copy = original;
        original.Allocate(2);
        original.SetPoint(1, vector2(0.0f, 5.0f));
        original.Transform(matrix3(true));
    }
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_TRUE(copy.Contains(0.5f, 0.5f));
    EXPECT_FALSE(copy.Contains(3.0f, 0.0f));
}

TEST(Circles, TouchingCirclesDoNotIntersect) {
    // The distance 3 equals 1 + 2, and the comparison is strict. A circle of radius 0 still hits
    // when its centre lies within the other one.
    EXPECT_FALSE(math::CirclesIntersect(vector2(0.0f, 0.0f), 1.0f, vector2(3.0f, 0.0f), 2.0f));
    EXPECT_TRUE(math::CirclesIntersect(vector2(0.0f, 0.0f), 1.0f, vector2(2.9f, 0.0f), 2.0f));
    EXPECT_TRUE(math::CirclesIntersect(vector2(0.0f, 0.0f), 0.0f, vector2(0.0f, 0.0f), 0.5f));
}
