// Matrix helpers, and the renderer's view through the device: game pixel
// (0, 0) lands on the centre of the first pixel, (w - 1, h - 1) on the last.
#include <gtest/gtest.h>

#include <cmath>

#include "../d3d/DeviceFixture.h"
#include "platform/d3dx/Math.h"

namespace {

using namespace platform::d3dx;
using d3dtest::Image;
using d3dtest::Ptr;

// Compares exactly, with no tolerance, so callers must build the expected floats by the same
// rounding as the code under test. Zeros may differ in sign, since -0.0f equals 0.0f.
void ExpectRows(const Matrix& m, const float rows[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], rows[i][j]) << "row " << i << " column " << j;
}

TEST(Matrices, OrthoLHRows) {
    Matrix m;
    MatrixOrthoLH(&m, 800, 600, 1, 2500);
    // Depth maps z = 1 to 0 and z = 2500 to 1: the scale is 1 / 2499 and the offset in the last
    // row is 1 / (1 - 2500), so 2500 / 2499 - 1 / 2499 = 1.
    const float rows[4][4] = {
        {2.0f / 800, 0, 0, 0}, {0, 2.0f / 600, 0, 0}, {0, 0, 1.0f / 2499, 0}, {0, 0, 1.0f / (1 - 2500.0f), 1}};
    ExpectRows(m, rows);
}

TEST(Matrices, RotationXRows) {
    for (float a : {0.0f, 0.5f, -3.14159265f, 1.5707964f, 10.0f}) {
        SCOPED_TRACE(a);
        Matrix m;
        MatrixRotationX(&m, a);
        // The sine and cosine are taken from the result and checked loosely against the library;
        // ExpectRows then demands that the other elements repeat those very values, with the sign
        // flipped only at row 2, column 1.
        float c = m.m[1][1], s = m.m[1][2];
        EXPECT_NEAR(c, std::cos(double(a)), 1e-7);
        EXPECT_NEAR(s, std::sin(double(a)), 1e-7);
        const float rows[4][4] = {{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}};
        ExpectRows(m, rows);
    }
    Matrix half;
    MatrixRotationX(&half, -3.14159265f);
    // The view matrix below flips y with this same angle, so the cosine must round to exactly -1
    // or game coordinates would be scaled slightly.
    EXPECT_EQ(half.m[1][1], -1.0f);
}

TEST(Matrices, SinCosAgreeWithTheLibraryOverManyTurns) {
    double worst = 0;
    for (int i = -20000; i <= 20000; ++i) {
        // The angles reach about 247 radians either way, some 39 full turns, so the reduction of
        // large arguments is tested too.
        double a = i * 0.0123456789;
        double s, c;
        SinCos(a, &s, &c);
        worst = std::max({worst, std::abs(s - std::sin(a)), std::abs(c - std::cos(a))});
    }
    EXPECT_LT(worst, 1e-14);
}

TEST(Matrices, MultiplyAppliesTheLeftMatrixFirst) {
    Matrix t, r, tr, rt;
    MatrixTranslation(&t, 10, 20, 30);
    MatrixRotationX(&r, 1.5707964f);  // y -> z, z -> -y
    MatrixMultiply(&tr, &t, &r);
    MatrixMultiply(&rt, &r, &t);
    // Translating first gives (11, 22, 33), which rotates to (11, -33, 22). Rotating first gives
    // (1, -3, 2), which moves to (11, 17, 32).
    Vector3 p{1, 2, 3}, a, b;
    Vec3TransformCoord(&a, &p, &tr);  // translate, then rotate
    Vec3TransformCoord(&b, &p, &rt);  // rotate, then translate
    EXPECT_NEAR(a.x, 11, 1e-5);
    EXPECT_NEAR(a.y, -33, 1e-4);
    EXPECT_NEAR(a.z, 22, 1e-4);
    EXPECT_NEAR(b.x, 11, 1e-5);
    EXPECT_NEAR(b.y, 17, 1e-4);
    EXPECT_NEAR(b.z, 32, 1e-4);
    Matrix id, same;
    MatrixIdentity(&id);
    MatrixMultiply(&same, &tr, &id);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(same.m[i][j], tr.m[i][j]);
}

// The renderer's view and projection, drawn through the device with its quad format.
class RendererView : public d3dtest::DeviceTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    // Left empty because the device's size comes from the test parameter; the test body calls
    // CreateDevice itself before anything uses dev().
    void SetUp() override {}

    void SetView(float w, float h) {
        Matrix proj, view;
        MatrixOrthoLH(&proj, w, h, 1, 2500);
        MatrixRotationX(&view, -3.14159265358979f);
        // The half turn negates y and z, and this row, set after the rotation has filled the
        // matrix, moves the origin. At 800x600, game point (0, 0) becomes (-400, 300), the top
        // left corner of the projection. A quad at z = 0.5 ends up near depth 723.8, between the
        // planes at 1 and 2500.
        view.m[3][0] = -w / 2;
        view.m[3][1] = h / 2;
        view.m[3][2] = static_cast<float>(300.0 / std::tan(3.14159265358979 / 8));
        Matrix id;
        MatrixIdentity(&id);
        dev()->SetTransform(d3dtest::D3DTS_PROJECTION, &proj);
        dev()->SetTransform(d3dtest::D3DTS_VIEW, &view);
        dev()->SetTransform(d3dtest::D3DTS_WORLD, &id);
    }

    // A game-space quad with its corners half a pixel up and left, as the renderer sets them.
    void DrawGameQuad(float x0, float y0, float x1, float y1, uint32_t colour) {
        // Pixel centres lie at whole coordinates, so a quad from 0 to 1 spans -0.5 to 0.5 and
        // covers pixel 0 alone. Across a full-screen quad, u at pixel x is (x + 0.5) / w, the
        // centre of texel x.
        d3dtest::QuadVertex c[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, colour, 0, 0},
                                    {x1 - 0.5f, y0 - 0.5f, 0.5f, colour, 1, 0},
                                    {x0 - 0.5f, y1 - 0.5f, 0.5f, colour, 0, 1},
                                    {x1 - 0.5f, y1 - 0.5f, 0.5f, colour, 1, 1}};
        // Both triangles share the diagonal c[1]-c[2] and keep the same winding.
        d3dtest::QuadVertex v[6] = {c[0], c[1], c[2], c[1], c[3], c[2]};
        uint8_t* data;
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(vb_->Lock(0, 0, &data, d3dtest::D3DLOCK_DISCARD), platform::S_OK);
        std::memcpy(data, v, sizeof v);
        vb_->Unlock();
        dev()->SetStreamSource(0, vb_.get(), sizeof(d3dtest::QuadVertex));
        dev()->SetVertexShader(d3dtest::kQuadFvf);
        ASSERT_EQ(dev()->DrawPrimitive(d3dtest::D3DPT_TRIANGLELIST, 0, 2), platform::S_OK);
    }
};

TEST_P(RendererView, GamePixelsLandOnScreenPixels) {
    auto [w, h] = GetParam();
    CreateDevice(uint32_t(w), uint32_t(h));
    RendererStates();
    SetView(float(w), float(h));
    // Adding makes coverage countable: a pixel missed by the full-screen quad lacks 0x40 in blue,
    // and one drawn twice along the diagonal shows 0x80. Alpha saturates at 0xFF where quads
    // overlap.
    ApplyBlend({"add", d3dtest::D3DBLEND_ONE, d3dtest::D3DBLEND_ONE});
    dev()->SetTexture(0, nullptr);
    dev()->Clear(0, nullptr, d3dtest::D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawGameQuad(0, 0, 1, 1, 0xFF400000);                                      // first pixel
    DrawGameQuad(float(w - 1), float(h - 1), float(w), float(h), 0xFF004000);  // last pixel
    DrawGameQuad(0, 0, float(w), float(h), 0xFF000040);                        // every pixel once
    dev()->Present(nullptr, nullptr, nullptr, nullptr);
    Image out = dev()->LastPresented();
    ASSERT_EQ(out.width, w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t expected = 0xFF000040u;
            if (x == 0 && y == 0) expected |= 0x400000u;
            if (x == w - 1 && y == h - 1) expected |= 0x004000u;
            ASSERT_EQ(out.At(x, y), expected) << x << "," << y;
        }
    }

    // A full-screen texture through the same view copies byte for byte (bilinear, MIRROR).
    Image src(w, h);
    // The shift clears the hash's top byte, so alpha stays 0xFF. Neighbouring texels differ, so
    // sampling off centre would change the picture.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) src.At(x, y) = 0xFF000000u | uint32_t(x * 2654435761u ^ y * 40503u) >> 8;
    Ptr<d3dtest::Texture> tex = MakeTexture(src);
    dev()->SetTexture(0, tex.get());
    // One and zero replace the target, so nothing of the previous picture or of alpha shows
    // through.
    ApplyBlend({"copy", d3dtest::D3DBLEND_ONE, d3dtest::D3DBLEND_ZERO});
    DrawGameQuad(0, 0, float(w), float(h), 0xFFFFFFFF);
    dev()->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(dev()->LastPresented().pixels == src.pixels);
    dev()->SetTexture(0, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RendererView,
                         ::testing::Values(std::make_pair(800, 600), std::make_pair(1024, 768),
                                           std::make_pair(1280, 1024), std::make_pair(1680, 1050)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, hence the
                             // plain "x", as in 800x600.
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
