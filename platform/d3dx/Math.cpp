/*
 * Builds and applies row-vector matrices, with a sine and cosine made from plain arithmetic. The
 * rotation takes its values from SinCos, and the rotation and translation both start from the
 * identity and overwrite a few elements. The matrix and vector functions return their out pointer,
 * so calls can be nested.
 */
#include "platform/d3dx/Math.h"

#include <cmath>

namespace platform::d3dx {

// Either output may be null. An infinite or NaN angle gives the values for angle 0.
void SinCos(double angle, double* sine, double* cosine) {
    if (!std::isfinite(angle)) {
        if (sine) *sine = 0.0;
        if (cosine) *cosine = 1.0;
        return;
    }
    // Reduce by quarter turns: angle = k * pi/2 + r, |r| <= pi/4. pi/2 is split in
    // three parts of 30 bits so that k * part is exact for any k below 2^23.
    const double kPio2A = 1.570796325802803;
    const double kPio2B = 9.920935791635221e-10;
    const double kPio2C = 5.170182981794105e-19;
    // Rounds to the nearest quarter turn. For angle 3.0 the sum is about 2.41, so k = 2 and r is
    // about -0.1416; quadrant 2 then gives sine 0.1411 and cosine -0.9900.
    double k = std::floor(angle * 0.63661977236758134 + 0.5);
    // The largest part must go first: it cancels most of the angle, so the small parts still count
    // in what remains.
    double r = ((angle - k * kPio2A) - k * kPio2B) - k * kPio2C;
    // Taylor series; on |r| <= pi/4 the dropped terms are below 1e-17.
    double r2 = r * r;
    // Nested from the inside out: r (1 - r^2/(2*3) (1 - r^2/(4*5) (...))).
    double sPoly, cPoly;
    {
        double t = 1.0;
        for (int n = 19; n >= 3; n -= 2) t = 1.0 - r2 / (double(n) * double(n - 1)) * t;
        sPoly = r * t;
        t = 1.0;
        for (int n = 20; n >= 2; n -= 2) t = 1.0 - r2 / (double(n) * double(n - 1)) * t;
        cPoly = t;
    }
    // fmod comes before the cast because k itself may be too large for an integer. It keeps the
    // sign of k, so k = -1 gives -1, which becomes quadrant 3.
    long long quadrant = static_cast<long long>(std::fmod(k, 4.0));
    if (quadrant < 0) quadrant += 4;
    double sv, cv;
    switch (quadrant) {
        case 0:
            sv = sPoly;
            cv = cPoly;
            break;
        case 1:
            sv = cPoly;
            cv = -sPoly;
            break;
        case 2:
            sv = -sPoly;
            cv = -cPoly;
            break;
        default:
            sv = -cPoly;
            cv = sPoly;
            break;
    }
    if (sine) *sine = sv;
    if (cosine) *cosine = cv;
}

Matrix* MatrixIdentity(Matrix* out) {
    *out = Matrix{};
    for (int i = 0; i < 4; ++i) out->m[i][i] = 1.0f;
    return out;
}

Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b) {
    // A local result is needed because a and b are still read while elements are being produced.
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = a->m[i][0] * b->m[0][j];
            sum += a->m[i][1] * b->m[1][j];
            sum += a->m[i][2] * b->m[2][j];
            sum += a->m[i][3] * b->m[3][j];
            r.m[i][j] = sum;
        }
    }
    *out = r;
    return out;
}

// Maps z = zn to 0 and z = zf to 1: with zn 1 and zf 101, z is scaled by 0.01 and shifted by
// -0.01. w and h must not be zero, and zn and zf must differ.
Matrix* MatrixOrthoLH(Matrix* out, float w, float h, float zn, float zf) {
    *out = Matrix{};
    out->m[0][0] = 2.0f / w;
    out->m[1][1] = 2.0f / h;
    out->m[2][2] = 1.0f / (zf - zn);
    out->m[3][2] = zn / (zn - zf);
    out->m[3][3] = 1.0f;
    return out;
}

Matrix* MatrixRotationX(Matrix* out, float angle) {
    double s, c;
    SinCos(angle, &s, &c);
    MatrixIdentity(out);
    out->m[1][1] = static_cast<float>(c);
    out->m[1][2] = static_cast<float>(s);
    out->m[2][1] = static_cast<float>(-s);
    out->m[2][2] = static_cast<float>(c);
    return out;
}

// The offsets sit in the last row, which a row vector with w = 1 adds unscaled.
Matrix* MatrixTranslation(Matrix* out, float x, float y, float z) {
    MatrixIdentity(out);
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

Vector3* Vec3TransformCoord(Vector3* out, const Vector3* v, const Matrix* m) {
    float r[4];
    for (int j = 0; j < 4; ++j) {
        float sum = v->x * m->m[0][j];
        sum += v->y * m->m[1][j];
        sum += v->z * m->m[2][j];
        sum += m->m[3][j];
        r[j] = sum;
    }
    // A resulting w of zero leaves the coordinates undivided.
    float w = r[3] != 0.0f ? r[3] : 1.0f;
    out->x = r[0] / w;
    out->y = r[1] / w;
    out->z = r[2] / w;
    return out;
}

}  // namespace platform::d3dx
