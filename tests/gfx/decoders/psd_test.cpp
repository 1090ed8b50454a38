// The PSD reader: modes, depths, compression and section errors.
#include <gtest/gtest.h>

#include "DecoderTestSupport.h"
#include "gfx/PsdReader.h"
#include "tests/common/TempDir.h"

using namespace dectest;

namespace {

// Owns the pixels, so they stay valid after the reader and the file are gone.
struct Loaded {
    int result = 0;
    PixelPtr pixels;
    int width = 0, height = 0, bits = 0;
};

// Takes the pixels even when the load failed, so that tests can check that none were handed out.
// If the file does not open, the defaults come back and the test has already been marked as
// failed.
Loaded Load(const std::string& name) {
    Loaded l;
    file::Handle f = file::Open(Fixture(name), "rb");
    EXPECT_NE(f, nullptr) << name;
    if (!f) return l;
    PsdReader reader;
    l.result = reader.Load(f);
    // Moves the buffer out of the reader, which is destroyed at the end of this function.
    l.pixels = reader.TakePixels();
    l.width = reader.GetWidth();
    l.height = reader.GetHeight();
    l.bits = reader.GetBits();
    file::Close(f);
    return l;
}

}  // namespace

TEST(PsdTest, Pictures) {
    const struct {
        const char* name;
        int bits;
    } cases[] = {
        {"psd/rgb8_raw.psd", 24},     {"psd/rgba_packbits.psd", 32}, {"psd/grey16.psd", 8},
        {"psd/rgb16_raw.psd", 24},    {"psd/cmyk.psd", 32},          {"psd/indexed.psd", 8},
        {"psd/unknown_resource.psd", 24}, {"psd/grey_2ch_raw.psd", 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l = Load(c.name);
        EXPECT_EQ(l.result, kPsdOk);
        // Counts 8 bits for each channel after conversion: 16-bit RGB reports 24, not 48, and
        // 16-bit grey reports 8.
        EXPECT_EQ(l.bits, c.bits);
        EXPECT_TRUE(SameWords(l.pixels.get(), l.width, l.height, LoadExpected(c.name)));
        // DecodePSD hands over the same picture.
        Decoded d = DecodeFixture(DecodePSD, c.name);
        EXPECT_TRUE(SameWords(d.result, d.width, d.height, LoadExpected(c.name)));
        EXPECT_EQ(d.bits, c.bits);
    }
}

TEST(PsdTest, CmykWhiteIsNotQuiteWhite) {
    Loaded l = Load("psd/cmyk.psd");
    ASSERT_TRUE(l.pixels);
    // Each colour channel ends at 253, not 255. The exact value is pinned so that a change to the
    // CMYK conversion does not go unnoticed.
    EXPECT_EQ(l.pixels[0], 0xFFFDFDFDu);
}

TEST(PsdTest, LabNeutrals) {
    Loaded l = Load("psd/lab.psd");
    ASSERT_EQ(l.result, kPsdOk);
    ASSERT_TRUE(l.pixels);
    uint32_t light = l.pixels[0];
    // For a neutral colour the three channels should be equal; the checks below allow a difference
    // of 2 for rounding in the conversion from Lab.
    int r = (light >> 16) & 0xFF, g = (light >> 8) & 0xFF, b = light & 0xFF;
    EXPECT_EQ(light >> 24, 255u);
    EXPECT_GE(r, 240);
    EXPECT_LE(std::abs(r - g), 2);
    EXPECT_LE(std::abs(r - b), 2);
    // The second pixel is black and gets no tolerance: all three channels must be exactly 0, with
    // opaque alpha.
    EXPECT_EQ(l.pixels[1], 0xFF000000u);
}

TEST(PsdTest, LoadsWithoutPixels) {
    // Success, but no picture: raw RGB with alpha, indexed without a colour
    // count, PackBits with 16-bit samples, a run past its channel.
    for (const char* name : {"psd/rgba_raw.psd", "psd/indexed_no1046.psd", "psd/packbits_16bit.psd",
                             "psd/packbits_overrun.psd"}) {
        SCOPED_TRACE(name);
        Loaded l = Load(name);
        EXPECT_EQ(l.result, kPsdOk);
        // The result code alone does not promise a picture. A caller has to test the pixels too,
        // as kPsdOk can come with none.
        EXPECT_FALSE(l.pixels);
        EXPECT_EQ(DecodeFixture(DecodePSD, name).result, nullptr);
    }
}

TEST(PsdTest, ResultCodes) {
    const struct {
        const char* name;
        int result;
    } cases[] = {
        {"psd/version2.psd", kPsdBadHeader},      {"psd/zip.psd", kPsdZip},
        {"psd/zip_prediction.psd", kPsdZipPrediction}, {"psd/compression4.psd", kPsdBadCompression},
        {"psd/depth1.psd", kPsdDepth1},           {"psd/depth32.psd", kPsdBadDepth},
        {"psd/resource_length_off.psd", kPsdBadResources}, {"psd/layer_cut.psd", kPsdBadLayerInfo},
        {"png/rgb.png", kPsdBadHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l = Load(c.name);
        EXPECT_EQ(l.result, c.result);
        EXPECT_FALSE(l.pixels);
        // DecodePSD has no result code to show here, so each of these errors becomes a null
        // picture.
        EXPECT_EQ(DecodeFixture(DecodePSD, c.name).result, nullptr);
    }
    // A null handle has its own code, so it can be told apart from a file with a bad header.
    PsdReader reader;
    EXPECT_EQ(reader.Load(nullptr), kPsdNoFile);
}

TEST(PsdTest, SectionLengthsBeyondTheFile) {
    // rgb8_raw has empty colour mode data, resources and layers: their
    // lengths sit at offsets 26, 30 and 34.
    const std::string bytes = testutil::ReadFile(Fixture("psd/rgb8_raw.psd"));
    const struct {
        size_t offset;
        int result;
    } cases[] = {{26, kPsdBadColourModeData}, {30, kPsdBadResources}, {34, kPsdBadLayerInfo}};
    testutil::TempDir dir;
    for (const auto& c : cases) {
        std::string changed = bytes;
        // The lengths are big-endian and were 0, so setting the first two bytes to 00 10 gives
        // 0x00100000, or 1048576. That is far beyond the end of the file.
        changed[c.offset] = 0x00;
        changed[c.offset + 1] = 0x10;  // about a megabyte
        // The same name is written again in each round, which is why the handle is closed before
        // the next one.
        std::string path = dir.Write("long.psd", changed);
        file::Handle f = file::Open(path, "rb");
        ASSERT_NE(f, nullptr);
        PsdReader reader;
        // The sections before the changed one are still empty and valid, so the code must name
        // exactly the section whose length was changed.
        EXPECT_EQ(reader.Load(f), c.result) << c.offset;
        EXPECT_EQ(reader.TakePixels(), nullptr);
        file::Close(f);
    }
}
