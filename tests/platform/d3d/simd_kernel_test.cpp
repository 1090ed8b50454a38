// The span kernels at every level this CPU has give the bytes of their
// per-pixel references, and whole draws through the fast paths give the bytes
// of the general per-pixel path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "DeviceFixture.h"
#include "platform/d3d/sw/Fixed.h"
#include "platform/d3d/sw/SpanKernels.h"
#include "platform/d3d/sw/Spans.h"
#include "tests/common/SimdLevels.h"

namespace {

using namespace d3dtest;
using Image = d3dtest::Image;
namespace sw = platform::d3d::sw;
using platform::simd::Level;
using testutil::ForcedSimdLevel;
using testutil::SimdLevels;

// Pixels that reach the edge cases: alpha 0 and 255, saturation, random bytes.
uint32_t Pixel(std::mt19937& rng) {
    static const uint32_t special[] = {0x00000000u, 0xFFFFFFFFu, 0xFF000000u, 0x00FFFFFFu, 0x80FF8001u, 0x7F7F7F7Fu};
    uint32_t r = rng();
    return r % 5 == 0 ? special[r % 6] : static_cast<uint32_t>(rng());
}

TEST(SimdKernels, BlendSpansMatchThePixelFunctions) {
    std::mt19937 rng(7);
    for (Level level : SimdLevels()) {
        SCOPED_TRACE(platform::simd::Name(level));
        for (int n = 0; n <= 41; ++n) {
            for (uint32_t orMask : {0u, 0xFF000000u}) {
                SCOPED_TRACE(::testing::Message() << "n " << n << " or " << orMask);
                std::vector<uint32_t> src(n + 1), dst(n + 1);
                for (int i = 0; i <= n; ++i) src[i] = Pixel(rng), dst[i] = Pixel(rng);
                std::vector<uint32_t> want = dst, got = dst;
                for (int i = 0; i < n; ++i) want[i] = sw::NormalBlendPixel(src[i], dst[i]) | orMask;
                sw::NormalSpan(level, got.data(), src.data(), n, orMask);
                EXPECT_EQ(got, want) << "normal";

                want = got = dst;
                for (int i = 0; i < n; ++i) want[i] = sw::AddPixel(src[i], dst[i]) | orMask;
                sw::AddSpan(level, got.data(), src.data(), n, orMask);
                EXPECT_EQ(got, want) << "add";

                const uint32_t colour = Pixel(rng);
                want = got = dst;
                for (int i = 0; i < n; ++i) want[i] = sw::ModulatePixel(src[i], colour);
                sw::ModulateSpan(level, got.data(), src.data(), n, colour);
                EXPECT_EQ(got, want) << "modulate";

                // The copy of a target onto itself, shifted either way, as the forward loop does it.
                for (int shift : {-1, 0, 1}) {
                    std::vector<uint32_t> a(n + 2), b;
                    for (uint32_t& p : a) p = Pixel(rng);
                    b = a;
                    uint32_t* d = a.data() + 1;
                    const uint32_t* s = a.data() + 1 + shift;
                    for (int i = 0; i < n; ++i) b[1 + i] = b[1 + shift + i] | orMask;
                    sw::OrCopySpan(level, d, s, n, orMask);
                    EXPECT_EQ(a, b) << "or-copy shift " << shift;
                }
            }
        }
    }
}

// Runs of transparent and of opaque sources, as sprites have them, between mixed ones.
TEST(SimdKernels, NormalSpansMatchOverTransparentAndOpaqueRuns) {
    std::mt19937 rng(5);
    for (Level level : SimdLevels()) {
        for (uint32_t orMask : {0u, 0xFF000000u}) {
            SCOPED_TRACE(::testing::Message() << platform::simd::Name(level) << " or " << orMask);
            std::vector<uint32_t> src, dst;
            for (int run = 0; run < 40; ++run) {
                const uint32_t kind = rng() % 3, length = 1 + rng() % 20;
                for (uint32_t k = 0; k < length; ++k) {
                    uint32_t colour = static_cast<uint32_t>(rng()) & 0x00FFFFFFu;
                    src.push_back(kind == 0 ? colour : kind == 1 ? colour | 0xFF000000u : Pixel(rng));
                    dst.push_back(static_cast<uint32_t>(rng()));
                }
            }
            std::vector<uint32_t> want = dst, got = dst;
            for (size_t i = 0; i < src.size(); ++i) want[i] = sw::NormalBlendPixel(src[i], dst[i]) | orMask;
            sw::NormalSpan(level, got.data(), src.data(), static_cast<int>(src.size()), orMask);
            EXPECT_EQ(got, want);
        }
    }
}

#if defined(__SSE2__)
// Span starts to fixed point two at a time: the reference's integers for the
// clamps (and NaN), halves either side of zero, and the largest values.
TEST(SimdKernels, FixedPairsMatchTheReferenceRounding) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double big = std::ldexp(1.0, 50);
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994,
                                  -0.49999999999999994, 1e-300, -1e-300, big, -big, big - 0.5, -big + 0.5,
                                  big * 2, -big * 2, 1e300, -1e300, inf, -inf, nan};
    std::mt19937_64 rng(5);
    for (int i = 0; i < 2000; ++i) {
        // Random magnitudes up to past the limit, and values a hair off a half.
        const double x = std::ldexp(static_cast<double>(rng() >> 11) / 9007199254740992.0, int(rng() % 60)) *
                         (rng() % 2 ? 1 : -1);
        values.push_back(x);
        values.push_back(std::nextafter(std::floor(x) + 0.5, x));
    }
    const double scales[] = {1.0, 65536.0, 16777216.0};
    for (int64_t limit : {int64_t(1) << 38, int64_t(1) << 50}) {
        for (double scale : scales) {
            for (size_t i = 0; i + 1 < values.size(); ++i) {
                const double a = values[i] / scale, b = values[i + 1];
                alignas(16) int64_t got[2];
                _mm_store_si128(reinterpret_cast<__m128i*>(got),
                                sw::ToFixedPair(_mm_setr_pd(a, b), _mm_setr_pd(scale, 65536.0), limit));
                ASSERT_EQ(got[0], sw::ToFixed(a, scale, limit)) << a << " scale " << scale << " limit " << limit;
                ASSERT_EQ(got[1], sw::ToFixed(b, 65536.0, limit)) << b << " limit " << limit;
            }
        }
    }
}
#endif

TEST(SimdKernels, SampleSpansMatchTheReferenceSample) {
    std::mt19937 rng(11);
    // Up to the largest sides stepped in 32-bit lanes (127) and past them.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 5}, {2, 2}, {3, 7}, {17, 9}, {32, 32}, {127, 127}, {128, 6}};
    for (auto [w, h] : sizes) {
        sw::PixelStore tex;
        tex.width = w;
        tex.height = h;
        tex.format = D3DFMT_A8R8G8B8;
        tex.colour.resize(size_t(w) * h);
        for (uint32_t& p : tex.colour) p = Pixel(rng);
        const uint32_t modes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR};
        for (uint32_t mode : modes) {
            for (int trial = 0; trial < 60; ++trial) {
                // Starts from well outside to well inside (or, every other trial, within a
                // texel of the edges, where a padded copy serves), steps from none to two
                // texels a pixel, any direction.
                const int64_t unit = int64_t(1) << 24;
                auto coord = [&](int size) {
                    return trial % 2 ? int64_t(rng() % (unit * (size + 1))) - unit
                                     : int64_t(rng() % (unit * 6 * size)) - unit * 2 * size;
                };
                auto step = [&] {
                    int pick = rng() % 4;
                    return pick == 0 ? 0 : pick == 1 ? unit : int64_t(rng() % (4 * unit)) - 2 * unit;
                };
                const int64_t u = coord(w), v = coord(h), du = step(), dv = step();
                const int n = static_cast<int>(rng() % 70);
                for (bool linear : {false, true}) {
                    std::vector<uint32_t> want(n);
                    for (int i = 0; i < n; ++i) want[i] = sw::Sample(tex, u + i * du, v + i * dv, linear, mode, mode);
                    for (Level level : SimdLevels()) {
                        std::vector<uint32_t> got(n, 0x12345678u);
                        sw::SampleSpan(level, tex, u, v, du, dv, n, linear, mode, mode, got.data());
                        ASSERT_EQ(got, want) << w << "x" << h << " mode " << mode << " linear " << linear << " "
                                             << platform::simd::Name(level) << " u " << u << " v " << v << " du "
                                             << du << " dv " << dv;
                    }
                }
                // Bilinear from the padded copy, the modes across and down apart.
                const uint32_t modeV = modes[trial % 3];
                std::vector<uint32_t> want(n);
                for (int i = 0; i < n; ++i) want[i] = sw::Sample(tex, u + i * du, v + i * dv, true, mode, modeV);
                sw::PaddedTexels padded;
                for (Level level : SimdLevels()) {
                    std::vector<uint32_t> got(n, 0x12345678u);
                    sw::SampleSpan(level, tex, u, v, du, dv, n, true, mode, modeV, got.data(),
                                   padded.For(tex, mode, modeV));
                    ASSERT_EQ(got, want) << w << "x" << h << " padded, modes " << mode << ", " << modeV << " "
                                         << platform::simd::Name(level) << " u " << u << " v " << v << " du " << du
                                         << " dv " << dv;
                }
                // Added into a target row in one pass, with and without the copy, into
                // X8R8G8B8 (alpha forced) and A8R8G8B8.
                std::vector<uint32_t> row(n);
                for (uint32_t& p : row) p = Pixel(rng);
                const uint32_t orMask = trial % 4 < 2 ? 0xFF000000u : 0u;
                std::vector<uint32_t> added(n);
                for (int i = 0; i < n; ++i) added[i] = sw::AddPixel(want[i], row[i]) | orMask;
                // With room after the span (the rest of the row) its pixels stay as they were.
                const int room = trial % 3 == 0 ? 0 : static_cast<int>(rng() % 9);
                for (int k = 0; k < room; ++k) {
                    const uint32_t p = Pixel(rng);
                    row.push_back(p);
                    added.push_back(p);
                }
                for (Level level : SimdLevels()) {
                    for (bool withCopy : {true, false}) {
                        std::vector<uint32_t> got = row, buf(n);
                        sw::AddSampleSpan(level, tex, u, v, du, dv, n, mode, modeV, orMask, got.data(),
                                          withCopy ? padded.For(tex, mode, modeV) : nullptr, buf.data(), room);
                        ASSERT_EQ(got, added) << w << "x" << h << " added, copy " << withCopy << ", room " << room
                                              << ", modes " << mode
                                              << ", " << modeV << " " << platform::simd::Name(level) << " u " << u
                                              << " v " << v << " du " << du << " dv " << dv;
                    }
                }
            }
        }
    }
}

// The lerps of the shared texel rows: down between two lerped rows, and across
// between the taps of each column (side by side, or apart where addressing
// wraps or mirrors).
TEST(SimdKernels, RowLerpsMatchThePixelLerp) {
    std::mt19937 rng(13);
    for (Level level : SimdLevels()) {
        SCOPED_TRACE(platform::simd::Name(level));
        for (int n = 0; n <= 41; ++n) {
            SCOPED_TRACE(::testing::Message() << "n " << n);
            std::vector<uint32_t> a(n + 1), b(n + 1);
            for (int i = 0; i <= n; ++i) a[i] = Pixel(rng), b[i] = Pixel(rng);
            for (uint32_t f : {0u, 1u, 128u, 255u, static_cast<uint32_t>(rng() % 256)}) {
                for (uint32_t orMask : {0u, 0xFF000000u}) {
                    std::vector<uint32_t> want(n + 1, 0x5A5A5A5Au), got = want;
                    for (int i = 0; i < n; ++i) want[i] = sw::LerpPixel(a[i], b[i], f) | orMask;
                    sw::LerpRows(level, a.data(), b.data(), f, n, orMask, got.data());
                    EXPECT_EQ(got, want) << "down, f " << f << " or " << orMask;
                }
            }
            const int texels = 9;
            std::vector<uint32_t> src(texels);
            for (uint32_t& p : src) p = Pixel(rng);
            for (int apart : {0, 1, 2}) {  // none, some, most columns with taps apart
                std::vector<int32_t> x0(n + 1), x1(n + 1);
                std::vector<uint16_t> fu(n + 1);
                for (int i = 0; i < n; ++i) {
                    x0[i] = static_cast<int32_t>(rng() % (texels - 1));
                    x1[i] = static_cast<int32_t>(rng() % 3 < static_cast<uint32_t>(apart) ? rng() % texels : x0[i] + 1);
                    fu[i] = static_cast<uint16_t>(rng() % 256);
                }
                std::vector<uint32_t> want(n + 1, 0xA5A5A5A5u), got = want;
                for (int i = 0; i < n; ++i) want[i] = sw::LerpPixel(src[x0[i]], src[x1[i]], fu[i]);
                sw::LerpTaps(level, src.data(), x0.data(), x1.data(), fu.data(), n, got.data());
                EXPECT_EQ(got, want) << "across, apart " << apart;
            }
        }
    }
}

// Spans down a magnified picture or one drawn at its own size (each column's
// taps the next texel pair, within the row or across its addressed edge), as
// one command's rows replay them: the kept
// rows serve spans that start and end anywhere, on the same or on new texel
// rows, until the taps, the texture or its texels change.
TEST(SimdKernels, SharedTexelRowsMatchTheReferenceSample) {
    std::mt19937 rng(17);
    const uint32_t modes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR};
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 3}, {5, 4}, {16, 9}, {33, 17}, {90, 6}};
    const int64_t unit = int64_t(1) << 24;
    const int width = 60;
    for (Level level : SimdLevels()) {
        for (auto [w, h] : sizes) {
            sw::PixelStore tex[2];
            for (sw::PixelStore& t : tex) {
                t.width = w;
                t.height = h;
                t.format = D3DFMT_A8R8G8B8;
                t.colour.resize(size_t(w) * h);
                for (uint32_t& p : t.colour) p = Pixel(rng);
            }
            sw::LinearRows rows;
            uint32_t au = 0, av = 0;
            int64_t origin = 0, du = 0, v = 0, dv = 0;
            for (int command = 0; command < 12; ++command) {
                rows.Reset();
                const int pick = static_cast<int>(rng() % 2);
                // Texels change between commands.
                for (uint32_t& p : tex[pick].colour) p = rng() % 4 == 0 ? Pixel(rng) : p;
                if (command == 0 || rng() % 2) {  // else the same spans again, over the changed texels
                    au = modes[rng() % 3];
                    av = modes[rng() % 3];
                    origin = int64_t(rng() % (unit * 4 * w)) - unit * 2 * w;
                    // Magnified, either direction, or at the picture's own size.
                    du = rng() % 3 == 0 ? unit : int64_t(rng() % (unit / 2)) - unit / 4;
                    v = int64_t(rng() % (unit * 4 * h)) - unit * 2 * h;
                    dv = int64_t(rng() % (unit / 3));
                }
                const int64_t firstV = v;
                for (int row = 0; row < 30; ++row, v += dv) {
                    if (rng() % 10 == 0) origin += rng() % 3 == 0 ? 0 : int64_t(rng() % unit) - unit / 2;  // new taps
                    if (rng() % 12 == 0) du = rng() % 2 ? 0 : int64_t(rng() % (2 * unit)) - unit;
                    const int x = static_cast<int>(rng() % width);
                    const int n = static_cast<int>(rng() % (width - x + 1));
                    const uint32_t orMask = rng() % 2 ? 0xFF000000u : 0u;
                    const sw::PixelStore& t = tex[rng() % 5 == 0 ? 1 - pick : pick];
                    std::vector<uint32_t> want(n + 1, 0x3C3C3C3Cu), got = want;
                    for (int i = 0; i < n; ++i)
                        want[i] = sw::Sample(t, origin + (x + i) * du, v, true, au, av) | orMask;
                    rows.Span(level, t, width, x, origin + x * du, v, du, n, au, av, orMask, got.data());
                    ASSERT_EQ(got, want) << platform::simd::Name(level) << ", " << w << "x" << h << ", command "
                                         << command << ", row " << row << ", x " << x << ", n " << n << ", u "
                                         << origin + x * du << ", du " << du << ", v " << v;
                }
                v = firstV;
            }
        }
    }
}

// A texture that keeps only the part of its texels its locks reached (a padded
// picture and its edge) samples as the same texture kept whole: every kernel
// at every level against the reference sample of the whole store, with spans
// that reach the texels past the part (the addressing modes bring the far
// padding in) and cross its border.
TEST(SimdKernels, AStoreKeepingItsPartSamplesAsTheWholeStore) {
    std::mt19937 rng(23);
    struct Case {
        int width, height, partWidth, partHeight;
        Format format;
    };
    // Small (a padded copy serves), larger than a copy, a part as wide as the
    // store, a part of one texel, a format whose new texels are not zero.
    const Case cases[] = {{64, 32, 45, 21, D3DFMT_A8R8G8B8},   {512, 256, 301, 131, D3DFMT_A8R8G8B8},
                          {128, 64, 128, 40, D3DFMT_A8R8G8B8}, {32, 32, 1, 1, D3DFMT_A8R8G8B8},
                          {64, 16, 30, 16, D3DFMT_X8R8G8B8}};
    const uint32_t modes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR};
    const int64_t unit = int64_t(1) << 24;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " part " << c.partWidth << "x"
                                          << c.partHeight);
        // The whole store, as a new store holds it past the part.
        sw::PixelStore whole;
        whole.width = c.width;
        whole.height = c.height;
        whole.format = c.format;
        whole.colour.assign(size_t(c.width) * c.height, sw::Quantize(0, c.format));
        for (int y = 0; y < c.partHeight; ++y)
            for (int x = 0; x < c.partWidth; ++x) whole.colour[size_t(y) * c.width + x] = sw::Quantize(Pixel(rng), c.format);
        // The same texels in a store keeping its part.
        sw::StorePtr part = sw::MakeColourStore(c.width, c.height, c.format, true);
        sw::GrowPart(*part, c.partWidth, c.partHeight);
        ASSERT_EQ(part->Columns(), std::min(c.partWidth + 1, c.width));
        ASSERT_EQ(part->Rows(), std::min(c.partHeight + 1, c.height));
        for (int y = 0; y < c.partHeight; ++y)
            for (int x = 0; x < c.partWidth; ++x)
                part->colour[size_t(y) * part->Columns() + x] = whole.colour[size_t(y) * c.width + x];
        std::vector<uint32_t> read(size_t(c.width) * c.height);
        sw::ReadWhole(*part, read.data());
        ASSERT_TRUE(read == std::vector<uint32_t>(whole.colour.begin(), whole.colour.end())) << "read whole";

        sw::PaddedTexels padded;
        for (int trial = 0; trial < 150; ++trial) {
            const uint32_t au = modes[trial % 3], av = modes[(trial / 3) % 3];
            // Near the part's border, or anywhere within three sizes of the store.
            auto coord = [&](int size, int partSize) {
                return trial % 2 ? int64_t(rng() % (unit * 6)) + unit * (partSize - 3)
                                 : int64_t(rng() % (unit * 3 * size)) - unit * size;
            };
            const int64_t u = coord(c.width, c.partWidth), v = coord(c.height, c.partHeight);
            const int64_t du = trial % 4 == 0 ? unit : int64_t(rng() % (3 * unit)) - unit;
            const int64_t dv = trial % 5 == 0 ? 0 : int64_t(rng() % unit) - unit / 2;
            const int n = static_cast<int>(rng() % 90);
            for (bool linear : {false, true}) {
                std::vector<uint32_t> want(n);
                for (int i = 0; i < n; ++i) want[i] = sw::Sample(whole, u + i * du, v + i * dv, linear, au, av);
                for (Level level : SimdLevels()) {
                    SCOPED_TRACE(::testing::Message() << platform::simd::Name(level) << " linear " << linear << " u "
                                                      << u << " v " << v << " du " << du << " dv " << dv);
                    std::vector<uint32_t> got(n, 0x12345678u);
                    sw::SampleSpan(level, *part, u, v, du, dv, n, linear, au, av, got.data());
                    ASSERT_EQ(got, want);
                    if (!linear) continue;
                    got.assign(n, 0x12345678u);
                    sw::SampleSpan(level, *part, u, v, du, dv, n, true, au, av, got.data(), padded.For(*part, au, av));
                    ASSERT_EQ(got, want) << "padded copy";
                    std::vector<uint32_t> row(n, 0x10203040u), buf(n), added(n);
                    for (int i = 0; i < n; ++i) added[i] = sw::AddPixel(want[i], row[i]);
                    sw::AddSampleSpan(level, *part, u, v, du, dv, n, au, av, 0, row.data(), nullptr, buf.data());
                    ASSERT_EQ(row, added) << "added";
                    if (dv != 0) continue;
                    // Rows shared along a span whose v stays, over a target 100 wide.
                    sw::LinearRows rows;
                    const int x = static_cast<int>(rng() % 10), m = std::min(n, 100 - x);
                    got.assign(m, 0);
                    rows.Span(level, *part, 100, x, u, v, du, m, au, av, 0, got.data());
                    ASSERT_EQ(got, std::vector<uint32_t>(want.begin(), want.begin() + m)) << "rows";
                }
            }
        }
    }
}

// ---- whole draws ----

struct DrawCase {
    const char* name;
    uint32_t filter;
    uint32_t address;
    BlendSetup blend;
    bool gradient;     // diffuse varies over each quad
    uint32_t diffuse;  // else this flat colour
    Format target;
    // 0 off; 1 tested against a cleared store; 2 tested and written; 3 not
    // tested, clipped to [0, 1]. Quads at depths in front, behind and outside
    // the range, some with depths a hair apart at their corners.
    int depth = 0;
};

const DrawCase kDrawCases[] = {
    {"point wrap normal white", D3DTEXF_POINT, D3DTADDRESS_WRAP, {"normal", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, false, 0xFFFFFFFFu, D3DFMT_A8R8G8B8},
    {"point clamp add tinted", D3DTEXF_POINT, D3DTADDRESS_CLAMP, {"add", D3DBLEND_ONE, D3DBLEND_ONE}, false, 0xC080FF40u, D3DFMT_A8R8G8B8},
    {"linear wrap normal white", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, {"normal", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, false, 0xFFFFFFFFu, D3DFMT_A8R8G8B8},
    {"linear clamp normal tinted", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, {"normal", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, false, 0x9060A0F0u, D3DFMT_X8R8G8B8},
    {"linear wrap add white", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, {"add", D3DBLEND_ONE, D3DBLEND_ONE}, false, 0xFFFFFFFFu, D3DFMT_X8R8G8B8},
    {"linear clamp add white", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, {"add", D3DBLEND_ONE, D3DBLEND_ONE}, false, 0xFFFFFFFFu, D3DFMT_A8R8G8B8},
    {"linear clamp add gradient", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, {"add", D3DBLEND_ONE, D3DBLEND_ONE}, true, 0, D3DFMT_A8R8G8B8},
    {"linear mirror normal gradient", D3DTEXF_LINEAR, D3DTADDRESS_MIRROR, {"normal", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, true, 0, D3DFMT_A8R8G8B8},
    {"linear wrap copy", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, {"copy", D3DBLEND_ONE, D3DBLEND_ZERO}, false, 0xFFFFFFFFu, D3DFMT_X8R8G8B8},
    {"point clamp copy tinted", D3DTEXF_POINT, D3DTADDRESS_CLAMP, {"copy", D3DBLEND_ONE, D3DBLEND_ZERO}, false, 0x80FF8040u, D3DFMT_A8R8G8B8},
    {"linear wrap alpha test", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, {"test", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, 0x40}, false, 0xFFFFFFFFu, D3DFMT_A8R8G8B8},
    {"linear clamp add white depth test", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, {"add", D3DBLEND_ONE, D3DBLEND_ONE}, false, 0xFFFFFFFFu, D3DFMT_A8R8G8B8, 1},
    {"linear wrap add white depth write", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, {"add", D3DBLEND_ONE, D3DBLEND_ONE}, false, 0xFFFFFFFFu, D3DFMT_X8R8G8B8, 2},
    {"linear mirror add white depth clip", D3DTEXF_LINEAR, D3DTADDRESS_MIRROR, {"add", D3DBLEND_ONE, D3DBLEND_ONE}, false, 0xFFFFFFFFu, D3DFMT_A8R8G8B8, 3},
    {"linear clamp add tinted depth test", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, {"add", D3DBLEND_ONE, D3DBLEND_ONE}, false, 0xC080FF40u, D3DFMT_A8R8G8B8, 1},
};

class SimdDraws : public DeviceTest {
protected:
    // Background, then quads of every kind: aligned 1:1, scaled, sub-pixel, rotated, partly off the target.
    Image Draw(const DrawCase& c, const Image& texture, uint32_t seed, bool fast, Level level) {
        ForcedSimdLevel forced(level);
        dev()->SetFastPaths(fast);
        Target target = MakeTarget(97, 75, c.target);
        RendererStates();
        Ptr<Texture> background = MakeTexture(MakeImage(97, 75, [](int x, int y) {
            return 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 3) << 8 | uint32_t((x * y) & 0xFF);
        }));
        ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
        SetFilter(0, D3DTEXF_POINT);
        dev()->SetTexture(0, background.get());
        DrawQuad(AlignedQuad(0, 0, 97, 75));

        Ptr<Texture> tex = MakeTexture(texture);
        dev()->SetTexture(0, tex.get());
        if (c.depth != 0) {
            dev()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.75f, 0);
            dev()->SetRenderState(D3DRS_ZENABLE, c.depth == 1 || c.depth == 2);
            dev()->SetRenderState(D3DRS_ZWRITEENABLE, c.depth == 2);
        }
        ApplyBlend(c.blend);
        SetFilter(0, c.filter);
        SetAddress(0, c.address);
        std::mt19937 rng(seed);
        auto real = [&rng](float lo, float hi) { return lo + (hi - lo) * float(rng() % 10000) / 10000.0f; };
        std::vector<TVertex> v;
        for (int i = 0; i < 12; ++i) {
            Quad q = i < 3 ? AlignedQuad(int(rng() % 90) - 10, int(rng() % 70) - 10, texture.width, texture.height)
                           : Quad{real(-10, 80), real(-10, 60), 0, 0};
            if (i >= 3) {
                q.x1 = q.x0 + real(1, 50);
                q.y1 = q.y0 + real(1, 40);
                q.u0 = real(-1.5f, 0.5f);
                q.v0 = real(-1.5f, 0.5f);
                q.u1 = q.u0 + real(-2, 3);
                q.v1 = q.v0 + real(-2, 3);
            }
            for (uint32_t& col : q.colours) col = c.gradient ? static_cast<uint32_t>(rng()) : c.diffuse;
            const float depths[] = {0.3f, 0.5f, 0.9f, 1.3f, -0.2f, 0.0f, 0.75f};
            if (c.depth != 0) q.z = depths[rng() % 7];
            size_t first = v.size();
            AppendQuad(&v, q);
            if (c.depth != 0 && rng() % 2 == 0) {
                for (size_t k = first; k < v.size(); ++k) v[k].z += 1e-6f * float(int(v[k].x * 7) % 3 - 1);
            }
            if (i >= 8) {
                // Rotated about its centre.
                float a = real(0, 6.28f), cx = (q.x0 + q.x1) / 2, cy = (q.y0 + q.y1) / 2;
                for (size_t k = first; k < v.size(); ++k) {
                    float dx = v[k].x - cx, dy = v[k].y - cy;
                    v[k].x = cx + dx * std::cos(a) - dy * std::sin(a);
                    v[k].y = cy + dx * std::sin(a) + dy * std::cos(a);
                }
            }
        }
        DrawTVertices(v);
        dev()->SetRenderState(D3DRS_ZENABLE, 0);
        dev()->SetRenderState(D3DRS_ZWRITEENABLE, 0);
        Image out = ReadTarget(target);

        // The full-screen copy of the target onto the back buffer (X8R8G8B8).
        Ptr<Surface> back;
        dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Out());
        dev()->SetRenderTarget(back.get(), nullptr);
        ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
        SetFilter(0, D3DTEXF_POINT);
        dev()->SetTexture(0, target.texture.get());
        DrawQuad(AlignedQuad(0, 0, 97, 75));
        Image shown = Read(back.get());
        dev()->SetTexture(0, nullptr);
        out.pixels.insert(out.pixels.end(), shown.pixels.begin(), shown.pixels.end());
        return out;
    }
};

TEST_F(SimdDraws, EveryLevelDrawsTheBytesOfTheGeneralPath) {
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 3}, {5, 4}, {16, 16}, {32, 32}, {40, 13}};
    for (const DrawCase& c : kDrawCases) {
        for (auto [w, h] : sizes) {
            SCOPED_TRACE(::testing::Message() << c.name << ", texture " << w << "x" << h);
            std::mt19937 rng(w * 131 + h);
            Image texture(w, h);
            for (uint32_t& p : texture.pixels) p = Pixel(rng);
            const uint32_t seed = rng();
            const Image general = Draw(c, texture, seed, false, Level::Scalar);
            for (Level level : SimdLevels()) {
                const Image fast = Draw(c, texture, seed, true, level);
                ASSERT_EQ(fast.pixels.size(), general.pixels.size());
                size_t differ = 0;
                for (size_t i = 0; i < fast.pixels.size(); ++i) differ += fast.pixels[i] != general.pixels[i];
                EXPECT_EQ(differ, 0u) << platform::simd::Name(level);
            }
        }
    }
}

}  // namespace
