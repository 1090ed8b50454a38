// The SDL2 output: SDL's audio thread calls back for 1024-frame blocks of
// 16-bit stereo, which the mixer fills.
#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/dsound/DSound.h"
#include "platform/dsound/Outputs.h"

namespace platform::dsound {

namespace {

class SdlOutput : public IAudioOutput {
public:
    ~SdlOutput() override { Close(); }

    bool Open(uint32_t& rate) override {
        if (!SDL_WasInit(SDL_INIT_AUDIO)) return false;
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = static_cast<int>(rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = Mixer::kBlockFrames;
        want.callback = &SdlOutput::Fill;
        want.userdata = this;
        SDL_AudioSpec have;
        SDL_zero(have);
        // Format and channels are fixed; another rate is mixed for as it is.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) return false;
        rate = static_cast<uint32_t>(have.freq);
        return true;
    }

    void Start(Mixer& mixer) override {
        if (device_ == 0) return;
        mixer_.store(&mixer);
        SDL_PauseAudioDevice(device_, 0);
    }

    void Close() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);  // waits for a running callback
        device_ = 0;
        mixer_.store(nullptr);
    }

private:
    static void SDLCALL Fill(void* self, Uint8* stream, int bytes) {
        Mixer* mixer = static_cast<SdlOutput*>(self)->mixer_.load();
        const uint32_t frames = static_cast<uint32_t>(bytes) / 4;
        if (mixer)
            mixer->Render(reinterpret_cast<int16_t*>(stream), frames);
        else
            SDL_memset(stream, 0, static_cast<size_t>(bytes));
    }

    SDL_AudioDeviceID device_ = 0;
    std::atomic<Mixer*> mixer_{nullptr};
};

bool StartSdlAudio(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    if (error) *error = SDL_GetError();
    return false;
}

void StopSdlAudio() {
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// QH_AUDIO=sdl, the default: SDL's audio starts on the main thread at
// start-up; an output opens only when it did.
const bool g_registered = (RegisterOutputBackend({"sdl", "SDL audio", true, false, &StartSdlAudio, &StopSdlAudio,
                                                  [](const std::string&) -> std::unique_ptr<IAudioOutput> {
                                                      return std::make_unique<SdlOutput>();
                                                  }}),
                           true);

}  // namespace

}  // namespace platform::dsound
