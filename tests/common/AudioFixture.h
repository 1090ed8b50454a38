// The sound device on the Manual null output (nothing is mixed unless a test
// pumps it) with the sounds and tracks of tests/fixtures/audio/defs.xml,
// every name the engine's tests play, for the tests whose call record shows
// sound handles or whose panels switch tracks. The music thread is not
// started. The executable depends on the target qh_audio_fixtures.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/Loading.h"
#include "platform/dsound/DSound.h"

namespace testutil {

inline std::string AudioDefinitions() { return std::string(QH_BINARY_DIR) + "/fixtures/audio/defs.xml"; }

class AudioScope {
public:
    AudioScope() {
        MusicManager::SetThreadStarts(false);
        platform::dsound::SetOutputFactory([this] {
            auto output = std::make_unique<platform::dsound::NullOutput>(platform::dsound::NullOutput::Manual);
            output_ = output.get();
            return output;
        });
        EXPECT_TRUE(LoadDataFile(AudioDefinitions().c_str(), nullptr));
        EXPECT_NE(SoundManager::Instance()->GetDevice(), nullptr);
    }
    ~AudioScope() {
        Singleton<MusicManager>::Destroy();
        Singleton<SoundManager>::Destroy();
        platform::dsound::SetOutputFactory(nullptr);
        MusicManager::SetThreadStarts(true);
    }
    AudioScope(const AudioScope&) = delete;
    AudioScope& operator=(const AudioScope&) = delete;

    platform::dsound::NullOutput* Output() const { return output_; }

private:
    platform::dsound::NullOutput* output_ = nullptr;
};

}  // namespace testutil
