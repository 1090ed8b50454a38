// The engine's JPEG decoder against libjpeg's decode of the same files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DecoderTestSupport.h"
#include "tests/common/TempDir.h"
#include "gfx/JpegDecoder.h"

using namespace dectest;

namespace {

// What one decode left behind, kept apart from the decoder so that tests can look at it once
// decoder and stream are gone. Fields past the stage reached keep their defaults.
struct JpegRun {
    int status = 0;     // the decoder's code at the end
    int stage = 0;      // 0 constructor failed, 1 Begin failed, 2 lines, 3 all lines
    // 0 means a line was delivered, 1 that all lines are done, and anything else a failure. It
    // also stays 0 when the decode never got as far as the lines.
    int lastReturn = 0; // DecodeLine's last answer
    int width = 0, height = 0, components = 0, bytesPerPixel = 0;
    int lines = 0;
    std::vector<uint8_t> samples;  // bytes per pixel x width x lines
    // Cleared by the first line of the wrong length and never set again.
    bool lengthsRight = true;
};

// Runs the calls in the order the decoder needs: constructor, Begin, then DecodeLine until it no
// longer answers 0. The stage is raised only after a step has succeeded, so it tells where a
// failure happened.
JpegRun Decode(jpeg_decoder_stream* stream) {
    JpegRun r;
    JpegDecoder decoder(stream);
    // The constructor has no return value, so a header it cannot take shows only in the error
    // code. The size and component count are read only after this check.
    r.status = decoder.GetErrorCode();
    if (r.status) return r;
    r.width = decoder.GetWidth();
    r.height = decoder.GetHeight();
    r.components = decoder.GetComponentCount();
    r.stage = 1;
    if (decoder.Begin() != 0) {
        r.status = decoder.GetErrorCode();
        return r;
    }
    r.stage = 2;
    r.bytesPerPixel = decoder.GetBytesPerPixel();
    const uint8_t* line;
    int length;
    // Ends on the finished answer and on errors alike; which of the two it was is sorted out after
    // the loop.
    while ((r.lastReturn = decoder.DecodeLine(&line, &length)) == 0) {
        r.lengthsRight &= length == r.width * r.bytesPerPixel;
        // Copies the line at once, as the decoder owns the memory behind the pointer and may use
        // it again for the next line.
        r.samples.insert(r.samples.end(), line, line + length);
        r.lines++;
    }
    if (r.lastReturn == 1) r.stage = 3;
    // Read again, because an error met while decoding lines is not in the value taken after
    // construction.
    r.status = decoder.GetErrorCode();
    return r;
}

JpegRun DecodeFile(const std::string& name) {
    file::Handle f = file::Open(Fixture(name), "rb");
    // Only an EXPECT, because ASSERT cannot be used in a function that returns a value. The run
    // goes on with a null handle, which is why the close below is guarded.
    EXPECT_NE(f, nullptr) << name;
    jpeg_decoder_file_stream stream;
    stream.Open(f);
    JpegRun r = Decode(&stream);
    // The stream is closed before the handle it reads from.
    stream.Close();
    if (f) file::Close(f);
    return r;
}

::testing::AssertionResult MatchesReference(const JpegRun& r, const fixtures::Expected& e) {
    // Must come first, as the loops index the samples by the expected size. Callers also have to
    // make sure that all lines were decoded, since a short run would be read past its end.
    if (r.width != e.width || r.height != e.height) return ::testing::AssertionFailure() << "size differs";
    JpegTolerance tolerance(e.channels != 1);
    for (int y = 0; y < e.height; y++)
        for (int x = 0; x < e.width; x++) {
            // The two sides may have different strides: colour comes as four bytes a pixel but the
            // reference has three channels. At width 17, pixel (2, 1) starts at (17 + 2) * 4 = 76.
            const uint8_t* got = &r.samples[(static_cast<size_t>(y) * r.width + x) * r.bytesPerPixel];
            const uint8_t* want = e.Sample(x, y);
            for (int c = 0; c < e.channels; c++)
                if (!tolerance.Check(got[c], want[c], x, y, c)) return tolerance.Result();
            // The decoder itself leaves the fourth byte at 0. Opaque alpha appears only in the
            // words of DecodeJPEG, tested at the end.
            if (r.bytesPerPixel == 4 && got[3] != 0)
                return ::testing::AssertionFailure() << "fourth byte " << int(got[3]) << " at (" << x << "," << y << ")";
        }
    return tolerance.Result();
}

}  // namespace

TEST(JpegTest, MatchesLibjpegWithinTolerance) {
    // Grey +-1 per sample, colour +-2 per channel; every line, exact sizes.
    const char* cases[] = {"jpeg/grey.jpg",          "jpeg/h1v1.jpg",         "jpeg/h2v1.jpg",
                           "jpeg/h1v2.jpg",          "jpeg/h2v2.jpg",         "jpeg/sof1_16bit.jpg",
                           "jpeg/progressive.jpg",   "jpeg/progressive_grey.jpg", "jpeg/progressive_h1v1_restart.jpg",
                           "jpeg/restart.jpg",       "jpeg/tiny_1x1.jpg",     "jpeg/h2v2_17x13.jpg",
                           "jpeg/wide_8192x8.jpg",   "jpeg/tall_8x8192.jpg",  "jpeg/junk511.jpg",
                           "jpeg/noise_grey_q100.jpg", "jpeg/noise_h2v2_q100.jpg"};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        fixtures::Expected e = LoadExpected(name);
        JpegRun r = DecodeFile(name);
        // An ASSERT, so the first file that fails ends the whole test; comparing its samples would
        // otherwise read lines that are not there.
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.stage, 3);
        EXPECT_EQ(r.components, e.channels);
        EXPECT_EQ(r.bytesPerPixel, e.channels == 1 ? 1 : 4);
        EXPECT_EQ(r.lines, e.height);
        EXPECT_TRUE(r.lengthsRight);
        EXPECT_TRUE(MatchesReference(r, e));
    }
}

TEST(JpegTest, OddHeightH2V2GivesExactlyItsLines) {
    JpegRun r = DecodeFile("jpeg/h2v2_17x13.jpg");
    // With chroma halved both ways, blocks cover 16 lines at a time. The decoder has to stop at 13
    // and not hand out the 3 lines of padding.
    EXPECT_EQ(r.lines, 13);
    EXPECT_EQ(r.lastReturn, 1);
}

TEST(JpegTest, StatusCodes) {
    // The sizes and the junk lengths sit one past what MatchesLibjpegWithinTolerance accepts: 8193
    // against 8192, and 512 bytes of junk against 511. Together the two tests pin each limit from
    // both sides.
    const struct {
        const char* name;
        int status;
        int stage;  // where it stops
    } cases[] = {
        {"jpeg/wide_8193x8.jpg", kJpegBadWidth, 0},
        {"jpeg/tall_8x8193.jpg", kJpegBadHeight, 0},
        {"jpeg/junk512.jpg", kJpegNotJpeg, 0},
        {"jpeg/sof9.jpg", kJpegNoArithmetic, 0},
        {"jpeg/dac.jpg", kJpegNoArithmetic, 0},
        {"jpeg/sof3.jpg", kJpegUnsupportedMarker, 0},
        {"jpeg/sof10.jpg", kJpegUnsupportedMarker, 0},
        {"jpeg/sof11.jpg", kJpegUnsupportedMarker, 0},
        {"jpeg/cmyk.jpg", kJpegUnsupportedColourspace, 1},
        {"jpeg/dht_oversubscribed.jpg", kJpegBadDhtCounts, 1},
        {"jpeg/rst_renumbered.jpg", kJpegBadRestartMarker, 2},
        {"png/rgb.png", kJpegNotJpeg, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JpegRun r = DecodeFile(c.name);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.stage, c.stage);
        if (c.stage == 2) {
            // DecodeLine reports only the general failure; the precise reason, such as a wrong
            // restart marker, has to be asked from GetErrorCode.
            EXPECT_EQ(r.lastReturn, kJpegDecodeError);
        }
    }
}

// Past the cut the bit reader meets the endless end-of-image marker and reads
// 1-bits: an all-ones code is no Huffman code, so the scan fails part way.
TEST(JpegTest, CutInTheScanGivesADecodeError) {
    JpegRun r = DecodeFile("jpeg/cut_in_scan.jpg");
    EXPECT_EQ(r.stage, 2);
    EXPECT_EQ(r.lastReturn, kJpegDecodeError);
    EXPECT_EQ(r.status, kJpegDecodeError);
    // The scan breaks off before the end, so some lines of the announced height must be missing.
    EXPECT_LT(r.lines, r.height);
}

TEST(JpegTest, FailureIsFinal) {
    file::Handle f = file::Open(Fixture("jpeg/cmyk.jpg"), "rb");
    ASSERT_NE(f, nullptr);
    jpeg_decoder_file_stream stream;
    stream.Open(f);
    {
        JpegDecoder decoder(&stream);
        // Construction gets past this file, and Begin is the first to fail. Calling it again must
        // fail too, not start over on a stream already partly read.
        EXPECT_EQ(decoder.Begin(), -1);
        EXPECT_EQ(decoder.Begin(), -1);
        const uint8_t* line;
        int length;
        EXPECT_EQ(decoder.DecodeLine(&line, &length), -1);
        // The later calls must not replace the first cause with a general error.
        EXPECT_EQ(decoder.GetErrorCode(), kJpegUnsupportedColourspace);
    }
    file::Close(f);
}

TEST(JpegTest, LinesBeforeBeginFail) {
    file::Handle f = file::Open(Fixture("jpeg/h1v1.jpg"), "rb");
    ASSERT_NE(f, nullptr);
    jpeg_decoder_file_stream stream;
    stream.Open(f);
    {
        JpegDecoder decoder(&stream);
        const uint8_t* line;
        int length;
        // Too early, but not final: unlike a real decode error, this refusal leaves the decoder
        // usable, as the successful Begin below shows.
        EXPECT_EQ(decoder.DecodeLine(&line, &length), -1);
        EXPECT_EQ(decoder.Begin(), 0);
        // A second Begin after a good one answers 0 again and does not disturb the lines that
        // follow.
        EXPECT_EQ(decoder.Begin(), 0);
        EXPECT_EQ(decoder.DecodeLine(&line, &length), 0);
    }
    file::Close(f);
}

TEST(JpegTest, MemoryStreamDecodesLikeTheFile) {
    // Has to outlive the stream, which is given a pointer into this string.
    std::string bytes = testutil::ReadFile(Fixture("jpeg/progressive.jpg"));
    jpeg_decoder_memory_stream stream(bytes.data(), bytes.size());
    JpegRun fromMemory = Decode(&stream);
    JpegRun fromFile = DecodeFile("jpeg/progressive.jpg");
    // Checked on its own, because two runs that failed at the same point would have equal samples
    // as well.
    EXPECT_EQ(fromMemory.stage, 3);
    EXPECT_EQ(fromMemory.samples, fromFile.samples);
}

TEST(JpegTest, FileStreamWithoutHandle) {
    jpeg_decoder_file_stream stream;
    // Open answers true for a null handle, so this answer does not mean that there is data to
    // read. The error appears when the decoder is constructed.
    EXPECT_TRUE(stream.Open(nullptr));
    JpegDecoder decoder(&stream);
    EXPECT_NE(decoder.GetErrorCode(), 0);
}

TEST(JpegTest, DecodeJpegGivesOpaqueWordsAndNullForGrey) {
    Decoded colour = DecodeFixture(DecodeJPEG, "jpeg/h2v2.jpg", 0);
    ASSERT_NE(colour.result, nullptr);
    EXPECT_EQ(colour.bits, 3);
    fixtures::Expected e = LoadExpected("jpeg/h2v2.jpg");
    // The reference holds RGB bytes while DecodeJPEG gives words with blue lowest, so the
    // expectation is rebuilt. RGB 10, 20, 30 becomes the bytes 30, 20, 10, 255.
    fixtures::Expected words{e.width, e.height, 4, std::vector<uint8_t>(static_cast<size_t>(e.width) * e.height * 4)};
    for (int i = 0; i < e.width * e.height; i++) {
        const uint8_t* rgb = &e.data[static_cast<size_t>(i) * 3];
        uint8_t* w = &words.data[static_cast<size_t>(i) * 4];
        w[0] = rgb[2];
        w[1] = rgb[1];
        w[2] = rgb[0];
        w[3] = 255;
    }
    EXPECT_TRUE(CloseWords(colour.result, colour.width, colour.height, words));

    Decoded grey = DecodeFixture(DecodeJPEG, "jpeg/grey.jpg", 0);
    // Grey gives no picture here, yet size and component count are still filled in, so a caller
    // cannot take a set width as a sign of success.
    EXPECT_EQ(grey.result, nullptr);
    EXPECT_EQ(grey.bits, 1);
    EXPECT_EQ(grey.width, 61);
    EXPECT_EQ(grey.height, 45);
}
