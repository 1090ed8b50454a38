// The Theora player against the clips qh_mkogv writes at build time: which
// frame an update shows, loops, the converted size and offset, chroma of the
// three pixel formats, the whole texture after every update (frames converted
// while decoding or after it, late and repeated frames), broken and foreign
// files, pausing; and the YCbCr converter on synthetic planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "PlainTheora.h"
#include "gfx/Video.h"
#include "tests/common/RendererFixture.h"
#include "tests/common/SimdLevels.h"

namespace {

using gfxtest::RendererWithTexturesTest;

std::string Clip(const std::string& name) { return std::string(QH_BINARY_DIR) + "/fixtures/video/" + name; }

// The conversion written out per pixel, with the constants' own formulas.
uint32_t Reference(int y, int u, int v) {
    const double kr = 0.299, kb = 0.114;
    const int vr = static_cast<int>(2 * (1 - kr) * (v - 128));
    const int vg = static_cast<int>(2 * kr * (1 - kr) * (v - 128) / (1 - kb - kr));
    const int ug = static_cast<int>(2 * kb * (1 - kb) * (u - 128) / (1 - kb - kr));
    const int ub = static_cast<int>(2 * (1 - kb) * (u - 128));
    auto clamp = [](int c) { return static_cast<uint32_t>(c < 0 ? 0 : c > 255 ? 255 : c); };
    return 0xFF000000u | clamp(y + vr) << 16 | clamp(y - ug - vg) << 8 | clamp(y + ub);
}

// Every picture pixel as the player must convert it: luma at (px + l, py + k),
// chroma with each plane's own shifts.
std::vector<uint32_t> ReferencePicture(const VideoPlane planes[3], int px, int py, int w, int h) {
    std::vector<uint32_t> out;
    const int hs = planes[1].hshift, vs = planes[1].vshift;
    for (int k = 0; k < h; ++k) {
        for (int l = 0; l < w; ++l) {
            const int y = planes[0].bytes[static_cast<size_t>((k + py) * planes[0].stride + px + l)];
            const size_t c = static_cast<size_t>(((k + py) >> vs) * planes[1].stride + (px >> hs) + (l >> hs));
            out.push_back(Reference(y, planes[1].bytes[c], planes[2].bytes[c]));
        }
    }
    return out;
}

class VideoTest : public RendererWithTexturesTest {
protected:
    // A texture filled with a value no frame produces, the player's target.
    int32_t ShowOn(gfxVideo& player, int w, int h) {
        const int32_t t = Keep(gfx_->CreateTexture(w, h, 0));
        int32_t pitch = 0;
        auto* bits = static_cast<uint32_t*>(gfx_->LockTexture(t, &pitch));
        EXPECT_NE(bits, nullptr);
        if (bits) std::fill(bits, bits + static_cast<size_t>(pitch / 4) * h, kUntouched);
        gfx_->UnlockTexture(t);
        player.SetTexture(t);
        return t;
    }
    std::vector<uint32_t> Read(int32_t t, int w, int h) {
        int32_t pitch = 0;
        auto* bits = static_cast<const uint32_t*>(gfx_->LockTexture(t, &pitch));
        std::vector<uint32_t> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(bits[static_cast<size_t>(y) * (pitch / 4) + x]);
        gfx_->UnlockTexture(t);
        return out;
    }
    uint32_t Pixel(int32_t t, int x, int y) {
        int32_t pitch = 0;
        auto* bits = static_cast<const uint32_t*>(gfx_->LockTexture(t, &pitch));
        const uint32_t p = bits[static_cast<size_t>(y) * (pitch / 4) + x];
        gfx_->UnlockTexture(t);
        return p;
    }
    // The index of the flat frame in the texture (grey: red = luma).
    int ShownIndex(int32_t t) { return plaintheora::FlatIndex(static_cast<int>((Pixel(t, 5, 5) >> 16) & 0xFF)); }

    static constexpr uint32_t kUntouched = 0x12345678u;
};

// The comments and the stream's description are debugger lines: nothing
// reaches the terminal's standard output.
TEST_F(VideoTest, OpeningTellsTheCommentsAndTheStreamOnTheDebugOutput) {
    std::vector<std::string> debug;
    platform::SetDebugSink([&debug](const char* text) { debug.emplace_back(text); });
    testing::internal::CaptureStdout();
    gfxVideo player;
    const bool opened = player.Open(Clip("small.ogv"), 128, 64, false);
    const std::string out = testing::internal::GetCapturedStdout();
    platform::SetDebugSink(nullptr);
    ASSERT_TRUE(opened);
    EXPECT_EQ(out, "");
    ASSERT_EQ(debug.size(), 4u);
    EXPECT_EQ(debug[0].rfind("Encoded by ", 0), 0u) << debug[0];
    EXPECT_EQ(debug[1], "theora comment header:\n");
    EXPECT_EQ(debug[2], "\tTITLE=qh_mkogv test video\n");
    EXPECT_EQ(debug[3],
              "Ogg logical stream 51484f47 is Theora 112x64 25.00 fps video\n"
              "Encoded frame content is 100x60 with 0x0 offset\n");
}

// ---- which frame an update shows ----

struct DueCase {
    std::vector<float> steps;
    int frame;  // the frame shown after the last step
};

TEST_F(VideoTest, AnUpdateShowsTheFirstFrameWhoseTimeIsNotBeforeThePlayingTime) {
    // Frame k of a 25 fps clip ends at (k + 1) / 25 s.
    const DueCase cases[] = {
        {{0.0f}, 0},         // the sprite's first update shows frame 0
        {{0.1f}, 2},         // 0.08 < 0.1 <= 0.12: frames 0 and 1 are decoded and skipped
        {{0.1f, 0.05f}, 3},  // 0.15 -> 0.16
        {{0.5f}, 12},
        {{1.0f, 1.0f}, 49},  // the last frame ends at exactly 2 s
    };
    for (const DueCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.steps));
        gfxVideo player;
        ASSERT_TRUE(player.Open(Clip("count25.ogv"), 64, 48, false));
        const int32_t t = ShowOn(player, 64, 64);
        for (float dt : c.steps) EXPECT_TRUE(player.Update(dt));
        EXPECT_EQ(ShownIndex(t), c.frame);
        EXPECT_DOUBLE_EQ(player.GetFrameTime(), (c.frame + 1) / 25.0);
    }
}

TEST_F(VideoTest, AnUpdateBeforeTheShownFrameEndsDecodesAndUploadsNothing) {
    gfxVideo player;
    ASSERT_TRUE(player.Open(Clip("count25.ogv"), 64, 48, false));
    const int32_t t = ShowOn(player, 64, 64);
    ASSERT_TRUE(player.Update(0.1f));
    const int64_t granule = player.GetGranulePosition();
    EXPECT_TRUE(player.Update(0.015f));  // 0.115 < 0.12
    EXPECT_EQ(player.GetGranulePosition(), granule);
    EXPECT_EQ(ShownIndex(t), 2);
    EXPECT_TRUE(player.Update(0.01f));  // 0.125: frame 3 is due
    EXPECT_EQ(ShownIndex(t), 3);
}

TEST_F(VideoTest, ANonLoopingVideoEndsAfterItsLastFrameAndKeepsIt) {
    gfxVideo player;
    ASSERT_TRUE(player.Open(Clip("count25.ogv"), 64, 48, false));
    const int32_t t = ShowOn(player, 64, 64);
    EXPECT_TRUE(player.Update(1.9f));
    EXPECT_FALSE(player.Update(0.2f));
    EXPECT_EQ(ShownIndex(t), 47);
    EXPECT_FALSE(player.Update(0.0f));
}

TEST_F(VideoTest, ALoopingVideoRestartsWithFrameTimesStillRising) {
    gfxVideo player;
    ASSERT_TRUE(player.Open(Clip("count25.ogv"), 64, 48, true));
    EXPECT_TRUE(player.IsLooping());
    const int32_t t = ShowOn(player, 64, 64);
    ASSERT_TRUE(player.Update(2.1f));
    EXPECT_EQ(ShownIndex(t), 2);  // 0.1 s into the second pass
    EXPECT_DOUBLE_EQ(player.GetFrameTime(), 53 / 25.0);
    // Many passes in one update, then on: a loop never ends.
    ASSERT_TRUE(player.Update(4.0f));
    EXPECT_EQ(ShownIndex(t), 2);
    EXPECT_DOUBLE_EQ(player.GetFrameTime(), 153 / 25.0);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(player.Update(0.1f));
    EXPECT_EQ(ShownIndex(t), 27);
}

// ---- size, offset and formats ----

TEST_F(VideoTest, ThePictureIsCutToTheMaximumSize) {
    const struct {
        const char* clip;
        int maxWidth, maxHeight;
        int width, height;
    } sizes[] = {
        {"offset.ogv", 512, 512, 512, 360},  // wider than the maximum: cut to it
        {"small.ogv", 128, 64, 100, 60},     // within it: its own size
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.clip);
        gfxVideo player;
        ASSERT_TRUE(player.Open(Clip(c.clip), c.maxWidth, c.maxHeight, false));
        EXPECT_EQ(player.GetWidth(), c.width);
        EXPECT_EQ(player.GetHeight(), c.height);
    }

    // The cut picture fills its 512 x 360 and writes nothing right of or below it.
    gfxVideo player;
    ASSERT_TRUE(player.Open(Clip("offset.ogv"), 512, 512, false));
    const int32_t t = ShowOn(player, 1024, 512);
    ASSERT_TRUE(player.Update(0.0f));
    const std::vector<uint32_t> shown = Read(t, 1024, 512);
    for (int y : {0, 359}) {
        EXPECT_NE(shown[static_cast<size_t>(y) * 1024 + 511], kUntouched) << y;
        EXPECT_EQ(shown[static_cast<size_t>(y) * 1024 + 512], kUntouched) << y;
    }
    for (int x : {0, 511}) EXPECT_EQ(shown[360u * 1024 + x], kUntouched) << x;
}

TEST_F(VideoTest, ThePictureOffsetMovesLumaAndChromaReads) {
    gfxVideo player;
    ASSERT_TRUE(player.Open(Clip("offset.ogv"), 640, 360, false));
    EXPECT_EQ(player.GetPictureX(), 2);
    EXPECT_EQ(player.GetPictureY(), 2);
    const int32_t t = ShowOn(player, 1024, 512);
    ASSERT_TRUE(player.Update(0.0f));
    const VideoPlane both[3] = {player.GetPlane(0), player.GetPlane(1), player.GetPlane(2)};
    // Pixel (0, 0): luma column 2 row 2, chroma column 1 row 1.
    const size_t c = static_cast<size_t>(1 * both[1].stride + 1);
    EXPECT_EQ(Pixel(t, 0, 0), Reference(both[0].bytes[static_cast<size_t>(2 * both[0].stride + 2)], both[1].bytes[c],
                                        both[2].bytes[c]));
    const std::vector<uint32_t> shown = Read(t, 640, 360);
    EXPECT_EQ(shown, ReferencePicture(both, 2, 2, 640, 360));
    // The content is not flat: the frame's corner reads differently.
    EXPECT_NE(shown, ReferencePicture(both, 0, 0, 640, 360));
}

TEST_F(VideoTest, PlaneCopiesHoldTheDecodedFrameAndChromaUsesThePlanesShifts) {
    struct Case {
        const char* clip;
        int chromaWidth, chromaHeight;
        int hshift, vshift;
    } cases[] = {
        {"count25.ogv", 32, 24, 1, 1},  // 4:2:0
        {"yuv422.ogv", 32, 48, 1, 0},
        {"yuv444.ogv", 64, 48, 0, 0},
    };
    for (const Case& f : cases) {
        SCOPED_TRACE(f.clip);
        gfxVideo player;
        ASSERT_TRUE(player.Open(Clip(f.clip), 64, 48, false));
        EXPECT_EQ(player.GetPlane(1).width, f.chromaWidth);
        EXPECT_EQ(player.GetPlane(1).height, f.chromaHeight);
        EXPECT_EQ(player.GetPlane(2).hshift, f.hshift);
        EXPECT_EQ(player.GetPlane(2).vshift, f.vshift);
        const int32_t t = ShowOn(player, 64, 64);
        const plaintheora::Clip plain = plaintheora::DecodeFile(Clip(f.clip));
        ASSERT_GE(plain.frames.size(), 3u);
        const float steps[3] = {0.0f, 0.06f, 0.04f};  // frames 0, 1, 2 (ending at 0.04, 0.08, 0.12 s)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            ASSERT_TRUE(player.Update(steps[k]));
            // The copies hold every row of every plane.
            for (int p = 0; p < 3; ++p) EXPECT_EQ(player.GetPlane(p).bytes, plain.frames[k].planes[p].bytes) << p;
            const VideoPlane planes[3] = {player.GetPlane(0), player.GetPlane(1), player.GetPlane(2)};
            EXPECT_EQ(Read(t, 64, 48), ReferencePicture(planes, 0, 0, 64, 48));
        }
    }
}

// ---- the texture after every update ----

// The clip's packets again, with an empty packet (a frame that repeats the one
// before it) ahead of each data packet whose index is in `before`; the indices
// of the empty ones among the result's data packets go to `repeats`. Pages
// carry no granule positions: nothing here reads them (decoders count frames).
std::string WithRepeats(const std::string& bytes, const std::set<int>& before, std::set<int>* repeats) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    ogg_stream_state in, out;
    bool started = false;
    std::string result;
    auto pages = [&](bool flush) {
        ogg_page page;
        while ((flush ? ogg_stream_flush(&out, &page) : ogg_stream_pageout(&out, &page)) != 0) {
            result.append(reinterpret_cast<char*>(page.header), static_cast<size_t>(page.header_len));
            result.append(reinterpret_cast<char*>(page.body), static_cast<size_t>(page.body_len));
        }
    };
    int headers = 0, data = 0, written = 0;
    unsigned char none = 0;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        if (!started) {
            ogg_stream_init(&in, ogg_page_serialno(&page));
            ogg_stream_init(&out, ogg_page_serialno(&page));
            started = true;
        }
        ogg_stream_pagein(&in, &page);
        while (ogg_stream_packetout(&in, &packet) > 0) {
            if (headers < 3) {
                packet.granulepos = 0;
                ogg_stream_packetin(&out, &packet);
                if (++headers != 2) pages(true);  // the first header alone, the others after it
                continue;
            }
            if (before.count(data++)) {
                ogg_packet empty{};
                empty.packet = &none;
                empty.granulepos = -1;
                ogg_stream_packetin(&out, &empty);
                repeats->insert(written++);
            }
            packet.granulepos = -1;
            ogg_stream_packetin(&out, &packet);
            ++written;
            pages(false);
        }
    }
    if (started) {
        pages(true);
        ogg_stream_clear(&in);
        ogg_stream_clear(&out);
    }
    ogg_sync_clear(&sync);
    return result;
}

TEST_F(VideoTest, AfterEveryUpdateTheTextureHoldsTheShownFramesPictureAndNothingElse) {
    testutil::TempDir dir;
    // count25.ogv with repeated frames: before its first picture, after frame
    // 2 and twice after frame 5.
    std::set<int> repeats;
    const std::string repeated =
        dir.Write("repeats.ogv", WithRepeats(plaintheora::ReadBytes(Clip("count25.ogv")), {0, 3, 6}, &repeats));
    ASSERT_EQ(repeats, (std::set<int>{0, 4, 8}));
    const struct Case {
        const char* name;
        std::string clip;
        int maxWidth, maxHeight;
        int textureWidth, textureHeight;
        bool loop;
        std::vector<float> steps;  // none on a frame's end: an update there may or may not show
        int shown;                 // the updates that show a frame
    } cases[] = {
        // Late frames decoded and skipped by big steps; the last one ends the
        // clip with every remaining frame late, so nothing more is shown.
        {"4:2:0 odd offset", Clip("odd420.ogv"), 128, 256, 128, 256, false, {0.0f, 0.05f, 0.1f, 0.02f, 0.1f, 9.0f}, 5},
        {"4:2:2 odd offset", Clip("odd422.ogv"), 128, 128, 128, 128, false, {0.0f, 0.05f, 0.04f, 1.0f}, 3},
        {"4:4:4 odd offset", Clip("odd444.ogv"), 128, 128, 128, 128, false, {0.0f, 0.09f, 0.04f}, 3},
        {"texture smaller than the picture", Clip("odd420.ogv"), 128, 256, 64, 64, false, {0.0f, 0.1f, 0.2f}, 3},
        {"picture cut to the maximum", Clip("odd420.ogv"), 50, 70, 128, 256, false, {0.0f, 0.1f, 0.04f}, 3},
        // Restarts: one inside an update, several in one update.
        {"loop", Clip("odd422.ogv"), 128, 128, 128, 128, true, {0.0f, 0.1f, 0.1f, 1.01f, 0.05f}, 5},
        {"even offset, 640 wide", Clip("offset.ogv"), 640, 360, 1024, 512, true, {0.0f, 0.05f, 0.2f}, 3},
        {"repeated frames", repeated, 64, 48, 64, 64, false,
         {0.02f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 5.0f}, 11},
        {"odd size, unshown frames", Clip("small.ogv"), 128, 64, 128, 64, false, {0.05f, 5.0f}, 1},
    };
    for (const Case& c : cases) {
        for (platform::simd::Level level : testutil::SimdLevels()) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << platform::simd::Name(level));
            testutil::ForcedSimdLevel forced(level);
            // Granules of the repeated frames, from the plain decoder.
            std::set<int64_t> repeatGranules;
            if (c.clip == repeated) {
                const plaintheora::Clip plain = plaintheora::DecodeFile(repeated);
                for (int index : repeats) {
                    ASSERT_LT(static_cast<size_t>(index), plain.frames.size());
                    repeatGranules.insert(plain.frames[static_cast<size_t>(index)].granule);
                }
            }
            gfxVideo player;
            ASSERT_TRUE(player.Open(c.clip, c.maxWidth, c.maxHeight, c.loop));
            const int32_t t = ShowOn(player, c.textureWidth, c.textureHeight);
            const int w = std::min(player.GetWidth(), c.textureWidth);
            const int h = std::min(player.GetHeight(), c.textureHeight);
            std::vector<uint32_t> expected(static_cast<size_t>(c.textureWidth) * c.textureHeight, kUntouched);
            int shown = 0, decodedPictures = 0;
            for (size_t i = 0; i < c.steps.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "update " << i);
                const int64_t granule = player.GetGranulePosition();
                const bool going = player.Update(c.steps[i]);
                // An update that goes on and has decoded shows its last frame:
                // the decoder's planes, converted per pixel.
                if (going && player.GetGranulePosition() != granule) {
                    ++shown;
                    if (!repeatGranules.count(player.GetGranulePosition())) ++decodedPictures;
                    const VideoPlane planes[3] = {player.GetPlane(0), player.GetPlane(1), player.GetPlane(2)};
                    const std::vector<uint32_t> picture =
                        ReferencePicture(planes, player.GetPictureX(), player.GetPictureY(), w, h);
                    for (int k = 0; k < h; ++k)
                        std::copy_n(picture.begin() + static_cast<ptrdiff_t>(k) * w, w,
                                    expected.begin() + static_cast<ptrdiff_t>(k) * c.textureWidth);
                }
                ASSERT_EQ(Read(t, c.textureWidth, c.textureHeight), expected);
            }
            EXPECT_EQ(shown, c.shown);
            // Frames with pictures of their own are converted while decoded;
            // repeated frames after decoding.
            EXPECT_EQ(player.GetFramesConvertedInStripes(), decodedPictures);
            if (c.clip == repeated) {
                EXPECT_LT(decodedPictures, shown);
            }
        }
    }
}

TEST_F(VideoTest, WithoutATextureNothingIsConvertedAndThePlanesAreStillCopied) {
    const plaintheora::Clip plain = plaintheora::DecodeFile(Clip("odd420.ogv"));
    ASSERT_GE(plain.frames.size(), 3u);
    gfxVideo player;
    ASSERT_TRUE(player.Open(Clip("odd420.ogv"), 128, 256, false));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(player.Update(k == 0 ? 0.02f : 0.04f));  // the middle of frame k
        for (int p = 0; p < 3; ++p) EXPECT_EQ(player.GetPlane(p).bytes, plain.frames[k].planes[p].bytes) << p;
    }
    EXPECT_EQ(player.GetFramesConvertedInStripes(), 0);
}

// ---- broken and foreign files ----

TEST_F(VideoTest, ALoopingVideoWithoutFramesEndsInOneUpdateAndSaysSoOnce) {
    gfxVideo player;
    ASSERT_TRUE(player.Open(Clip("headers_only.ogv"), 64, 48, true));
    const int32_t t = ShowOn(player, 64, 64);
    ClearLog();
    EXPECT_FALSE(player.Update(0.0f));
    EXPECT_FALSE(player.Update(0.5f));
    EXPECT_EQ(LogText(), "video has no frames:" + Clip("headers_only.ogv") + "\n");
    EXPECT_EQ(Pixel(t, 0, 0), kUntouched);

    gfxVideo once;
    ASSERT_TRUE(once.Open(Clip("headers_only.ogv"), 64, 48, false));
    ClearLog();
    EXPECT_FALSE(once.Update(0.0f));  // simply ended
    EXPECT_EQ(LogText(), "");
}

TEST_F(VideoTest, FilesThatCannotBePlayedOpenAsMissingFiles) {
    testutil::TempDir dir;
    struct Case {
        std::string path;
        std::string log;
    } cases[] = {
        {Clip("non_theora.ogv"), ""},
        {dir.Write("text.ogv", "not an Ogg file at all\n"), ""},
        {dir.Write("empty.ogv", ""), ""},
        {dir / "missing.ogv", ""},
        {Clip("cut_in_headers.ogv"), "End of file while searching for codec headers.\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ClearLog();
        gfxVideo player;
        EXPECT_FALSE(player.Open(c.path, 64, 48, true));
        EXPECT_FALSE(player.IsOpen());
        EXPECT_EQ(LogText(), c.log);
        const int32_t t = ShowOn(player, 64, 64);
        // Never an end, never a picture.
        EXPECT_TRUE(player.Update(0.0f));
        EXPECT_TRUE(player.Update(10.0f));
        EXPECT_EQ(Pixel(t, 0, 0), kUntouched);
    }
}

TEST_F(VideoTest, ACorruptHeaderIsLogged) {
    // The comment header's "theora" signature altered, page checksum renewed.
    const std::string bytes = plaintheora::ReadBytes(Clip("count25.ogv"));
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* in = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(in, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    std::string out;
    ogg_page page;
    int n = 0;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        if (n++ == 1) {
            ASSERT_EQ(page.body[0], 0x81);
            page.body[1] = 'x';
            ogg_page_checksum_set(&page);
        }
        out.append(reinterpret_cast<char*>(page.header), static_cast<size_t>(page.header_len));
        out.append(reinterpret_cast<char*>(page.body), static_cast<size_t>(page.body_len));
    }
    ogg_sync_clear(&sync);
    testutil::TempDir dir;
    const std::string path = dir.Write("corrupt.ogv", out);
    ClearLog();
    gfxVideo player;
    EXPECT_FALSE(player.Open(path, 64, 48, false));
    EXPECT_EQ(LogText(), "Error parsing Theora stream headers; corrupt stream?\n\n");
    EXPECT_TRUE(player.Update(1.0f));
}

// ---- pausing ----

TEST_F(VideoTest, APausedPlayerStandsStillUnlessItIsNotPausable) {
    gfxVideo player;
    ASSERT_TRUE(player.Open(Clip("count25.ogv"), 64, 48, false));
    const int32_t t = ShowOn(player, 64, 64);
    player.Pause();
    EXPECT_TRUE(player.Update(0.5f));
    EXPECT_EQ(player.GetPlayingTime(), 0.0f);
    EXPECT_EQ(Pixel(t, 5, 5), kUntouched);
    player.Resume();
    EXPECT_TRUE(player.Update(0.1f));
    EXPECT_EQ(ShownIndex(t), 2);
    player.Pause();
    player.SetPausable(false);
    EXPECT_TRUE(player.Update(0.1f));
    EXPECT_EQ(ShownIndex(t), 5);  // 0.2f is a hair above 0.2 s
}

TEST_F(VideoTest, APlayerMadeWhileTheRendererIsPausedStartsPaused) {
    gfx_->Pause();
    gfxVideo paused;
    EXPECT_TRUE(paused.IsPaused());
    gfx_->Resume();
    gfxVideo playing;
    EXPECT_FALSE(playing.IsPaused());
}

// ---- the converter ----

// Planes of a w x h frame whose every sample differs from its neighbours.
void SyntheticPlanes(VideoPlane planes[3], int w, int h, int hshift, int vshift) {
    for (int p = 0; p < 3; ++p) {
        VideoPlane& plane = planes[p];
        plane.hshift = p ? hshift : 0;
        plane.vshift = p ? vshift : 0;
        plane.width = w >> plane.hshift;
        plane.height = h >> plane.vshift;
        plane.stride = plane.width + 3;  // rows with padding
        plane.bytes.assign(static_cast<size_t>(plane.stride) * plane.height, 0);
        for (int y = 0; y < plane.height; ++y)
            for (int x = 0; x < plane.width; ++x)
                plane.bytes[static_cast<size_t>(y * plane.stride + x)] =
                    static_cast<uint8_t>((x * 37 + y * 101 + p * 71) & 0xFF);
    }
}

TEST_F(VideoTest, ConverterKnownValuesPinTheTruncatedTables) {
    VideoPlane planes[3];
    SyntheticPlanes(planes, 2, 2, 0, 0);
    struct Case {
        uint8_t y, u, v;
        uint32_t argb;
    } cases[] = {
        {128, 128, 128, 0xFF808080u},
        {100, 128, 255, 0xFFFF0A64u},  // Vr 178 -> clamped, Vg trunc(90.69) = 90
        {100, 0, 128, 0xFF649000u},    // Ub trunc(-226.8) = -226, Ug trunc(-44.05) = -44
        {16, 255, 0, 0xFF0040F1u},     // Vr -179, Ug 43 and Vg -91, Ub 225
    };
    for (const Case& c : cases) {
        planes[0].bytes[0] = c.y;
        planes[1].bytes[0] = c.u;
        planes[2].bytes[0] = c.v;
        uint32_t out = 0;
        VideoYCbCrToArgb(planes, 0, 0, 1, 1, &out, 4);
        EXPECT_EQ(out, c.argb) << int(c.y) << " " << int(c.u) << " " << int(c.v);
    }
}

TEST_F(VideoTest, ConverterIsExactForEveryChromaPairAndLumaExtremes) {
    // 4:4:4 planes holding every (Cb, Cr) pair once, under three lumas: dark,
    // bright and varied, so every clamp and every table entry is crossed.
    VideoPlane planes[3];
    SyntheticPlanes(planes, 256, 256, 0, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            planes[1].bytes[static_cast<size_t>(y * planes[1].stride + x)] = static_cast<uint8_t>(x);
            planes[2].bytes[static_cast<size_t>(y * planes[2].stride + x)] = static_cast<uint8_t>(y);
        }
    for (int luma : {0, 255, -1}) {
        SCOPED_TRACE(luma);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                planes[0].bytes[static_cast<size_t>(y * planes[0].stride + x)] =
                    static_cast<uint8_t>(luma >= 0 ? luma : (x * 7 + y * 13) & 0xFF);
        std::vector<uint32_t> out(256u * 256u);
        VideoYCbCrToArgb(planes, 0, 0, 256, 256, out.data(), 256 * 4);
        EXPECT_EQ(out, ReferencePicture(planes, 0, 0, 256, 256));
    }
}

const struct ConvertCase {
    const char* name;
    int hshift, vshift;
    int px, py;
} kConvertCases[] = {
    {"4:2:0", 1, 1, 0, 0}, {"4:2:0 offset", 1, 1, 2, 2}, {"4:2:0 odd offset", 1, 1, 3, 5},
    {"4:2:2", 1, 0, 0, 0}, {"4:2:2 offset", 1, 0, 2, 2}, {"4:4:4", 0, 0, 0, 0},
    {"4:4:4 offset", 0, 0, 2, 3},
};

TEST_F(VideoTest, ConverterAddressesChromaWithEachPlanesShifts) {
    constexpr uint32_t kFill = 0xDEADBEEFu;
    const int fw = 48, fh = 32, w = 40, h = 26;
    for (const ConvertCase& c : kConvertCases) {
        SCOPED_TRACE(c.name);
        VideoPlane planes[3];
        SyntheticPlanes(planes, fw, fh, c.hshift, c.vshift);
        const int pitchWords = 45;
        std::vector<uint32_t> out(static_cast<size_t>(pitchWords) * h, kFill);
        // A pitch that is not a multiple of 4 is rounded down.
        VideoYCbCrToArgb(planes, c.px, c.py, w, h, out.data(), pitchWords * 4 + 3);
        const std::vector<uint32_t> expected = ReferencePicture(planes, c.px, c.py, w, h);
        for (int k = 0; k < h; ++k) {
            for (int l = 0; l < pitchWords; ++l) {
                const uint32_t got = out[static_cast<size_t>(k * pitchWords + l)];
                if (l < w)
                    ASSERT_EQ(got, expected[static_cast<size_t>(k * w + l)]) << "row " << k << " column " << l;
                else
                    ASSERT_EQ(got, kFill) << "row " << k << " column " << l;
            }
        }
        // The first pixel: luma (px, py), chroma (py >> vshift, px >> hshift).
        const size_t chroma = static_cast<size_t>((c.py >> c.vshift) * planes[1].stride + (c.px >> c.hshift));
        EXPECT_EQ(out[0], Reference(planes[0].bytes[static_cast<size_t>(c.py * planes[0].stride + c.px)],
                                    planes[1].bytes[chroma], planes[2].bytes[chroma]));
    }
}

TEST_F(VideoTest, ConverterReadsPlanesWhereverTheirRowsLieBottomUpIncluded) {
    // The decoder keeps its rows bottom-up: a view of the same rows stored in
    // reverse, with a negative stride, converts to the same words.
    const int fw = 48, fh = 32, w = 40, h = 26;
    for (const ConvertCase& c : kConvertCases) {
        SCOPED_TRACE(c.name);
        VideoPlane planes[3];
        SyntheticPlanes(planes, fw, fh, c.hshift, c.vshift);
        std::vector<uint8_t> reversed[3];
        VideoPlaneView views[3];
        for (int p = 0; p < 3; ++p) {
            const VideoPlane& plane = planes[p];
            for (int row = plane.height - 1; row >= 0; --row) {
                const auto first = plane.bytes.begin() + static_cast<ptrdiff_t>(row) * plane.stride;
                reversed[p].insert(reversed[p].end(), first, first + plane.stride);
            }
            views[p] = VideoPlaneView{reversed[p].data() + static_cast<ptrdiff_t>(plane.height - 1) * plane.stride,
                                      -static_cast<ptrdiff_t>(plane.stride),
                                      plane.width,
                                      plane.height,
                                      plane.hshift,
                                      plane.vshift};
        }
        std::vector<uint32_t> out(static_cast<size_t>(w) * h);
        VideoYCbCrToArgb(views, c.px, c.py, w, h, out.data(), w * 4);
        EXPECT_EQ(out, ReferencePicture(planes, c.px, c.py, w, h));
    }
}

TEST_F(VideoTest, ConverterMatchesHalvedChromaAddressingExactlyForFourTwoZero) {
    // Addressing chroma by halves ((k + py) >> 1, px / 2 + l / 2) whatever the
    // format: identical for 4:2:0, wrong colours for the other two.
    const int fw = 48, fh = 32, w = 40, h = 26;
    for (const ConvertCase& c : kConvertCases) {
        SCOPED_TRACE(c.name);
        VideoPlane planes[3];
        SyntheticPlanes(planes, fw, fh, c.hshift, c.vshift);
        std::vector<uint32_t> out(static_cast<size_t>(w) * h);
        VideoYCbCrToArgb(planes, c.px, c.py, w, h, out.data(), w * 4);
        std::vector<uint32_t> halves;
        for (int k = 0; k < h; ++k) {
            for (int l = 0; l < w; ++l) {
                const size_t i = static_cast<size_t>(((k + c.py) >> 1) * planes[1].stride + c.px / 2 + l / 2);
                halves.push_back(
                    Reference(planes[0].bytes[static_cast<size_t>((k + c.py) * planes[0].stride + c.px + l)],
                              planes[1].bytes[i], planes[2].bytes[i]));
            }
        }
        if (c.hshift && c.vshift)
            EXPECT_EQ(out, halves);
        else
            EXPECT_NE(out, halves);
    }
}

}  // namespace
