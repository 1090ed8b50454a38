// qh_mkogv: what it writes, read back with plain libogg and libtheora.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/testing/Png.h"
#include "tests/common/TempDir.h"
#include "tests/gfx/video/PlainTheora.h"

namespace {

// Runs the tool through the shell, reads back the Ogg file it writes, and checks header fields,
// decoded planes and raw bytes. Make calls Run, then decodes out.ogv from the fixture's temporary
// directory; the tests of refused input call Run directly and look at the exit code. Each Make
// writes the same out.ogv and each Run the same stderr.txt, so a test that needs earlier bytes has
// to copy them out through the bytes argument. WritePicture supplies the PNG input, and
// ExpectColour compares decoded samples with it by way of ToRgb.
class MkOgvTest : public testing::Test {
protected:
    // Runs the tool; its exit code.
    int Run(const std::string& args, const std::string& out) {
        // args goes in unquoted so that the shell splits it into options; a path inside it needs
        // the caller's own quotes. An empty out adds no argument at all, not an empty one.
        const std::string command = std::string(QH_MKOGV_EXE) + " " + args + (out.empty() ? "" : " '" + out + "'") +
                                    " 2>'" + (dir_ / "stderr.txt") + "'";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code. An abnormal end becomes -1, which
        // matches neither the 0 nor the 2 the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Runs it with success expected, then reads the file back.
    plaintheora::Clip Make(const std::string& args, std::string* bytes = nullptr) {
        const std::string out = dir_ / "out.ogv";
        // ASSERT needs a function returning void, so a failed run is only recorded here and
        // decoding goes on. Callers guard their indexing with ASSERTs on the headers or the frame
        // count.
        EXPECT_EQ(Run(args, out), 0) << testutil::ReadFile(dir_ / "stderr.txt");
        const std::string data = plaintheora::ReadBytes(out);
        if (bytes) *bytes = data;
        return plaintheora::Decode(data);
    }

    testutil::TempDir dir_;
};

TEST_F(MkOgvTest, FlatFramesCarryTheirIndexInLumaOverGreyChroma) {
    const plaintheora::Clip clip = Make("--size 64x48 --fps 25 --frames 50");
    ASSERT_TRUE(clip.headersComplete);
    EXPECT_EQ(clip.info.pixel_fmt, TH_PF_420);
    EXPECT_EQ(clip.info.fps_numerator, 25u);
    EXPECT_EQ(clip.info.fps_denominator, 1u);
    ASSERT_EQ(clip.frames.size(), 50u);
    for (int k = 0; k < 50; ++k) {
        SCOPED_TRACE(k);
        const plaintheora::Frame& f = clip.frames[static_cast<size_t>(k)];
        // The expected time is the end of the frame, not its start: frame 0 is at 1/25 = 0.04 s
        // and frame 49 at 2 s.
        EXPECT_DOUBLE_EQ(f.time, (k + 1) / 25.0);
        // Corners, edges and middle of the 64 x 48 picture, to show that the whole frame is flat.
        for (int y : {0, 23, 47}) {
            for (int x : {0, 31, 63}) {
                // Frame 0 has luma 16 and frame 49 has 212. The coding may shift a sample by 1,
                // less than half the step of 4, so the index can still be told.
                EXPECT_NEAR(f.planes[0].At(x, y), 16 + 4 * k, 1);
                EXPECT_EQ(plaintheora::FlatIndex(f.planes[0].At(x, y)), k);
            }
        }
        // 128 is neutral chroma. The chroma planes are 32 x 24 here, so (10, 10) lies inside them.
        EXPECT_NEAR(f.planes[1].At(10, 10), 128, 1);
        EXPECT_NEAR(f.planes[2].At(10, 10), 128, 1);
    }
}

TEST_F(MkOgvTest, SizesOffsetsRatesAndFormatsReachTheHeader) {
    // With no --frame, the frame is offset plus size, rounded up to a multiple of 16: 5 + 20 = 25
    // and 7 + 10 = 17 both give 32. An explicit --frame is taken as it stands.
    struct Case {
        std::string args;
        unsigned frameW, frameH, picW, picH, picX, picY, fpsN, fpsD;
        th_pixel_fmt format;
        // Chroma sizes follow the frame, not the picture: 112 x 64 gives 56 x 32 though the
        // picture is 100 x 60. 4:2:2 halves only the width, and 4:4:4 halves neither.
        int chromaW, chromaH;
    } cases[] = {
        {"", 64, 48, 64, 48, 0, 0, 25, 1, TH_PF_420, 32, 24},  // the defaults
        {"--size 100x60 --frame 112x64 --frames 3", 112, 64, 100, 60, 0, 0, 25, 1, TH_PF_420, 56, 32},
        {"--size 640x360 --offset 2,2 --frame 656x368 --frames 1", 656, 368, 640, 360, 2, 2, 25, 1, TH_PF_420, 328,
         184},
        {"--size 20x10 --offset 5,7", 32, 32, 20, 10, 5, 7, 25, 1, TH_PF_420, 16, 16},  // frame rounded up to 16
        {"--fps 30000/1001 --frames 2", 64, 48, 64, 48, 0, 0, 30000, 1001, TH_PF_420, 32, 24},
        {"--format 422 --frames 2", 64, 48, 64, 48, 0, 0, 25, 1, TH_PF_422, 32, 48},
        {"--format 444 --frames 2", 64, 48, 64, 48, 0, 0, 25, 1, TH_PF_444, 64, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const plaintheora::Clip clip = Make(c.args);
        ASSERT_TRUE(clip.headersComplete);
        EXPECT_EQ(clip.info.frame_width, c.frameW);
        EXPECT_EQ(clip.info.frame_height, c.frameH);
        EXPECT_EQ(clip.info.pic_width, c.picW);
        EXPECT_EQ(clip.info.pic_height, c.picH);
        EXPECT_EQ(clip.info.pic_x, c.picX);
        EXPECT_EQ(clip.info.pic_y, c.picY);
        EXPECT_EQ(clip.info.fps_numerator, c.fpsN);
        EXPECT_EQ(clip.info.fps_denominator, c.fpsD);
        EXPECT_EQ(clip.info.pixel_fmt, c.format);
        // Rows without --frames rely on the tool's default count; this keeps frames[0] below from
        // reading an empty vector.
        ASSERT_FALSE(clip.frames.empty());
        EXPECT_EQ(clip.frames[0].planes[1].width, c.chromaW);
        EXPECT_EQ(clip.frames[0].planes[1].height, c.chromaH);
    }
}

TEST_F(MkOgvTest, MovingFramesDifferFromEachOtherAndAcrossThePicture) {
    const plaintheora::Clip clip = Make("--size 128x96 --frames 3 --pattern moving");
    ASSERT_EQ(clip.frames.size(), 3u);
    EXPECT_NE(clip.frames[0].planes[0].bytes, clip.frames[1].planes[0].bytes);
    // The Cr plane has to move too, so a pattern that changed only luma would fail here.
    EXPECT_NE(clip.frames[1].planes[2].bytes, clip.frames[2].planes[2].bytes);
    // A ramp along x and y: no two of these samples are alike.
    const plaintheora::Plane& y = clip.frames[0].planes[0];
    EXPECT_NE(y.At(60, 60), y.At(70, 60));
    EXPECT_NE(y.At(60, 60), y.At(60, 70));
    const plaintheora::Plane& cb = clip.frames[0].planes[1];
    // Each chroma sample covers two luma columns, so this compares luma columns 0 and 40.
    EXPECT_NE(cb.At(0, 0), cb.At(20, 0));
}

TEST_F(MkOgvTest, HeadersOnlyCutsAndForeignStreams) {
    std::string whole;
    const plaintheora::Clip full = Make("--frames 3", &whole);
    ASSERT_EQ(full.frames.size(), 3u);

    std::string bytes;
    const plaintheora::Clip headers = Make("--frames 3 --headers-only", &bytes);
    EXPECT_TRUE(headers.headersComplete);
    EXPECT_EQ(headers.headerPackets, 3);
    EXPECT_EQ(headers.dataPackets, 0);
    // Taken now because the next Make overwrites bytes; the cut inside the headers is measured
    // against it further down.
    const size_t headerBytes = bytes.size();
    EXPECT_EQ(whole.compare(0, headerBytes, bytes), 0) << "the same header pages start the full file";

    const plaintheora::Clip cut = Make("--frames 3 --cut 1000", &bytes);
    // --cut keeps the first 1000 bytes of the same output, with nothing rewritten to fit the
    // shorter length.
    EXPECT_EQ(bytes, whole.substr(0, 1000));

    const plaintheora::Clip inHeaders = Make("--frames 3 --cut-in-headers", &bytes);
    EXPECT_LT(bytes.size(), headerBytes);
    EXPECT_TRUE(inHeaders.theora) << "the first page is whole";
    // Ogg Theora puts the identification header alone on the first page, so the stream is
    // recognised with one of its three headers read.
    EXPECT_EQ(inHeaders.headerPackets, 1);
    EXPECT_FALSE(inHeaders.headersComplete);

    const plaintheora::Clip foreign = Make("--non-theora", &bytes);
    // One logical stream does begin, but its first packet is not a Theora header.
    EXPECT_EQ(foreign.bosStreams, 1);
    EXPECT_FALSE(foreign.theora);
    EXPECT_GT(bytes.size(), 4096u * 2) << "more than the first read";
}

// A decoded sample back in RGB with the player's full-range matrix.
struct Rgb {
    int r, g, b;
};
// Halving x and y for the chroma planes makes this right for 4:2:0 frames only. Luma 99, Cb 90 and
// Cr 195 give 192, 64, 31: kRed within one step. Results are not clamped, so a black sample may
// come out slightly below 0.
Rgb ToRgb(const plaintheora::Frame& f, int x, int y) {
    const double luma = f.planes[0].At(x, y), cb = f.planes[1].At(x / 2, y / 2) - 128.0,
                 cr = f.planes[2].At(x / 2, y / 2) - 128.0;
    return {static_cast<int>(luma + 1.402 * cr), static_cast<int>(luma - 0.344136 * cb - 0.714136 * cr),
            static_cast<int>(luma + 1.772 * cb)};
}

// The alpha byte of argb is ignored. The tolerance of 8 covers lossy coding and the truncation to
// int in ToRgb.
void ExpectColour(const plaintheora::Frame& f, int x, int y, uint32_t argb) {
    SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
    const Rgb got = ToRgb(f, x, y);
    EXPECT_NEAR(got.r, static_cast<int>((argb >> 16) & 0xFF), 8);
    EXPECT_NEAR(got.g, static_cast<int>((argb >> 8) & 0xFF), 8);
    EXPECT_NEAR(got.b, static_cast<int>(argb & 0xFF), 8);
}

// A 64 x 48 picture: a red left half, a blue right half with a transparent
// top-right quarter (laid over black).
constexpr uint32_t kRed = 0xFFC04020, kBlue = 0xFF2040C0, kClear = 0x00FFFFFF;
std::string WritePicture(const std::string& path) {
    platform::testing::Image picture(64, 48, kRed);
    for (int y = 0; y < 48; ++y)
        for (int x = 32; x < 64; ++x) picture.At(x, y) = y < 24 ? kClear : kBlue;
    EXPECT_TRUE(platform::testing::WritePng(path, picture));
    return path;
}

TEST_F(MkOgvTest, PictureFillsEveryFrameWithABarMovingAlongItsBottomEdge) {
    const std::string png = WritePicture(dir_ / "picture.png");
    const plaintheora::Clip clip = Make("--picture '" + png + "' --fps 25 --frames 5");
    ASSERT_TRUE(clip.headersComplete);
    EXPECT_EQ(clip.info.pic_width, 64u) << "the picture's size";
    EXPECT_EQ(clip.info.pic_height, 48u);
    ASSERT_EQ(clip.frames.size(), 5u);
    // The bar: 8 x 1 pixels (an eighth of the width, a thirty-second of the
    // height), its left end at 0, 14, 28, 42, 56.
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const plaintheora::Frame& f = clip.frames[static_cast<size_t>(k)];
        ExpectColour(f, 8, 8, kRed);
        ExpectColour(f, 12, 40, kRed);
        // kClear is white with alpha 0, so a tool that ignored alpha would show white here, not
        // black.
        ExpectColour(f, 48, 8, 0xFF000000);
        ExpectColour(f, 48, 36, kBlue);
        // The bar can travel 64 - 8 = 56 pixels over the 4 steps between 5 frames, 14 a step.
        const int barX = 14 * k;
        // White luma along the bar, the picture's beside it.
        EXPECT_GT(f.planes[0].At(barX + 4, 47), 200);
        // The sample is 12 pixels past the bar's right end, or 12 before its left end once the bar
        // is in the right half, which keeps it inside the picture: x is 20, 34, 48, 30, 44. Red
        // has luma near 99 and blue near 69, both well under 150.
        const int besideX = barX >= 32 ? barX - 12 : barX + 20;
        EXPECT_LT(f.planes[0].At(besideX, 47), 150);
    }
    EXPECT_NE(clip.frames[0].planes[0].bytes, clip.frames[4].planes[0].bytes);
}

TEST_F(MkOgvTest, PictureSizeAgainstTheSizeOptionAndUnreadablePictures) {
    const std::string png = WritePicture(dir_ / "picture.png");
    const plaintheora::Clip same = Make("--picture '" + png + "' --size 64x48 --frames 1");
    EXPECT_EQ(same.frames.size(), 1u);
    dir_.Write("junk.png", "not a picture");
    struct Case {
        const char* name;
        std::string args;
    } cases[] = {
        {"another size", "--picture '" + png + "' --size 32x48"},
        {"no such file", "--picture '" + std::string(dir_ / "none.png") + "'"},
        {"not a PNG", "--picture '" + std::string(dir_ / "junk.png") + "'"},
        {"no file named", "--picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir_ / "bad.ogv";
        // With an output path after it, a bare --picture would take that path as the picture's
        // name, so this row passes none.
        EXPECT_EQ(Run(c.args, c.args == "--picture" ? "" : out), 2);
        EXPECT_FALSE(std::filesystem::exists(out));
        // Some shells also exit with 2 on a syntax error; the prefix shows that the tool itself
        // refused.
        EXPECT_NE(testutil::ReadFile(dir_ / "stderr.txt").find("qh_mkogv: "), std::string::npos);
    }
}

TEST_F(MkOgvTest, BadArgumentsWriteNothingAndExitWithTwo) {
    // The offset row fails because 8 + 64 = 72 is wider than the 64 pixel frame. Theora's quality
    // ends at 63, so 64 is the first value out of range.
    const char* bad[] = {
        "--frame 100x64",              // not a multiple of 16
        "--size 64x48 --frame 48x48",  // the picture does not fit
        "--size 64x48 --offset 8,0 --frame 64x48",
        "--format 411",
        "--pattern noise",
        "--quality 64",
        "--size 64",
        "--frobnicate",
    };
    for (const char* args : bad) {
        SCOPED_TRACE(args);
        const std::string out = dir_ / "bad.ogv";
        EXPECT_EQ(Run(args, out), 2);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_EQ(Run("--frames 3", ""), 2) << "no output file";
}

}  // namespace
