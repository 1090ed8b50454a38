// TGA, GIF (over a target), PNG, DDS, companions and the file-level rules.
#include <gtest/gtest.h>

#include <cstring>

#include "DecoderTestSupport.h"
#include "tests/common/TempDir.h"
#include "gfx/ImageFile.h"

using namespace dectest;

namespace {

// Builds the row-major picture that a GIF is decoded over. Its colours come from the same function
// as the fixtures' expectations, so a pixel the decoder skipped can be recognised by its value.
std::vector<uint32_t> GifTarget(int width, int height) {
    std::vector<uint32_t> t(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) t[static_cast<size_t>(y) * width + x] = fixtures::GifBaseTarget(x, y);
    return t;
}

// Takes ownership of the returned array, so a test may drop or overwrite the result freely. A
// failed decode gives an empty pointer.
PixelPtr DecodePath(const std::string& path, int& w, int& h, int& bits) {
    return PixelPtr(DecodeImageFile(path.c_str(), w, h, bits));
}

}  // namespace

TEST(DecodersTest, RoundUpToPowerOfTwo) {
    // The result never goes below 32, even for 0, and an exact power of two stays as it is: 1024
    // gives 1024, but 1025 gives 2048.
    const int cases[][2] = {{1, 32}, {32, 32}, {33, 64}, {1024, 1024}, {1025, 2048}, {0, 32}, {8192, 8192}};
    for (const auto& c : cases) EXPECT_EQ(RoundUpToPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(DecodersTest, FlipRowsVertically) {
    // An odd number of rows, so the middle one (4, 5, 6) must stay in place while the outer two
    // trade places. The order within a row does not change.
    uint32_t px[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    FlipRowsVertically(px, 3, 3);
    const uint32_t want[] = {7, 8, 9, 4, 5, 6, 1, 2, 3};
    EXPECT_EQ(0, std::memcmp(px, want, sizeof(want)));
}

TEST(DecodersTest, TgaFixtures) {
    struct Case {
        const char* name;
        int bits;
    };
    // Row order: raw truecolour bottom-up unless bit 0x20; run-length the same
    // after decoding; 8-bit raw never flipped, 8-bit run-length always (the
    // generator writes each file so that these rules give its source).
    const Case cases[] = {
        {"tga/t2_24_bottom.tga", 24}, {"tga/t2_24_top.tga", 24},   {"tga/t2_32_bottom.tga", 32},
        {"tga/t2_32_top.tga", 32},    {"tga/t10_24_bottom.tga", 24}, {"tga/t10_24_top.tga", 24},
        {"tga/t10_32_bottom.tga", 32}, {"tga/t10_32_top.tga", 32},  {"tga/t1_8.tga", 8},
        {"tga/t9_8.tga", 8},          {"tga/id7_24.tga", 24},       {"tga/id7_8.tga", 8},
        {"tga/map16_8.tga", 8},       {"tga/t2_24_map.tga", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = DecodeFixture(DecodeTGA, c.name);
        EXPECT_TRUE(SameWords(d.result, d.width, d.height, LoadExpected(c.name)));
        // The reported depth is that of the file, 8, 24 or 32, although the pixels are compared as
        // 32-bit words in each case.
        EXPECT_EQ(d.bits, c.bits);
    }
}

// An ID field sits between the header and the pixel data. A decoder that did not skip it would
// read the ID as pixels and shift the whole picture.
TEST(DecodersTest, TgaIdFieldAndMapMatchThePlainFile) {
    Decoded plain = DecodeFixture(DecodeTGA, "tga/t2_24_bottom.tga");
    Decoded withId = DecodeFixture(DecodeTGA, "tga/id7_24.tga");
    // Stops here if either decode failed, since memcmp below must not be given a null pointer.
    ASSERT_TRUE(plain.result && withId.result);
    EXPECT_EQ(0, std::memcmp(plain.result, withId.result, sizeof(uint32_t) * plain.width * plain.height));
}

TEST(DecodersTest, TgaMapEntryBytesAreReversed) {
    // Pixel (0, 0) of t1_8 uses the map entry holding 10, 20, 30.
    Decoded d = DecodeFixture(DecodeTGA, "tga/t1_8.tga");
    ASSERT_TRUE(d.result);
    uint8_t bytes[4];
    // Takes the word apart by shifting, lowest byte first, so the check does not depend on the
    // host's byte order. The expected word is 0xFF0A141E: 30, 20, 10 and then opaque alpha.
    for (int i = 0; i < 4; i++) bytes[i] = static_cast<uint8_t>(d.result[0] >> (8 * i));
    const uint8_t want[4] = {30, 20, 10, 255};
    EXPECT_EQ(0, std::memcmp(bytes, want, 4));
}

TEST(DecodersTest, TgaRejects) {
    for (const char* name : {"tga/depth16.tga", "tga/cut.tga", "tga/rle_past_end.tga", "tga/map_bits16_8.tga"}) {
        Decoded d = DecodeFixture(DecodeTGA, name);
        EXPECT_EQ(d.result, nullptr) << name;
    }
}

TEST(DecodersTest, GifOverTarget) {
    const char* cases[] = {"gif/gif87a.gif",  "gif/gif89a.gif",     "gif/local_table.gif", "gif/interlaced.gif",
                           "gif/early_end.gif", "gif/table_full.gif", "gif/larger.gif",      "gif/smaller.gif",
                           "gif/extensions.gif"};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        fixtures::Expected e = LoadExpected(name);
        // The target takes its size from the expected picture, because DecodeGIF draws into the
        // caller's buffer instead of allocating one.
        std::vector<uint32_t> target = GifTarget(e.width, e.height);
        file::Handle f = file::Open(Fixture(name), "rb");
        ASSERT_NE(f, nullptr);
        // Width and height go in as the target's size here; in DecodePath's callers they are plain
        // outputs.
        int w = e.width, h = e.height, bits = 0;
        DecodedPixels result = DecodeGIF(f, w, h, bits, target.data(), 0);
        // The decoder leaves the handle open, so the caller closes it on success and on failure
        // alike.
        file::Close(f);
        // Success is read from the result object itself: its pixel pointer is null even when the
        // decode worked, so testing the pointer would take a success for a failure.
        EXPECT_TRUE(result);
        EXPECT_EQ(result.pixels, nullptr) << "the target holds the picture";
        EXPECT_TRUE(SameWords(target.data(), e.width, e.height, e));
    }
}

TEST(DecodersTest, GifPartialDecodesLeaveTheRest) {
    // The early end and the full table stop part way: later pixels keep the target's alpha.
    for (const char* name : {"gif/early_end.gif", "gif/table_full.gif"}) {
        fixtures::Expected e = LoadExpected(name);
        // Nothing is decoded here. The test looks at the expected pictures and proves that they
        // really hold both kinds of pixel: the last one still the target's, the first one drawn.
        // Without that, GifOverTarget could pass on these files without covering a partial decode.
        uint32_t last = e.Word(e.width - 1, e.height - 1);
        EXPECT_EQ(last, fixtures::GifBaseTarget(e.width - 1, e.height - 1)) << name;
        EXPECT_NE(e.Word(0, 0), fixtures::GifBaseTarget(0, 0)) << name;
    }
}

TEST(DecodersTest, GifRejectsLeaveTargetUntouched) {
    for (const char* name : {"gif/screen_mismatch.gif", "gif/no_table.gif", "png/rgb.png"}) {
        std::vector<uint32_t> target = GifTarget(40, 30);
        // A copy to compare with afterwards, so a decoder that draws some pixels before it finds
        // the error is caught.
        std::vector<uint32_t> before = target;
        file::Handle f = file::Open(Fixture(name), "rb");
        ASSERT_NE(f, nullptr);
        // Has to agree with the 40 x 30 target above, as the decoder is told the buffer's size
        // only through these two.
        int w = 40, h = 30, bits = 0;
        EXPECT_FALSE(DecodeGIF(f, w, h, bits, target.data(), 0)) << name;
        file::Close(f);
        EXPECT_EQ(target, before) << name;
    }
}

TEST(DecodersTest, PngFixtures) {
    const char* cases[] = {"png/rgb.png",     "png/rgba.png",    "png/grey8.png",        "png/grey1.png",
                           "png/grey2.png",   "png/grey4.png",   "png/palette.png",      "png/palette_trns.png",
                           "png/rgb16.png",   "png/adam7.png",   "png/gamma045.png",     "png/gamma10.png"};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        Decoded d = DecodeFixture(DecodePNG, name);
        EXPECT_TRUE(SameWords(d.result, d.width, d.height, LoadExpected(name)));
        // Unlike TGA, the depth is 32 for each PNG here, whether the file stores 1-bit grey or
        // 16-bit RGB.
        EXPECT_EQ(d.bits, 32);
    }
}

TEST(DecodersTest, PngPaletteTransparencyGivesPerPixelAlpha) {
    Decoded d = DecodeFixture(DecodePNG, "png/palette_trns.png");
    ASSERT_TRUE(d.result);
    bool translucent = false;
    // Alpha is the top byte of the word. One pixel below 255 is enough to show that the palette's
    // transparency reached the picture.
    for (int i = 0; i < d.width * d.height; i++) translucent |= (d.result[i] >> 24) != 255;
    EXPECT_TRUE(translucent);
}

TEST(DecodersTest, PngRejects) {
    // The last name is a JPEG, so a wrong signature is covered along with a broken checksum and
    // contents the decoder does not take.
    for (const char* name : {"png/grey_alpha.png", "png/bad_crc.png", "png/too_wide.png", "jpeg/h1v1.jpg"}) {
        Decoded d = DecodeFixture(DecodePNG, name);
        EXPECT_EQ(d.result, nullptr) << name;
    }
}

TEST(DecodersTest, PngCompanionNotGreyLeavesTargetUntouched) {
    // An RGB companion, and a grey one of another size.
    const struct {
        const char* name;
        int width, height;
    } cases[] = {{"companion/rgb_png.png", 35, 27}, {"companion/png_alpha.png", 36, 27}};
    for (const auto& c : cases) {
        // One constant colour is enough here, because the decode must fail before it writes
        // anything; the comparison below then covers the whole target.
        std::vector<uint32_t> target(static_cast<size_t>(c.width) * c.height, 0xFF102030u);
        file::Handle f = file::Open(Fixture(c.name), "rb");
        ASSERT_NE(f, nullptr);
        // The size of the colour picture that the companion has to match. The second file is grey
        // but is offered a target of width 36, so the size alone must make it fail.
        int w = c.width, h = c.height, bits = 0;
        EXPECT_FALSE(DecodePNG(f, w, h, bits, target.data(), 3)) << c.name;
        file::Close(f);
        EXPECT_EQ(target, std::vector<uint32_t>(target.size(), 0xFF102030u)) << c.name;
    }
}

TEST(DecodersTest, Companions) {
    // Colour within the JPEG tolerance, alpha exact (from the GIF's red, the
    // PNG's grey, or opaque); a GIF's transparent index clears the pixel.
    for (const char* name : {"companion/alone.jpg", "companion/gif_alpha.jpg", "companion/png_alpha.jpg",
                             "companion/both.jpg", "companion/rgb_png.jpg"}) {
        SCOPED_TRACE(name);
        int w = 0, h = 0, bits = 0;
        PixelPtr px = DecodePath(Fixture(name), w, h, bits);
        fixtures::Expected e = LoadExpected(name);
        EXPECT_TRUE(CloseWords(px.get(), w, h, e));
        // A colour JPEG reports 3 here, not a depth such as 24 or 32, with or without a companion.
        EXPECT_EQ(bits, 3);
        // The null check is needed because a failed EXPECT above does not end the test. Pixel i
        // lies at column i % w and row i / w: with a width of 35, pixel 37 is (2, 1).
        for (int i = 0; px && i < w * h; i++) {
            if (e.Word(i % w, i / w) == 0) {
                // Asks for exactly zero, since the tolerance of CloseWords could let a cleared
                // pixel through with some colour left in it.
                ASSERT_EQ(px[i], 0u) << "pixel " << i;
            }
        }
    }
}

TEST(DecodersTest, DdsFixtures) {
    int w = 0, h = 0, bits = 0;
    PixelPtr px = DecodePath(Fixture("dds/64x32.dds"), w, h, bits);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(bits, 32);
    EXPECT_TRUE(SameWords(px.get(), w, h, LoadExpected("dds/64x32.dds")));
    for (const char* name : {"dds/cut.dds", "dds/huge_header.dds"}) {
        // The second file has a header that claims far more than the file holds; the decoder has
        // to refuse it as it does the cut one.
        EXPECT_EQ(DecodePath(Fixture(name), w, h, bits), nullptr) << name;
    }
}

TEST(DecodersTest, ExtensionRules) {
    // The rules search the whole path, so the temporary folder's own name counts too and must not
    // contain one of the listed extensions.
    testutil::TempDir dir;
    std::string tga = testutil::ReadFile(Fixture("tga/t2_24_bottom.tga"));
    std::string png = testutil::ReadFile(Fixture("png/rgb.png"));
    int w = 0, h = 0, bits = 0;
    // The first of .tga, .dds, .png, .jpg, .psd anywhere in the path, exact case.
    PixelPtr px = DecodePath(dir.Write("a.png.tga", tga), w, h, bits);
    // ".png" comes first in the name, yet the file is read as TGA: the order of the list decides,
    // not the position in the path.
    EXPECT_TRUE(SameWords(px.get(), w, h, LoadExpected("tga/t2_24_bottom.tga")));
    // Valid PNG bytes, refused for the upper-case name alone. The contents are not used to find
    // the format.
    EXPECT_EQ(DecodePath(dir.Write("A.PNG", png), w, h, bits), nullptr);
    px = DecodePath(dir.Write("b.png.old", png), w, h, bits);
    // The extension does not have to end the name; ".png" followed by ".old" still selects the PNG
    // decoder.
    EXPECT_NE(px, nullptr);
    // No listed extension, so the result is null although the bytes are a good PNG.
    EXPECT_EQ(DecodePath(dir.Write("c.bmp", png), w, h, bits), nullptr);
    EXPECT_EQ(DecodePath(dir / "missing.png", w, h, bits), nullptr);
    EXPECT_EQ(DecodeImageFile(nullptr, w, h, bits), nullptr);
    EXPECT_EQ(DecodeImageFile("", w, h, bits), nullptr);
}

TEST(DecodersTest, CompanionNameIsCutAtTheFirstJpg) {
    // "x.jpg.bak.jpg" looks for "x.gif": everything from the first ".jpg" on is replaced.
    testutil::TempDir dir;
    dir.Write("x.jpg.bak.jpg", testutil::ReadFile(Fixture("companion/gif_alpha.jpg")));
    // Only "x.gif" is written. A search that replaced the last ".jpg" would look for
    // "x.jpg.bak.gif", find nothing and lose the GIF's alpha.
    dir.Write("x.gif", testutil::ReadFile(Fixture("companion/gif_alpha.gif")));
    int w = 0, h = 0, bits = 0;
    PixelPtr px = DecodePath(dir / "x.jpg.bak.jpg", w, h, bits);
    EXPECT_TRUE(CloseWords(px.get(), w, h, LoadExpected("companion/gif_alpha.jpg")));
}

TEST(DecodersTest, GetImageFileSize) {
    // Shared by all calls below, so a call that failed to write its outputs would leave the sizes
    // of the call before it.
    int w = 0, h = 0;
    GetImageFileSize(Fixture("png/rgb.png").c_str(), w, h);
    EXPECT_EQ(w, 45);
    EXPECT_EQ(h, 29);
    // DDS: the header alone.
    GetImageFileSize(Fixture("dds/huge_header.dds").c_str(), w, h);
    // DdsFixtures shows that this same file does not decode, so the size can only have come from
    // the header.
    EXPECT_EQ(w, 65535);
    EXPECT_EQ(h, 65535);
    // PNG: the header alone (a file cut after IHDR), or a decode when the
    // header is not one the decoder takes (a side past its limit).
    testutil::TempDir dir;
    const std::string png = testutil::ReadFile(Fixture("png/rgb.png"));
    // 33 bytes are the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13 and
    // checksum 4. No image data is left to decode.
    GetImageFileSize(dir.Write("cut.png", png.substr(0, 33)).c_str(), w, h);
    EXPECT_EQ(w, 45);
    EXPECT_EQ(h, 29);
    std::string wide = png;
    // The width is big-endian at offsets 16 to 19, so 0x40 at offset 17 turns 45 into 4194349. The
    // chunk's checksum is not updated. The header is then not accepted, the full decode fails as
    // well, and the answer is -1.
    wide[16 + 1] = 0x40;  // a width past 16384
    GetImageFileSize(dir.Write("wide.png", wide).c_str(), w, h);
    EXPECT_EQ(w, -1);
    GetImageFileSize(Fixture("jpeg/h2v2_17x13.jpg").c_str(), w, h);
    // The true size of the picture, not one rounded up to whole JPEG blocks.
    EXPECT_EQ(w, 17);
    EXPECT_EQ(h, 13);
    // An empty path, a missing file and an extension outside the list: each must overwrite the 17
    // and 13 left from the JPEG with -1.
    for (const char* path : {"", "nowhere/missing.png", "readme.txt"}) {
        GetImageFileSize(path, w, h);
        EXPECT_EQ(w, -1) << path;
        EXPECT_EQ(h, -1) << path;
    }
    GetImageFileSize(nullptr, w, h);
    EXPECT_EQ(w, -1);
}
