// Helpers of the image decoder tests: fixture paths, expected pixels, and
// running a decoder over a fixture file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FixtureFormat.h"
#include "core/File.h"
#include "gfx/ImageDecoders.h"

namespace dectest {

using PixelPtr = std::unique_ptr<uint32_t[]>;

inline std::string FixtureRoot() { return std::string(QH_BINARY_DIR) + "/fixtures/images/"; }
inline std::string Fixture(const std::string& name) { return FixtureRoot() + name; }

inline fixtures::Expected LoadExpected(const std::string& name) {
    fixtures::Expected e;
    EXPECT_TRUE(fixtures::ReadExpected(Fixture(name) + ".exp", e)) << "no expected pixels for " << name;
    return e;
}

using DecodeFn = DecodedPixels (*)(file::Handle, int&, int&, int&, uint32_t*, int);

struct Decoded {
    PixelPtr pixels;  // null when the decoder gave no picture
    uint32_t* result = nullptr;  // the picture's words
    int width = -1;
    int height = -1;
    int bits = -1;
};

// Opens the fixture, runs the decoder without a target and closes the file.
inline Decoded DecodeFixture(DecodeFn decode, const std::string& name, int channel = 3) {
    Decoded d;
    file::Handle f = file::Open(Fixture(name), "rb");
    EXPECT_NE(f, nullptr) << name;
    if (!f) return d;
    d.pixels = decode(f, d.width, d.height, d.bits, nullptr, channel).pixels;
    d.result = d.pixels.get();
    file::Close(f);
    return d;
}

inline std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", v);
    return text;
}

// Exact comparison with the expected words; reports the first difference.
inline ::testing::AssertionResult SameWords(const uint32_t* pixels, int width, int height,
                                            const fixtures::Expected& e) {
    if (!pixels) return ::testing::AssertionFailure() << "no pixels";
    if (width != e.width || height != e.height)
        return ::testing::AssertionFailure() << "size " << width << "x" << height << ", expected " << e.width << "x"
                                             << e.height;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint32_t got = pixels[static_cast<size_t>(y) * width + x];
            uint32_t want = e.Word(x, y);
            if (got != want)
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") = " << Hex(got)
                                                     << ", expected " << Hex(want);
        }
    return ::testing::AssertionSuccess();
}

// Our JPEG decoder against libjpeg's. Grey samples differ by at most 1 (the
// inverse DCT runs rows first, libjpeg's columns first). A colour channel adds
// the luma and chroma differences (and our red constant is one higher), so it
// is within 2, except for the rare sample where both round the same way: 3 at
// most, and no more than one sample in a thousand.
class JpegTolerance {
public:
    explicit JpegTolerance(bool colour) : colour_(colour) {}
    // False once a sample is out of bounds; `why` tells which.
    bool Check(int got, int want, int x, int y, int channel) {
        int diff = std::abs(got - want);
        samples_++;
        if (diff <= (colour_ ? 2 : 1)) return true;
        if (colour_ && diff == 3) {
            wide_++;
            return true;
        }
        why_ = "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") channel " + std::to_string(channel) +
               ": " + std::to_string(got) + " vs " + std::to_string(want);
        return false;
    }
    ::testing::AssertionResult Result() const {
        if (!why_.empty()) return ::testing::AssertionFailure() << why_;
        if (wide_ > 0 && wide_ * 1000 > samples_ + 999)
            return ::testing::AssertionFailure() << wide_ << " of " << samples_ << " samples differ by 3";
        return ::testing::AssertionSuccess();
    }

private:
    bool colour_;
    long samples_ = 0;
    long wide_ = 0;
    std::string why_;
};

// JPEG colour within JpegTolerance of the expected words; alpha exact.
inline ::testing::AssertionResult CloseWords(const uint32_t* pixels, int width, int height,
                                             const fixtures::Expected& e) {
    if (!pixels) return ::testing::AssertionFailure() << "no pixels";
    if (width != e.width || height != e.height)
        return ::testing::AssertionFailure() << "size " << width << "x" << height << ", expected " << e.width << "x"
                                             << e.height;
    JpegTolerance tolerance(true);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint32_t got = pixels[static_cast<size_t>(y) * width + x];
            uint32_t want = e.Word(x, y);
            if ((got >> 24) != (want >> 24))
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") = " << Hex(got)
                                                     << ", expected alpha of " << Hex(want);
            for (int c = 0; c < 3; c++) {
                int shift = 16 - 8 * c;
                if (!tolerance.Check((got >> shift) & 0xFF, (want >> shift) & 0xFF, x, y, c))
                    return tolerance.Result();
            }
        }
    return tolerance.Result();
}

}  // namespace dectest
