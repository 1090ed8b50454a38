// Resampling one texture rectangle into another with the area-weighted box filter.
#include <cstdlib>
#include <vector>

#include "TextureTestSupport.h"
#include "gfx/Resample.h"

namespace textest {
namespace {

// Checks the box filter at two levels: through texture handles, where locking and clipping take
// part, and directly on pixel arrays, where the weights show. Destinations start filled with a
// marker colour, so each test can tell a pixel that was written from one that was left alone.
class ResampleTest : public TextureTest {};

constexpr uint32_t kUntouched = 0x12345678u;

TEST_F(ResampleTest, HalvingTakesThePlainMeanOfEachBlock) {
    // The values make each 2 x 2 sum divisible by four, so the means are exact and rounding plays
    // no part. Block (0, 0) has alphas 4, 8, 8, 16 with mean 9, reds 0, 8, 0, 8 with mean 4, and
    // blues 100, 100, 100, 104 with mean 101.
    Image src(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.At(x, y) = Argb(4 * (x + 1) * (y + 1), 8 * x, 40 * y, 100 + 4 * x * y);
    const int32_t from = MakeFilled(src);
    const int32_t to = MakeFilled(Image(32, 32, kUntouched));
    gfx_->ResampleTexture(from, to, math::rect(0, 0, 4, 4), math::rect(0, 0, 2, 2));
    const Image out = ReadTexture(to);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            uint32_t sum[4] = {};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const uint32_t w = src.At(2 * x + dx, 2 * y + dy);
                    sum[0] += A(w), sum[1] += R(w), sum[2] += G(w), sum[3] += B(w);
                }
            EXPECT_EQ(out.At(x, y), Argb(sum[0] / 4, sum[1] / 4, sum[2] / 4, sum[3] / 4)) << x << "," << y;
        }
    // The nearest pixels right of and below the 2 x 2 destination must keep the marker.
    EXPECT_EQ(out.At(2, 0), kUntouched);
    EXPECT_EQ(out.At(0, 2), kUntouched);
    gfx_->ReleaseTexture(from);
    gfx_->ReleaseTexture(to);
}

TEST_F(ResampleTest, ThreePixelsIntoTwoWeighTwoThirdsAndOneThird) {
    // Each destination pixel spans 1.5 source pixels: one whole outer pixel and half of the middle
    // one, hence weights 2/3 and 1/3. Red of pixel 0 is (2 x 90 + 30) / 3 = 70; alpha of pixel 1
    // is (2 x 0 + 255) / 3 = 85.
    const uint32_t src[3] = {Argb(255, 90, 0, 240), Argb(255, 30, 150, 0), Argb(0, 210, 60, 90)};
    uint32_t dst[2] = {kUntouched, kUntouched};
    Gfx::RunSquareFilter(src, dst, math::rect(0, 0, 3, 1), math::rect(0, 0, 2, 1), math::vector2(3, 1),
                         math::vector2(2, 1));
    auto mix = [](uint32_t a, uint32_t b, int shift) {
        return (2.0 * ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 3.0;
    };
    // The pixel with the double weight comes first, as mix expects; for the right half that is the
    // last source pixel.
    const uint32_t halves[2][2] = {{src[0], src[1]}, {src[2], src[1]}};
    for (int i = 0; i < 2; ++i)
        for (int shift : {24, 16, 8, 0}) {
            const double want = mix(halves[i][0], halves[i][1], shift);
            EXPECT_NEAR(static_cast<double>((dst[i] >> shift) & 0xFF), want, 1.0)
                << "pixel " << i << " shift " << shift;
        }

    // The filter's own steps: scale 2/3, and the area of destination column 0.
    Gfx::SquareFilter filter;
    // Both rectangles must be set before the scale is computed, and the scale before an area is
    // asked for. Column 0 reaches from 0 to 1 / (2/3) = 1.5 in the source.
    filter.SetSource(src, math::rect(0, 0, 3, 1), math::vector2(3, 1));
    filter.SetDestination(dst, math::rect(0, 0, 2, 1), math::vector2(2, 1));
    filter.ComputeScale();
    EXPECT_FLOAT_EQ(filter.GetScale().x, 2.0f / 3.0f);
    const math::rect area = filter.SourceArea(0, 0);
    EXPECT_FLOAT_EQ(area.min.x, 0.0f);
    EXPECT_FLOAT_EQ(area.max.x, 1.5f);
}

TEST_F(ResampleTest, OnlyPixelsInsideTheImagesCount) {
    Image src(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.At(x, y) = Argb(255, 10 * x, 10 * y, 77);
    const int32_t from = MakeFilled(src);
    const int32_t to = MakeFilled(Image(32, 32, kUntouched));

    // One to one into a rectangle that hangs over the bottom-right corner.
    gfx_->ResampleTexture(from, to, math::rect(0, 0, 4, 4), math::rect(30, 30, 34, 34));
    Image out = ReadTexture(to);
    EXPECT_EQ(out.At(30, 30), src.At(0, 0));
    EXPECT_EQ(out.At(31, 31), src.At(1, 1));
    EXPECT_EQ(out.At(29, 30), kUntouched);
    EXPECT_EQ(out.At(0, 0), kUntouched);

    // Source pixels outside the source image are transparent black.
    gfx_->ResampleTexture(from, to, math::rect(30, 30, 34, 34), math::rect(0, 0, 4, 4));
    out = ReadTexture(to);
    // Pixel (0, 0) comes from (30, 30), inside the texture but beyond the 4 x 4 picture, where it
    // holds 0; pixel (3, 3) comes from (33, 33), past the edge. Both held the marker before, so 0
    // proves a write.
    EXPECT_EQ(out.At(0, 0), 0u);
    EXPECT_EQ(out.At(3, 3), 0u);
    gfx_->ReleaseTexture(from);
    gfx_->ReleaseTexture(to);
}

TEST_F(ResampleTest, NothingIsWrittenWithoutBothLocksOrWithAnEmptyRectangle) {
    const int32_t from = MakeFilled(Image(32, 32, 0xFFFFFFFFu));
    const int32_t to = MakeFilled(Image(32, 32, kUntouched));
    const int32_t target = gfx_->CreateRenderTarget(32, 32, true);
    ASSERT_NE(target, -1);
    struct Case {
        const char* what;
        int32_t source, destination;
        math::rect sourceRect, destinationRect;
    };
    const math::rect unit(0, 0, 4, 4);
    const Case cases[] = {
        {"render target source", target, to, unit, unit},
        {"no source", -1, to, unit, unit},
        {"no destination", from, -1, unit, unit},
        {"render target destination", from, target, unit, unit},
        {"one texture for both", to, to, unit, unit},
        {"empty source", from, to, math::rect(2, 0, 2, 4), unit},
        {"flat source", from, to, math::rect(0, 3, 4, 3), unit},
        {"inverted destination", from, to, unit, math::rect(4, 0, 0, 4)},
    };
    for (const Case& c : cases) {
        gfx_->ResampleTexture(c.source, c.destination, c.sourceRect, c.destinationRect);
        // ReadTexture locks the texture itself and returns an empty picture when it cannot, so it
        // doubles as the check for a leftover lock. The ASSERT keeps At from indexing an empty
        // picture. The destination is not refilled between cases, so one stray write also fails
        // those after it.
        const Image out = ReadTexture(to);
        ASSERT_FALSE(out.Empty()) << c.what << ": the destination was left locked";
        EXPECT_EQ(out.At(0, 0), kUntouched) << c.what;
        EXPECT_FALSE(ReadTexture(from).Empty()) << c.what << ": the source was left locked";
    }
    gfx_->ReleaseTexture(target);
    gfx_->ReleaseTexture(from);
    gfx_->ReleaseTexture(to);
}

}  // namespace
}  // namespace textest
