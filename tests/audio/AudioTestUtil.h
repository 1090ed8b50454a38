// The audio tests' fixture: the sound layer on the Manual null output (nothing
// is mixed until a test pumps), the music thread off (tests step the music by
// hand), fresh managers per test, the log captured, and helpers that write
// definition files into a temporary folder and read the sound fixtures that
// qh_mksnd writes at build time.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioHooks.h"
#include "audio/Decode.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/Loading.h"
#include "core/StandIn.h"
#include "platform/dsound/DSound.h"
#include "tests/common/Capture.h"
#include "tests/common/SingletonScope.h"
#include "tests/common/TempDir.h"

namespace audiotest {

using platform::dsound::Buffer;
using platform::dsound::NullOutput;

// A sound written by qh_mksnd at build time.
inline std::string SoundFixture(const std::string& name) {
    return std::string(QH_BINARY_DIR) + "/fixtures/sound/" + name;
}
inline std::string FixtureBytes(const std::string& name) { return testutil::ReadFile(SoundFixture(name)); }

inline uint32_t Status(Buffer* b) {
    uint32_t status = 0xFFFF;
    EXPECT_EQ(b->GetStatus(&status), platform::S_OK);
    return status;
}

inline int32_t Volume(Buffer* b) {
    int32_t volume = 1;
    EXPECT_EQ(b->GetVolume(&volume), platform::S_OK);
    return volume;
}

inline uint32_t Frequency(Buffer* b) {
    uint32_t hz = 0;
    EXPECT_EQ(b->GetFrequency(&hz), platform::S_OK);
    return hz;
}

inline uint32_t Cursor(Buffer* b) {
    uint32_t play = 0xFFFFFFFF;
    EXPECT_EQ(b->GetCurrentPosition(&play, nullptr), platform::S_OK);
    return play;
}

// The buffer's bytes.
inline std::vector<uint8_t> Contents(Buffer* b) {
    void* p = nullptr;
    uint32_t n = 0;
    EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, platform::dsound::DSBLOCK_ENTIREBUFFER), platform::S_OK);
    std::vector<uint8_t> out(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + n);
    EXPECT_EQ(b->Unlock(p, 0, nullptr, 0), platform::S_OK);
    return out;
}

inline int Peak(const std::vector<int16_t>& samples, size_t from = 0, size_t to = SIZE_MAX) {
    int peak = 0;
    for (size_t i = from; i < samples.size() && i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        MusicManager::SetThreadStarts(false);
        platform::dsound::SetOutputFactory([this] {
            auto output = std::make_unique<NullOutput>(NullOutput::Manual);
            output_ = output.get();
            return output;
        });
        StandInCalls().clear();
    }
    void TearDown() override {
        singletons_.Reset();
        platform::dsound::SetOutputFactory(nullptr);
        MusicManager::SetThreadStarts(true);
        StandInCalls().clear();
    }

    // Writes a definition file into the test's folder and loads it: true when
    // it was read. "@S/" in the text stands for the sound fixtures' folder.
    bool Load(std::string xml, const std::string& name = "defs.xml") {
        return LoadDataFile(Write(std::move(xml), name).c_str(), nullptr);
    }
    std::string Write(std::string xml, const std::string& name) {
        const std::string folder = std::string(QH_BINARY_DIR) + "/fixtures/sound/";
        for (size_t at = xml.find("@S/"); at != std::string::npos; at = xml.find("@S/", at)) xml.replace(at, 3, folder);
        return dir_.Write(name, xml);
    }
    // A "Sounds" file holding the one element.
    bool LoadSound(const std::string& element) { return Load("<Sounds>" + element + "</Sounds>"); }
    // "Sounds" (for the device) and a "Musics" file of the elements.
    bool LoadMusic(const std::string& elements) { return Load("<Audio><Sounds/><Musics>" + elements + "</Musics></Audio>"); }

    SoundManager* Sounds() { return SoundManager::Instance(); }
    MusicManager* Music() { return MusicManager::Instance(); }
    Buffer* BufferOf(int32_t handle) { return Sounds()->GetInstanceBuffer(handle); }
    static Buffer* MusicBuffer(int32_t handle) {
        return static_cast<Buffer*>(platform::HandleTable::Lookup(handle));
    }

    // Mixes frames of output (48 kHz stereo); the interleaved result.
    std::vector<int16_t> Pump(uint32_t frames) {
        std::vector<int16_t> out;
        EXPECT_NE(output_, nullptr);
        if (output_) {
            EXPECT_EQ(output_->Pump(frames, &out), frames);
        }
        return out;
    }
    // Steps the music n times by 20 ms.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Music()->Update(0.02f);
    }

    NullOutput* output_ = nullptr;
    testutil::LogCapture log_;
    testutil::TempDir dir_;
    testutil::SingletonScope singletons_;
};

}  // namespace audiotest
