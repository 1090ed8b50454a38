// The video player's YCbCr conversion at every SIMD level this CPU has gives
// the words of the scalar conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gfx/Video.h"
#include "tests/common/SimdLevels.h"

namespace {

using platform::simd::Level;

TEST(VideoSimd, EveryLevelConvertsToTheWordsOfTheScalarCode) {
    std::mt19937 rng(3);
    struct Layout {
        int hshift, vshift;
    };
    for (Layout layout : {Layout{1, 1}, Layout{1, 0}, Layout{0, 0}}) {
        // Widths around the 16- and 32-pixel steps, odd offsets, rows in and out of alignment.
        for (int width : {1, 15, 31, 33, 64, 97}) {
            SCOPED_TRACE(::testing::Message() << "shifts " << layout.hshift << layout.vshift << ", width " << width);
            const int height = 9, px = 3, py = 1, lumaW = width + px + 2, lumaH = height + py + 2;
            VideoPlane planes[3];
            for (int p = 0; p < 3; ++p) {
                VideoPlane& plane = planes[p];
                plane.hshift = p ? layout.hshift : 0;
                plane.vshift = p ? layout.vshift : 0;
                plane.width = (lumaW + (1 << plane.hshift) - 1) >> plane.hshift;
                plane.height = (lumaH + (1 << plane.vshift) - 1) >> plane.vshift;
                plane.stride = plane.width + 5;
                plane.bytes.resize(static_cast<size_t>(plane.stride) * plane.height);
                for (uint8_t& b : plane.bytes) b = static_cast<uint8_t>(rng());
            }
            for (int pitchWords : {width, width + 4, width + 3}) {
                for (int offset : {0, 1, 4}) {
                    std::vector<uint32_t> want(static_cast<size_t>(pitchWords) * height + 8, 0xDEADBEEFu);
                    {
                        testutil::ForcedSimdLevel forced(Level::Scalar);
                        VideoYCbCrToArgb(planes, px, py, width, height, want.data() + offset, pitchWords * 4);
                    }
                    for (Level level : testutil::SimdLevels()) {
                        testutil::ForcedSimdLevel forced(level);
                        std::vector<uint32_t> got(want.size(), 0xDEADBEEFu);
                        VideoYCbCrToArgb(planes, px, py, width, height, got.data() + offset, pitchWords * 4);
                        EXPECT_EQ(got, want) << platform::simd::Name(level) << ", pitch " << pitchWords << ", offset "
                                             << offset;
                    }
                }
            }
        }
    }
}

// Every (Cb, Cr) pair through one 4:4:4 row of 65536 pixels at each level.
TEST(VideoSimd, EveryChromaPairConvertsAlikeAtEveryLevel) {
    VideoPlane planes[3];
    const int n = 256 * 256;
    for (int p = 0; p < 3; ++p) {
        planes[p].width = planes[p].stride = n;
        planes[p].height = 1;
        planes[p].bytes.resize(n);
    }
    for (int i = 0; i < n; ++i) {
        planes[0].bytes[i] = static_cast<uint8_t>(i * 5 + i / 256);
        planes[1].bytes[i] = static_cast<uint8_t>(i & 0xFF);
        planes[2].bytes[i] = static_cast<uint8_t>(i >> 8);
    }
    std::vector<uint32_t> want(n);
    {
        testutil::ForcedSimdLevel forced(Level::Scalar);
        VideoYCbCrToArgb(planes, 0, 0, n, 1, want.data(), n * 4);
    }
    for (Level level : testutil::SimdLevels()) {
        testutil::ForcedSimdLevel forced(level);
        std::vector<uint32_t> got(n);
        VideoYCbCrToArgb(planes, 0, 0, n, 1, got.data(), n * 4);
        EXPECT_EQ(got, want) << platform::simd::Name(level);
    }
}

uint32_t Clamped(int c) { return static_cast<uint32_t>(c < 0 ? 0 : c > 255 ? 255 : c); }

// Every (Y, Cb, Cr) triple, in 4:4:4 and in 4:2:0 (where four luma samples
// share each chroma sample), converts at every level to the words of the
// definition: terms computed in double from Kr = 0.299 and Kb = 0.114,
// truncated toward zero, added to luma and clamped.
TEST(VideoSimd, EveryTripleConvertsExactlyAtEveryLevel) {
    struct Terms {
        int r, g, b;
    };
    // Indexed by Cb + 256 Cr.
    std::vector<Terms> terms(256 * 256);
    const double kr = 0.299, kb = 0.114;
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) {
            const int vr = static_cast<int>(2 * (1 - kr) * (v - 128));
            const int vg = static_cast<int>(2 * kr * (1 - kr) * (v - 128) / (1 - kb - kr));
            const int ug = static_cast<int>(2 * kb * (1 - kb) * (u - 128) / (1 - kb - kr));
            const int ub = static_cast<int>(2 * (1 - kb) * (u - 128));
            terms[static_cast<size_t>(u + 256 * v)] = Terms{vr, -(ug + vg), ub};
        }
    for (int shift : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "chroma shifts " << shift);
        const int side = 256 << shift;
        VideoPlane planes[3];
        for (int p = 0; p < 3; ++p) {
            VideoPlane& plane = planes[p];
            plane.hshift = plane.vshift = p ? shift : 0;
            plane.width = plane.height = plane.stride = p ? 256 : side;
            plane.bytes.resize(static_cast<size_t>(plane.stride) * plane.height);
        }
        // Cb is the chroma column, Cr the chroma row.
        for (int row = 0; row < 256; ++row)
            for (int col = 0; col < 256; ++col) {
                planes[1].bytes[static_cast<size_t>(row) * 256 + col] = static_cast<uint8_t>(col);
                planes[2].bytes[static_cast<size_t>(row) * 256 + col] = static_cast<uint8_t>(row);
            }
        // Luma of the pixel at (x, y) in a run: each of the luma samples over
        // a chroma sample takes its own value, and the runs cover all 256.
        auto luma = [shift](int run, int x, int y) { return (run << (2 * shift)) + (shift ? (y & 1) << 1 | (x & 1) : 0); };
        std::vector<uint32_t> want(static_cast<size_t>(side) * side), got(want.size());
        for (int run = 0; run < 256 >> (2 * shift); ++run) {
            for (int y = 0; y < side; ++y) {
                const Terms* pairs = terms.data() + static_cast<size_t>(y >> shift) * 256;
                uint8_t* lumaRow = planes[0].bytes.data() + static_cast<size_t>(y) * side;
                uint32_t* wantRow = want.data() + static_cast<size_t>(y) * side;
                for (int x = 0; x < side; ++x) {
                    const Terms& t = pairs[x >> shift];
                    const int l = luma(run, x, y);
                    lumaRow[x] = static_cast<uint8_t>(l);
                    wantRow[x] = 0xFF000000u | Clamped(l + t.r) << 16 | Clamped(l + t.g) << 8 | Clamped(l + t.b);
                }
            }
            for (Level level : testutil::SimdLevels()) {
                testutil::ForcedSimdLevel forced(level);
                VideoYCbCrToArgb(planes, 0, 0, side, side, got.data(), side * 4);
                if (std::memcmp(got.data(), want.data(), want.size() * sizeof want[0]) == 0) continue;
                size_t i = 0;
                while (got[i] == want[i]) ++i;
                const int x = static_cast<int>(i % static_cast<size_t>(side)), y = static_cast<int>(i / side);
                FAIL() << platform::simd::Name(level) << ": Y " << luma(run, x, y) << ", Cb " << (x >> shift) << ", Cr "
                       << (y >> shift) << " gives " << std::hex << got[i] << " instead of " << want[i];
            }
        }
    }
}

}  // namespace
