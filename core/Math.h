// The engine's small geometry library: float vectors, the 3x3 affine matrix of
// every scene node, the 4x4 matrix of the mesh sprites, bounding rectangles and
// the hit shapes (circle or convex polygon) that models use as mouse zones.
// Everything computes in float and stores float results.
#pragma once

#include <cstdint>
#include <vector>

namespace math {

// The first value unless the second is smaller.
template <class T>
inline T Min(T a, T b) {
    return b < a ? b : a;
}

// The first value unless the second is larger.
template <class T>
inline T Max(T a, T b) {
    return b > a ? b : a;
}

// Truncation toward zero; NaN and values outside the int range give 0 (floats
// read from definitions and file maps may be anything).
inline int32_t TruncToInt(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<int32_t>(value);
}

class matrix3;
class matrix4;

struct vector2 {
    float x;
    float y;

    vector2() : x(0.0f), y(0.0f) {}
    vector2(float ax, float ay) : x(ax), y(ay) {}
    vector2(int ax, int ay) : x(static_cast<float>(ax)), y(static_cast<float>(ay)) {}
    vector2(const vector2&) = default;
    vector2& operator=(const vector2&) = default;

    vector2 operator+(const vector2& o) const { return vector2(x + o.x, y + o.y); }
    vector2 operator-(const vector2& o) const { return vector2(x - o.x, y - o.y); }
    vector2 operator*(float s) const { return vector2(x * s, y * s); }
    vector2& operator+=(const vector2& o);
    vector2& operator-=(const vector2& o);
    vector2& operator*=(float s);

    float Dot(const vector2& o) const { return x * o.x + y * o.y; }
    float Length() const;
    float LengthSq() const { return x * x + y * y; }
    // Divides by the length when it is at least 1e-7; shorter vectors stay as they are.
    vector2& Normalize();
    // In place, by an angle in radians.
    void Rotate(float angle);
    // The point mapped through the matrix (row vector times matrix).
    vector2 Transform(const matrix3& m) const;
};

vector2 operator*(float s, const vector2& v);

struct vector3 {
    float x;
    float y;
    float z;

    vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    vector3(const vector3&) = default;
    vector3& operator=(const vector3&) = default;

    float Length() const;
    vector3& operator+=(const vector3& o);
    vector3& operator-=(const vector3& o);
};

vector3 operator+(const vector3& a, const vector3& b);
vector3 operator-(const vector3& a, const vector3& b);
vector3 operator*(float s, const vector3& v);
vector3 operator*(const vector3& v, float s);
// The point times the matrix; the fourth column is not used.
vector3 operator*(const vector3& v, const matrix4& m);

// Row-major 3x3 matrix for 2-D affine transforms. Points are row vectors
// multiplied from the left: the linear part is m00, m01, m10, m11 and the
// translation is m20, m21.
class matrix3 {
public:
    float m00, m01, m02;
    float m10, m11, m12;
    float m20, m21, m22;

    // Leaves the elements unset.
    matrix3() = default;
    // The identity when the flag is true; unset otherwise.
    explicit matrix3(bool identity);

    matrix3& SetIdentity();
    // Sets m20, m21 only.
    void SetTranslation(const vector2& t);
    vector2 GetTranslation() const { return vector2(m20, m21); }
    // Sets the linear part only; the translation is untouched.
    matrix3& SetRotation(float angle);
    // Columns 0 and 1 of the linear part times s.x and s.y.
    matrix3& Scale(const vector2& s);
    float Determinant() const;
    // Inverts the affine matrix in place. False, and the matrix unchanged, when
    // the determinant is 0.
    bool Invert();
    // A direction through the rotation only (the two basis rows normalised).
    vector2 TransformDirection(const vector2& v) const;
    // this = a times b (the full 3x3 product).
    matrix3& Multiply(const matrix3& a, const matrix3& b);
    // this = this times b.
    matrix3& operator*=(const matrix3& b);
};

// Row-major 4x4 matrix, m[row][column], row vectors with the translation in row 3.
class matrix4 {
public:
    float m[4][4];

    // Leaves the elements unset.
    matrix4() = default;
    // The identity when the flag is true; unset otherwise.
    explicit matrix4(bool identity);

    matrix4& SetIdentity();
};

// Axis-aligned rectangle. The empty value (SetEmpty) lets a bounding box be
// grown point by point with Expand without treating the first point apart.
struct rect {
    vector2 min;
    vector2 max;

    // Both corners (0, 0).
    rect() = default;
    rect(const vector2& mn, const vector2& mx) : min(mn), max(mx) {}
    rect(float minX, float minY, float maxX, float maxY) : min(minX, minY), max(maxX, maxY) {}
    rect(int minX, int minY, int maxX, int maxY) : min(minX, minY), max(maxX, maxY) {}
    rect(const rect&) = default;
    rect& operator=(const rect&) = default;

    void Set(const vector2& mn, const vector2& mx);
    void Set(float minX, float minY, float maxX, float maxY);
    void Set(int minX, int minY, int maxX, int maxY);

    // min = (1e37, 1e37), max = (-1e37, -1e37).
    rect& SetEmpty();
    // Grows the box to include the point.
    void Expand(const vector2& p);
    void Expand(float x, float y);
    void Expand(int x, int y);
    // Ends a SetEmpty/Expand sequence.
    void Finish() {}

    // Edges count as inside.
    bool Contains(const vector2& p) const;
    bool Contains(float x, float y) const;
    bool IntersectsCircle(const vector2& centre, float radius) const;

    rect Offset(float dx, float dy) const;
    // The bounding box of the four corners mapped through the matrix.
    rect Transform(const matrix3& m) const;

    vector2 Min() const { return min; }
    vector2 Max() const { return max; }
    vector2 Center() const;
    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
};

// A hit shape. Count 2 is a circle: point 0 is the centre and the length of
// point 1 the radius. Count 3 or more is a convex polygon given by its corners in
// order; with inward-facing edges on the y-down screen that is clockwise. The
// tests work on the transformed shape, so Transform must run first (and again
// whenever the owner's matrix changes).
class polygon {
public:
    polygon() = default;
    polygon(const polygon&) = default;
    polygon& operator=(const polygon&) = default;
    ~polygon() = default;

    // Sets the count and allocates the arrays, zeroed.
    void Allocate(int count);
    void SetPoint(int i, const vector2& v);
    // Called after the last point is set.
    void Finish() {}
    int Count() const { return count_; }
    vector2 Point(int i) const;

    // Maps the points and, for a polygon, computes the edge normals and offsets.
    // A circle's radius is not scaled by the matrix; only its centre moves.
    void Transform(const matrix3& m);

    // Circle: strictly inside. Polygon: on the inner side of every edge (edges
    // count as inside).
    bool Contains(const vector2& p) const;
    bool Contains(float x, float y) const;
    // For polygon shapes (count 3 or more).
    bool IntersectsCircle(const vector2& centre, float radius) const;
    // Separating-axis test of two polygon shapes. Shapes that only touch along an
    // edge do not intersect.
    bool Intersects(const polygon& other) const;
    // True when every edge of a has at least one transformed point of b strictly
    // on its inner side.
    static bool NoSeparatingEdge(const polygon& a, const polygon& b);

private:
    std::vector<vector2> points_;
    int count_ = 0;
    std::vector<vector2> normals_;
    std::vector<float> offsets_;
    std::vector<vector2> transformed_;
};

// True when the squared distance of the centres is below (r1 + r2) squared.
bool CirclesIntersect(const vector2& c1, float r1, const vector2& c2, float r2);

}  // namespace math
