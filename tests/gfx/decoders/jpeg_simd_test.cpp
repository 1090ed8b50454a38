// The JPEG decoder's vector stages (inverse DCT, colour conversion) at every
// level this CPU has give the bytes and status codes of the scalar code, on
// every fixture and on cut and bit-flipped copies of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "DecoderTestSupport.h"
#include "gfx/JpegDecoder.h"
#include "gfx/JpegSimd.h"
#include "tests/common/SimdLevels.h"
#include "tests/common/TempDir.h"

using namespace dectest;

namespace {

using platform::simd::Level;

struct Outcome {
    int constructed = 0, begun = 0, last = 0, status = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const Outcome& o) const {
        return constructed == o.constructed && begun == o.begun && last == o.last && status == o.status &&
               bytes == o.bytes;
    }
};

Outcome DecodeAt(const std::string& file, Level level) {
    testutil::ForcedSimdLevel forced(level);
    Outcome r;
    jpeg_decoder_memory_stream stream(file.data(), file.size());
    JpegDecoder decoder(&stream);
    r.constructed = decoder.GetErrorCode();
    if (r.constructed) return r;
    r.begun = decoder.Begin();
    const uint8_t* line;
    int length;
    while (r.begun == 0 && (r.last = decoder.DecodeLine(&line, &length)) == 0) r.bytes.insert(r.bytes.end(), line, line + length);
    r.status = decoder.GetErrorCode();
    return r;
}

std::vector<std::string> Jpegs() {
    std::vector<std::string> names;
    for (const char* folder : {"jpeg", "companion"})
        for (const auto& entry : std::filesystem::directory_iterator(FixtureRoot() + folder))
            if (entry.path().extension() == ".jpg") names.push_back(std::string(folder) + "/" + entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(JpegSimd, EveryLevelDecodesTheBytesOfTheScalarCode) {
    const std::vector<std::string> names = Jpegs();
    ASSERT_GT(names.size(), 10u);
    size_t pictures = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string bytes = testutil::ReadFile(Fixture(name));
        std::vector<std::string> variants = {bytes};
        // Cut inside the entropy-coded data and flipped bits: coefficients far
        // outside what an encoder writes, and every status on the way.
        for (size_t cut : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 2}) variants.push_back(bytes.substr(0, cut));
        std::mt19937 rng(static_cast<uint32_t>(bytes.size()));
        for (int i = 0; i < 12 && bytes.size() > 200; ++i) {
            std::string flipped = bytes;
            size_t at = 160 + rng() % (bytes.size() - 160);
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << (rng() % 8)));
            variants.push_back(flipped);
        }
        for (size_t v = 0; v < variants.size(); ++v) {
            const Outcome scalar = DecodeAt(variants[v], Level::Scalar);
            pictures += !scalar.bytes.empty();
            for (Level level : testutil::SimdLevels())
                EXPECT_TRUE(DecodeAt(variants[v], level) == scalar) << "variant " << v << ", " << platform::simd::Name(level);
        }
    }
    EXPECT_GT(pictures, names.size()) << "the variants decode to pictures, not only to errors";
}

}  // namespace

namespace {

// The decoder's colour tables, as the scalar converters apply them.
void Reference(int y, int cb, int cr, uint8_t* out) {
    auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    const int kb = cb - 128, kr = cr - 128;
    out[0] = clamp(y + ((91882 * kr + 32768) >> 16));
    out[1] = clamp(y + ((-46802 * kr + -22554 * kb + 32768) >> 16));
    out[2] = clamp(y + ((116130 * kb + 32768) >> 16));
    out[3] = 0;
}

// Every (Cb, Cr) pair with luma walking all values: eight pixels per MCU of Y, Cb, Cr blocks.
TEST(JpegSimd, ColourConversionMatchesTheTablesForEveryChromaPair) {
    if (platform::simd::Best() < Level::Sse2) GTEST_SKIP() << "no SSE2";
    const int mcus = 256 * 256 / 8;
    std::vector<uint8_t> samples(static_cast<size_t>(mcus) * 64 * 3), out(static_cast<size_t>(mcus) * 32);
    for (int p = 0; p < 256 * 256; ++p) {
        uint8_t* mcu = samples.data() + static_cast<size_t>(p / 8) * 192;
        mcu[p % 8] = static_cast<uint8_t>(p * 7 + p / 256);
        mcu[64 + p % 8] = static_cast<uint8_t>(p & 0xFF);
        mcu[128 + p % 8] = static_cast<uint8_t>(p >> 8);
    }
    jpeg_simd::ConvertH1V1Sse2(samples.data(), mcus, out.data());
    int wrong = 0;
    for (int p = 0; p < 256 * 256; ++p) {
        const uint8_t* mcu = samples.data() + static_cast<size_t>(p / 8) * 192;
        uint8_t want[4];
        Reference(mcu[p % 8], mcu[64 + p % 8], mcu[128 + p % 8], want);
        wrong += !std::equal(want, want + 4, out.data() + static_cast<size_t>(p) * 4);
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
