// Matrix helpers in the shape of the D3DX utility functions. Row vectors:
// a point is transformed as v * M, so M = A * B applies A first.
// Every function computes the same floats in every build (no library sine).
#pragma once

#include "platform/d3d/D3D.h"

namespace platform::d3dx {

using Matrix = d3d::Matrix;

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

Matrix* MatrixIdentity(Matrix* out);
// out = a * b (out may be a or b).
Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);
// Rows (2/w,0,0,0) (0,2/h,0,0) (0,0,1/(zf-zn),0) (0,0,zn/(zn-zf),1).
Matrix* MatrixOrthoLH(Matrix* out, float w, float h, float zn, float zf);
// Rows (1,0,0,0) (0,cos a,sin a,0) (0,-sin a,cos a,0) (0,0,0,1).
Matrix* MatrixRotationX(Matrix* out, float angle);
Matrix* MatrixTranslation(Matrix* out, float x, float y, float z);
// (x, y, z, 1) * m, divided by the resulting w.
Vector3* Vec3TransformCoord(Vector3* out, const Vector3* v, const Matrix* m);

// Sine and cosine computed by our own code, so they give the same floats on
// every machine (the C library may pick different routines per CPU).
void SinCos(double angle, double* sine, double* cosine);

}  // namespace platform::d3dx
