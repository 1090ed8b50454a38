// A sound device on the Manual null output, and buffers filled with known samples.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/dsound/DSound.h"

namespace soundtest {

using namespace platform::dsound;

// The default for the Make helpers: frequency, pan and volume can all be changed.
constexpr uint32_t kWhole = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;  // 0x80E0
// Leaves out the frequency control, so SetFrequency on such a buffer is refused while volume and
// pan still work.
constexpr uint32_t kOgg = DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;                            // 0x80C0

// Derives the block alignment and byte rate from the other values: 2 channels of 16 bits at 44100
// Hz give 4 and 176400. Nothing is checked, so tests can also build formats the device must
// refuse.
inline WaveFormat Pcm(uint16_t channels, uint16_t bits, uint32_t rate) {
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// Little-endian bytes of 16-bit samples.
inline std::vector<uint8_t> Bytes16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out(samples.size() * 2);
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

// Playback advances only when a test calls Pump, which makes cursors and samples exact instead of
// dependent on time.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be installed before Create, which obtains its output through it. The output's
        // ownership passes to the caller, and output_ only borrows it for pumping.
        SetOutputFactory([this] {
            auto output = std::make_unique<NullOutput>(NullOutput::Manual);
            output_ = output.get();
            return output;
        });
        ASSERT_EQ(Create(nullptr, &device_, nullptr), platform::S_OK);
        ASSERT_NE(output_, nullptr);
    }

    void TearDown() override {
        // Buffers go before the device that made them. The factory is cleared last because its
        // lambda holds this fixture's address.
        for (Buffer* b : buffers_) b->Release();
        if (device_) device_->Release();
        SetOutputFactory(nullptr);
    }

    // A buffer of the format and flags; null (and a failed expectation) when refused.
    Buffer* Make(const WaveFormat& format, uint32_t bytes, uint32_t flags = kWhole) {
        BufferDesc desc;
        desc.flags = flags;
        desc.bufferBytes = bytes;
        desc.format = &format;
        Buffer* b = nullptr;
        EXPECT_EQ(device_->CreateSoundBuffer(&desc, &b, nullptr), platform::S_OK);
        // The fixture keeps the creation reference and releases it in TearDown, so a test must not
        // release the buffer itself.
        if (b) buffers_.push_back(b);
        return b;
    }

    // A 16-bit buffer holding the samples (interleaved when stereo).
    Buffer* Make16(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate, uint32_t flags = kWhole) {
        Buffer* b = Make(Pcm(channels, 16, rate), static_cast<uint32_t>(samples.size() * 2), flags);
        if (b) Write(b, Bytes16(samples));
        return b;
    }

    // bytes must be as long as the whole buffer; any other length fails before anything is copied.
    static void Write(Buffer* b, const std::vector<uint8_t>& bytes) {
        void* p1 = nullptr;
        uint32_t n1 = 0;
        ASSERT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), platform::S_OK);
        ASSERT_EQ(n1, bytes.size());
        std::memcpy(p1, bytes.data(), n1);
        ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), platform::S_OK);
    }

    static std::vector<uint8_t> Read(Buffer* b) {
        void* p1 = nullptr;
        uint32_t n1 = 0;
        EXPECT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), platform::S_OK);
        std::vector<uint8_t> out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        // Unlocks with a length of 0, so nothing is committed and reading leaves the buffer as it
        // was.
        EXPECT_EQ(b->Unlock(p1, 0, nullptr, 0), platform::S_OK);
        return out;
    }

    // Mixes frames; the interleaved stereo result.
    std::vector<int16_t> Pump(uint32_t frames) {
        std::vector<int16_t> out;
        // Two samples are added to out per frame, left then right.
        EXPECT_EQ(output_->Pump(frames, &out), frames);
        return out;
    }

    static uint32_t Status(Buffer* b) {
        // A start value that no test expects, so a call that writes nothing is noticed.
        uint32_t status = 0xFFFF;
        EXPECT_EQ(b->GetStatus(&status), platform::S_OK);
        return status;
    }

    static uint32_t Cursor(Buffer* b) {
        uint32_t play = 0xFFFFFFFF;
        EXPECT_EQ(b->GetCurrentPosition(&play, nullptr), platform::S_OK);
        return play;
    }

    NullOutput* output_ = nullptr;
    Device* device_ = nullptr;
    std::vector<Buffer*> buffers_;
};

}  // namespace soundtest
