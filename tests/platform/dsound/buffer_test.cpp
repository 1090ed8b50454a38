/*
 * Checks a sound buffer's own contract: which formats and sizes are accepted, how status and
 * cursors move, which controls the creation flags allow, and how locked bytes get back into the
 * buffer. Time passes only through Pump, so each cursor can be computed from the frames mixed so
 * far. Cursors and sizes are in bytes while Pump counts output frames, and most expected values
 * convert between the two. Refused calls are generally followed by a check that the earlier state
 * survived.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "SoundFixture.h"

namespace {

using namespace soundtest;
using platform::S_OK;

// One creation attempt. The name labels failures, and the remaining fields are inputs up to the
// expected result.
struct CreationCase {
    const char* name;
    uint16_t tag, channels, bits;
    uint32_t rate;
    int alignDelta;  // added to channels x bits / 8
    uint32_t bytes;
    platform::Result expected;
};

class BufferTest : public SoundTest {};

// The accepted rows sit on the limits, 100 and 200000 Hz and a single frame, and the refused ones
// just beyond, at 99 and 200001 Hz. A size of 4097 is fine although frames are 4 bytes, whereas 3
// bytes hold no frame at all.
TEST_F(BufferTest, CreationAcceptsOnlyPlayablePcm) {
    const CreationCase cases[] = {
        {"16-bit mono 48 kHz", 1, 1, 16, 48000, 0, 96000, S_OK},
        {"8-bit stereo, lowest rate", 1, 2, 8, 100, 0, 2, S_OK},
        {"16-bit stereo, highest rate, one frame", 1, 2, 16, 200000, 0, 4, S_OK},
        {"a size that is not whole frames", 1, 2, 16, 44100, 0, 4097, S_OK},
        {"format tag 3", 3, 1, 16, 48000, 0, 96000, DSERR_BADFORMAT},
        {"3 channels", 1, 3, 16, 48000, 0, 96000, DSERR_BADFORMAT},
        {"no channel", 1, 0, 16, 48000, 0, 96000, DSERR_BADFORMAT},
        {"12 bits", 1, 1, 12, 48000, 0, 96000, DSERR_BADFORMAT},
        {"24 bits", 1, 2, 24, 48000, 0, 96000, DSERR_BADFORMAT},
        {"50 Hz", 1, 1, 16, 50, 0, 96000, DSERR_BADFORMAT},
        {"99 Hz", 1, 1, 16, 99, 0, 96000, DSERR_BADFORMAT},
        {"200001 Hz", 1, 1, 16, 200001, 0, 96000, DSERR_BADFORMAT},
        {"block align one too many", 1, 2, 16, 48000, 1, 96000, DSERR_BADFORMAT},
        {"block align one too few", 1, 2, 16, 48000, -1, 96000, DSERR_BADFORMAT},
        {"size 0", 1, 1, 16, 48000, 0, 0, DSERR_INVALIDPARAM},
        {"less than a frame", 1, 2, 16, 48000, 0, 3, DSERR_INVALIDPARAM},
        {"above the largest size", 1, 1, 16, 48000, 0, DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
    };
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Pcm fills in consistent values first; the tag and the alignment are then changed so that
        // just those can disagree with the rest.
        WaveFormat f = Pcm(c.channels, c.bits, c.rate);
        f.formatTag = c.tag;
        // 16-bit stereo has an alignment of 4, so the deltas 1 and -1 present 5 and 3.
        f.blockAlign = static_cast<uint16_t>(f.blockAlign + c.alignDelta);
        BufferDesc desc;
        desc.flags = kWhole;
        desc.bufferBytes = c.bytes;
        desc.format = &f;
        // A non-null marker that is never dereferenced: a refused creation has to overwrite it
        // with null.
        Buffer* b = reinterpret_cast<Buffer*>(1);
        EXPECT_EQ(device_->CreateSoundBuffer(&desc, &b, nullptr), c.expected);
        if (c.expected != S_OK) {
            EXPECT_EQ(b, nullptr);
            continue;
        }
        ASSERT_NE(b, nullptr);
        // Created without Make, so it must be handed to the fixture here to be released.
        buffers_.push_back(b);
        EXPECT_EQ(b->Bytes(), c.bytes);
        // New buffers hold silence: 8-bit samples centre on 128.
        const std::vector<uint8_t> bytes = Read(b);
        ASSERT_EQ(bytes.size(), c.bytes);
        const uint8_t silence = c.bits == 8 ? 0x80 : 0;
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), silence), static_cast<long>(c.bytes));
        EXPECT_EQ(Status(b), 0u);
        EXPECT_EQ(Cursor(b), 0u);
    }
}

TEST_F(BufferTest, CreationRefusesMissingFormatAndAggregation) {
    const WaveFormat f = Pcm(1, 16, 48000);
    BufferDesc desc;
    desc.bufferBytes = 100;
    Buffer* b = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, &b, nullptr), DSERR_INVALIDPARAM);  // no format
    desc.format = &f;
    // The third argument asks for aggregation when it is not null; the device merely serves as a
    // handy non-null pointer.
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, &b, device_), DSERR_NOAGGREGATION);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, nullptr, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(BufferTest, StatusThroughPlayStopEndAndLoop) {
    // 480 frames (10 ms) of 16-bit mono at the output's rate: one frame per frame.
    Buffer* b = Make(Pcm(1, 16, 48000), 960);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Play(0, 0, 0), S_OK);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
    Pump(100);
    // 100 frames of 2 bytes. The cursor counts bytes.
    EXPECT_EQ(Cursor(b), 200u);

    // Stop keeps the position; Play goes on from there.
    EXPECT_EQ(b->Stop(), S_OK);
    EXPECT_EQ(Status(b), 0u);
    Pump(50);
    // Mixing 50 more frames while stopped must not move the cursor.
    EXPECT_EQ(Cursor(b), 200u);
    EXPECT_EQ(b->Play(0, 0, 0), S_OK);
    // 100 + 379 = 479 of the 480 frames are used, so the buffer is still playing with its cursor
    // on the last one, at byte 958.
    Pump(379);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
    EXPECT_EQ(Cursor(b), 958u);

    // The last frame: a one-shot stops at its end, its cursor back at 0.
    Pump(1);
    EXPECT_EQ(Status(b), 0u);
    EXPECT_EQ(Cursor(b), 0u);

    // Looping wraps and keeps playing; a buffer is never lost.
    EXPECT_EQ(b->SetCurrentPosition(900), S_OK);
    EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), S_OK);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    Pump(500);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // 950 frames less one lap of 480 is frame 470, byte 940.
    EXPECT_EQ(Cursor(b), (450u + 500u) % 480u * 2u);
    EXPECT_EQ(b->Restore(), S_OK);

    // Play without the flag on a looping buffer makes it a one-shot from there.
    EXPECT_EQ(b->Play(0, 0, 0), S_OK);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
    // Only 10 frames remain from frame 470, so 480 are more than enough to reach the end and stop.
    Pump(480);
    EXPECT_EQ(Status(b), 0u);
}

TEST_F(BufferTest, PositionsAreWholeFramesInsideTheBuffer) {
    Buffer* b = Make(Pcm(2, 16, 48000), 4000);  // 1000 frames of 4 bytes
    ASSERT_NE(b, nullptr);
    // 1001 is not on a frame boundary and is rounded down to 1000. An offset equal to the size is
    // refused, and the cursor stays.
    EXPECT_EQ(b->SetCurrentPosition(1001), S_OK);
    EXPECT_EQ(Cursor(b), 1000u);
    EXPECT_EQ(b->SetCurrentPosition(4000), DSERR_INVALIDPARAM);
    EXPECT_EQ(Cursor(b), 1000u);
    // The write cursor runs one mix block (1024 output frames) ahead, wrapping.
    uint32_t play = 0, write = 0;
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), S_OK);
    // Byte 1000 is frame 250. 250 + 1024 = 1274 wraps to frame 274, byte 1096.
    EXPECT_EQ(write, (250u + 1024u) % 1000u * 4u);
    // Either pointer may be left out, as Cursor does with the second, but not both.
    EXPECT_EQ(b->GetCurrentPosition(nullptr, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(BufferTest, FrequencyNeedsTheFrequencyControl) {
    Buffer* ogg = Make(Pcm(2, 16, 44100), 4000, kOgg);
    Buffer* wav = Make(Pcm(1, 16, 22050), 4000, kWhole);
    ASSERT_TRUE(ogg && wav);
    uint32_t hz = 0;
    EXPECT_EQ(ogg->SetFrequency(48000), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(ogg->GetFrequency(&hz), S_OK);
    EXPECT_EQ(hz, 44100u);  // unchanged, and answered without the control

    EXPECT_EQ(wav->GetFrequency(&hz), S_OK);
    EXPECT_EQ(hz, 22050u);
    EXPECT_EQ(wav->SetFrequency(30000), S_OK);
    EXPECT_EQ(wav->GetFrequency(&hz), S_OK);
    EXPECT_EQ(hz, 30000u);
    // Zero and the values just outside 100 to 200000 are refused, and the 30000 set before stays
    // in force. The limits themselves are accepted below.
    for (uint32_t bad : {0u, 99u, 200001u}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(wav->SetFrequency(bad), DSERR_INVALIDPARAM);
        EXPECT_EQ(wav->GetFrequency(&hz), S_OK);
        EXPECT_EQ(hz, 30000u);
    }
    EXPECT_EQ(wav->SetFrequency(100), S_OK);
    EXPECT_EQ(wav->SetFrequency(200000), S_OK);
}

TEST_F(BufferTest, VolumeStaysWithinItsRange) {
    Buffer* b = Make(Pcm(1, 16, 48000), 100);
    // Has the frequency control only, so both setting and reading the volume are refused. Reading
    // the frequency, by contrast, works without its control.
    Buffer* fixed = Make(Pcm(1, 16, 48000), 100, DSBCAPS_CTRLFREQUENCY);
    ASSERT_TRUE(b && fixed);
    // 1 lies outside the valid range, so the 0 expected next must come from the call.
    int32_t volume = 1;
    EXPECT_EQ(b->GetVolume(&volume), S_OK);
    EXPECT_EQ(volume, 0);
    // A value other than the default, so the loop can tell a kept volume from one that was reset.
    EXPECT_EQ(b->SetVolume(-1003), S_OK);
    for (int32_t bad : {1, 100, -10001, -20000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(b->SetVolume(bad), DSERR_INVALIDPARAM);
        EXPECT_EQ(b->GetVolume(&volume), S_OK);
        EXPECT_EQ(volume, -1003);
    }
    EXPECT_EQ(b->SetVolume(DSBVOLUME_MIN), S_OK);
    EXPECT_EQ(b->SetVolume(DSBVOLUME_MAX), S_OK);
    EXPECT_EQ(fixed->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(fixed->GetVolume(&volume), DSERR_CONTROLUNAVAIL);
}

TEST_F(BufferTest, UnlockCommitsOnlyWhatItIsGiven) {
    Buffer* b = Make(Pcm(1, 8, 48000), 8);
    ASSERT_NE(b, nullptr);
    void* p1 = nullptr;
    uint32_t n1 = 0;
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), S_OK);
    ASSERT_EQ(n1, 8u);
    // Fills all eight staged bytes with 7, so the final read shows how many of them were
    // committed.
    std::memset(p1, 7, n1);
    // One lock at a time; a wrong pointer or a longer length commits nothing.
    void* q = nullptr;
    uint32_t m = 0;
    // The refused calls here leave the first lock open, which is why the short Unlock further down
    // still succeeds.
    EXPECT_EQ(b->Lock(0, 2, &q, &m, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    EXPECT_EQ(b->Unlock(static_cast<uint8_t*>(p1) + 1, 3, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(p1, 9, nullptr, 0), DSERR_INVALIDPARAM);
    // A short Unlock: the first three bytes only.
    EXPECT_EQ(b->Unlock(p1, 3, nullptr, 0), S_OK);
    // The successful Unlock closed the lock although it gave back only 3 of 8 bytes, so a second
    // one has nothing to close.
    EXPECT_EQ(b->Unlock(p1, 3, nullptr, 0), DSERR_INVALIDCALL);
    // The five bytes not given back keep the 0x80 silence from creation.
    EXPECT_EQ(Read(b), (std::vector<uint8_t>{7, 7, 7, 0x80, 0x80, 0x80, 0x80, 0x80}));
}

TEST_F(BufferTest, LockAcrossTheEndWrapsToTheStart) {
    Buffer* b = Make(Pcm(1, 8, 48000), 8);
    ASSERT_NE(b, nullptr);
    Write(b, {0, 1, 2, 3, 4, 5, 6, 7});
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // Refused because there is nowhere to report the wrapped part. It leaves no lock behind, or
    // the next call would fail.
    EXPECT_EQ(b->Lock(6, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);  // wraps, no second part
    // Offset 6 plus 4 bytes passes the end at 8: the first part is bytes 6 and 7, the second bytes
    // 0 and 1.
    ASSERT_EQ(b->Lock(6, 4, &p1, &n1, &p2, &n2, 0), S_OK);
    ASSERT_EQ(n1, 2u);
    ASSERT_EQ(n2, 2u);
    // The staging copy starts as the buffer's bytes.
    EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 6);
    EXPECT_EQ(static_cast<uint8_t*>(p2)[1], 1);
    std::memset(p1, 0xA0, n1);
    std::memset(p2, 0xB0, n2);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), S_OK);
    EXPECT_EQ(Read(b), (std::vector<uint8_t>{0xB0, 0xB0, 2, 3, 4, 5, 0xA0, 0xA0}));
    // An offset at the very end, a length of zero and a length above the buffer's size are all
    // refused.
    for (auto [offset, bytes] : {std::pair<uint32_t, uint32_t>{8, 1}, {0, 0}, {0, 9}}) {
        SCOPED_TRACE(std::to_string(offset) + "+" + std::to_string(bytes));
        EXPECT_EQ(b->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    }
}

TEST_F(BufferTest, TheMixerNeverSeesALockedCopy) {
    Buffer* b = Make(Pcm(1, 16, 48000), 200);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), S_OK);
    void* p1 = nullptr;
    uint32_t n1 = 0;
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), S_OK);
    // 100 samples of 2 bytes fill the 200-byte buffer exactly.
    const std::vector<int16_t> loud(100, 16384);
    std::memcpy(p1, loud.data(), n1);
    // 10 stereo frames make 20 samples. The locked bytes are already loud, but they are heard only
    // once Unlock has committed them.
    EXPECT_EQ(Pump(10), std::vector<int16_t>(20, 0));  // still the committed silence
    ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), S_OK);
    EXPECT_EQ(Pump(10), std::vector<int16_t>(20, 16384));
}

TEST_F(BufferTest, InterfacesAnswerTheirIds) {
    Buffer* b = Make(Pcm(1, 16, 48000), 100);
    ASSERT_NE(b, nullptr);
    void* out = nullptr;
    ASSERT_EQ(b->QueryInterface(IID_SoundBuffer8, &out), S_OK);
    EXPECT_EQ(out, b);
    // A successful query adds a reference, which is given back here; the fixture still holds its
    // own.
    static_cast<Buffer*>(out)->Release();
    EXPECT_EQ(b->QueryInterface(IID_SoundDevice8, &out), platform::E_NOINTERFACE);
    // out still held the buffer from the query above, so the refusal must have cleared it.
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(device_->QueryInterface(IID_SoundDevice8, &out), S_OK);
    static_cast<Device*>(out)->Release();
    EXPECT_EQ(device_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), S_OK);
}

}  // namespace
