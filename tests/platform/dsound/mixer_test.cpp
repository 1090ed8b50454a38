/*
 * Checks the samples the mixer produces: volume scaling, 8-bit conversion, rate conversion with
 * interpolation, clamping, looping and the end of a one-shot. Each test fills a buffer with a
 * simple pattern, starts it and compares the interleaved 16-bit stereo returned by Pump with
 * values worked out by hand. Playing buffers are summed, so a test that reuses the device must
 * stop a buffer, or let it end, before listening to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "SoundFixture.h"

namespace {

using namespace soundtest;
using platform::S_OK;

class MixerTest : public SoundTest {};

// Every frame of the interleaved stereo result equals (left, right).
::testing::AssertionResult AllFrames(const std::vector<int16_t>& mix, int left, int right) {
    // Two samples per frame. An empty mix passes, so callers rely on Pump having checked the frame
    // count.
    for (size_t i = 0; i + 1 < mix.size(); i += 2) {
        if (mix[i] != left || mix[i + 1] != right)
            return ::testing::AssertionFailure() << "frame " << i / 2 << " is (" << mix[i] << ", " << mix[i + 1]
                                                 << "), expected (" << left << ", " << right << ")";
    }
    return ::testing::AssertionSuccess();
}

// The factor is 10^(volume / 2000), and the product is rounded. At -416 it is about 0.6194, and
// 16384 times that is 10148.9, expected as 10149. At -10000 the result is 0.16, which becomes 0.
TEST_F(MixerTest, VolumeScalesByTenToTheVolumeOver2000) {
    const struct {
        int32_t volume;
        int expected;
    } cases[] = {{0, 16384}, {-1003, 5163}, {-416, 10149}, {-10000, 0}};
    Buffer* b = Make16(std::vector<int16_t>(480, 16384), 1, 48000);
    ASSERT_NE(b, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        ASSERT_EQ(b->SetVolume(c.volume), S_OK);
        ASSERT_EQ(b->SetCurrentPosition(0), S_OK);
        ASSERT_EQ(b->Play(0, 0, 0), S_OK);
        // Mono goes to both sides.
        EXPECT_TRUE(AllFrames(Pump(480), c.expected, c.expected));
        // A silent buffer still moves and ends.
        EXPECT_EQ(Status(b), 0u);
    }
}

// A sample becomes (byte - 128) x 256: 0xC0 is 64 x 256 = 16384, 0x00 is -32768 and 0xFF is 127 x
// 256 = 32512.
TEST_F(MixerTest, EightBitSamplesAreCentredAndScaled) {
    Buffer* b = Make(Pcm(1, 8, 48000), 64);
    ASSERT_NE(b, nullptr);
    Write(b, std::vector<uint8_t>(64, 0xC0));
    ASSERT_EQ(b->Play(0, 0, 0), S_OK);
    EXPECT_TRUE(AllFrames(Pump(64), 16384, 16384));

    Buffer* stereo = Make(Pcm(2, 8, 48000), 2);
    ASSERT_NE(stereo, nullptr);
    Write(stereo, {0x00, 0xFF});
    ASSERT_EQ(stereo->Play(0, 0, DSBPLAY_LOOPING), S_OK);
    ASSERT_EQ(b->Stop(), S_OK);
    EXPECT_TRUE(AllFrames(Pump(8), -32768, 32512));
}

TEST_F(MixerTest, StereoKeepsItsSides) {
    Buffer* b = Make16({1000, -2000, 3000, -4000}, 2, 48000);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Play(0, 0, 0), S_OK);
    // The buffer holds two frames; the third output frame is silence.
    EXPECT_EQ(Pump(3), (std::vector<int16_t>{1000, -2000, 3000, -4000, 0, 0}));
}

TEST_F(MixerTest, HalfRateRampGivesMidpoints) {
    // 24 kHz to 48 kHz: every other output frame falls halfway between two samples.
    std::vector<int16_t> ramp;
    for (int i = 0; i < 100; ++i) ramp.push_back(static_cast<int16_t>(i * 100));
    Buffer* b = Make16(ramp, 1, 24000);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Play(0, 0, 0), S_OK);
    // Each output frame advances half a source sample: frame 3 falls between 100 and 200 and gives
    // 150. 198 frames end at position 98.5, so no value needs a sample beyond the last.
    const std::vector<int16_t> mix = Pump(198);
    for (int k = 0; k < 198; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(mix[2 * k], k * 50);
        ASSERT_EQ(mix[2 * k + 1], k * 50);
    }
    // The same through a set frequency on a 48 kHz buffer.
    Buffer* set = Make16(ramp, 1, 48000);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->SetFrequency(24000), S_OK);
    // The first buffer has one sample left and would otherwise be added to the start of this mix.
    ASSERT_EQ(b->Stop(), S_OK);
    ASSERT_EQ(set->Play(0, 0, 0), S_OK);
    EXPECT_EQ(Pump(198), mix);
}

TEST_F(MixerTest, SumsClampToSixteenBits) {
    Buffer* a = Make16(std::vector<int16_t>(16, 30000), 1, 48000);
    Buffer* b = Make16(std::vector<int16_t>(16, 30000), 1, 48000);
    // 32 stereo samples are 16 frames, the same length as the mono buffers.
    Buffer* c = Make16(std::vector<int16_t>(32, -30000), 2, 48000);
    Buffer* d = Make16(std::vector<int16_t>(32, -30000), 2, 48000);
    ASSERT_TRUE(a && b && c && d);
    ASSERT_EQ(a->Play(0, 0, 0), S_OK);
    ASSERT_EQ(b->Play(0, 0, 0), S_OK);
    // 60000 is held at 32767 rather than wrapping. Both buffers end with these 16 frames, so they
    // cannot offset the negative pair that follows.
    EXPECT_TRUE(AllFrames(Pump(16), 32767, 32767));
    ASSERT_EQ(c->Play(0, 0, 0), S_OK);
    ASSERT_EQ(d->Play(0, 0, 0), S_OK);
    EXPECT_TRUE(AllFrames(Pump(16), -32768, -32768));
}

TEST_F(MixerTest, CursorMovesByTheFramesConsumed) {
    const uint32_t rates[] = {48000, 44100, 22050};
    for (uint32_t rate : rates) {
        SCOPED_TRACE(rate);
        // One second of 16-bit stereo.
        Buffer* b = Make(Pcm(2, 16, rate), rate * 4);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->Play(0, 0, 0), S_OK);
        // n output frames consume floor(n x rate / 48000) frames, however they are pumped.
        uint32_t pumped = 0;
        for (uint32_t n : {1u, 479u, 480u, 1023u, 1025u, 7000u, 30000u}) {
            Pump(n);
            pumped += n;
            // The fraction of a frame carries over between pumps. At 44100 Hz, 1 + 479 output
            // frames consume 441 source frames, byte 1764. The total of 40008 output frames stays
            // short of the one-second end, so the cursor never returns to 0.
            ASSERT_EQ(Cursor(b), static_cast<uint64_t>(pumped) * rate / 48000 * 4) << "after " << pumped;
        }
        ASSERT_EQ(b->Stop(), S_OK);
    }
}

TEST_F(MixerTest, OneShotEndsWithSilence) {
    Buffer* b = Make16(std::vector<int16_t>(100, 1234), 1, 48000);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Play(0, 0, 0), S_OK);
    const std::vector<int16_t> mix = Pump(150);
    // 100 frames are 200 interleaved samples, so the split falls exactly where the buffer ends.
    EXPECT_TRUE(AllFrames(std::vector<int16_t>(mix.begin(), mix.begin() + 200), 1234, 1234));
    EXPECT_TRUE(AllFrames(std::vector<int16_t>(mix.begin() + 200, mix.end()), 0, 0));
    EXPECT_EQ(Status(b), 0u);
    EXPECT_EQ(Cursor(b), 0u);
}

TEST_F(MixerTest, LoopWrapsToItsStart) {
    std::vector<int16_t> ramp;
    // The values are all different, so a loop that is off by even one sample fails.
    for (int i = 0; i < 100; ++i) ramp.push_back(static_cast<int16_t>(i * 7 - 300));
    Buffer* b = Make16(ramp, 1, 48000);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), S_OK);
    const std::vector<int16_t> mix = Pump(250);
    for (int k = 0; k < 250; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(mix[2 * k], ramp[k % 100]);
    }
    // 250 frames are two laps and 50 frames, which is byte 100.
    EXPECT_EQ(Cursor(b), 100u);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

    // A looping half-rate buffer interpolates from its last sample to its first.
    Buffer* two = Make16({0, 1000}, 1, 24000);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(b->Stop(), S_OK);
    ASSERT_EQ(two->Play(0, 0, DSBPLAY_LOOPING), S_OK);
    const std::vector<int16_t> wrap = Pump(6);
    // Source positions run 0, 0.5, 1, 1.5 and so on. 1.5 lies between the last sample, 1000, and
    // the first, 0, and gives 500.
    EXPECT_EQ(wrap, (std::vector<int16_t>{0, 0, 500, 500, 1000, 1000, 500, 500, 0, 0, 500, 500}));
}

TEST_F(MixerTest, NothingMixesBeforeStartOrWithoutPlayingBuffers) {
    // The device's output is already running, so Pump delivers all 2000 frames, silent.
    EXPECT_TRUE(AllFrames(Pump(2000), 0, 0));
    // No device has started this output, so it must report 0 frames and add nothing to the
    // capture.
    NullOutput idle(NullOutput::Manual);
    std::vector<int16_t> capture;
    EXPECT_EQ(idle.Pump(100, &capture), 0u);  // never started
    EXPECT_TRUE(capture.empty());
}

}  // namespace
