// The sound layer for the audio targets (wav, ogg, defs): the devices open on
// the Manual null output, so nothing is mixed until a target pumps it, and the
// music thread is off, so the music moves only by the target's Update steps
// (their dt is the only clock). Declared before the fuzz::Input of the input,
// so the managers (and their buffers) are gone before the output closes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "audio/MusicManager.h"
#include "platform/dsound/DSound.h"
#include "tests/fuzz/Harness.h"

namespace fuzz {

class AudioLayer {
public:
    AudioLayer() {
        MusicManager::SetThreadStarts(false);
        platform::dsound::SetOutputFactory(
            [] { return std::make_unique<platform::dsound::NullOutput>(platform::dsound::NullOutput::Manual); });
    }
    ~AudioLayer() {
        platform::dsound::SetOutputFactory(nullptr);
        MusicManager::SetThreadStarts(true);
    }
    AudioLayer(const AudioLayer&) = delete;
    AudioLayer& operator=(const AudioLayer&) = delete;

    // Mixes frames (48 kHz) of every playing buffer; the output must be open
    // (a device was made) and the capture must be exactly the frames asked.
    static void Pump(uint32_t frames) {
        auto* output = dynamic_cast<platform::dsound::NullOutput*>(platform::dsound::CurrentOutput());
        if (!output) return;
        std::vector<int16_t> capture;
        if (output->Pump(frames, &capture) != frames || capture.size() != static_cast<size_t>(frames) * 2) {
            std::fprintf(stderr, "audio: the null output mixed other than the frames asked\n");
            std::abort();
        }
    }
};

// Links base/<name> (a folder of fixed inputs that make-seeds.sh fills) into
// the private folder under the same name.
inline void LinkBase(const char* name) {
    std::error_code ec;
    std::filesystem::create_directory_symlink(std::filesystem::path(QH_FUZZ_DIR) / "base" / name,
                                              Folder() + "/" + name, ec);
}

}  // namespace fuzz
