// The SDL2 output: SDL's audio thread calls back for 1024-frame blocks of
// 16-bit stereo, which the mixer fills.
#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/dsound/DSound.h"
#include "platform/dsound/Outputs.h"
#include "platform/sys/Diag.h"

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

// ALSA's library writes its own errors to stderr: a machine without a sound
// card gets a dozen lines at each open SDL tries ("cannot find card '0'",
// "Unknown PCM default"), where the game only runs silent and its log says
// so. They go to the debug output instead (on the terminal with QH_DEBUG=1),
// and the first few to the game's log with its "no sound device".
using AlsaLocalHandler = void (*)(const char* file, int line, const char* function, int err, const char* format,
                                  va_list args);
// ALSA's own way to silence a stretch of its work on one thread (the device
// list SDL reads at start-up): a handler of that thread, which ALSA's default
// handler defers to and a handler set in its place must too. Null when the
// library has none.
std::atomic<AlsaLocalHandler (*)(AlsaLocalHandler)> g_alsaSetLocal{nullptr};

void AlsaError(const char* file, int line, const char* function, int err, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (auto setLocal = g_alsaSetLocal.load()) {
        // Read by swapping it out and back: only this thread sees it.
        if (AlsaLocalHandler local = setLocal(nullptr)) {
            setLocal(local);
            local(file, line, function, err, format, args);
            va_end(args);
            return;
        }
    }
    char text[512];
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    std::string out = std::string("ALSA lib ") + (file ? file : "?") + ":" + std::to_string(line) + ":(" +
                      (function ? function : "?") + ") " + text;
    if (err != 0) out += " (error " + std::to_string(err) + ")";
    NoteLibraryError(out);
}

// SDL loads ALSA's library when it starts its audio (when it was built to);
// the same library, loaded here by the same name first, takes the handler
// above. It stays loaded, so the handler stays set for SDL's opens. Without
// the library there is nothing to quiet.
void QuietAlsa() {
    static const bool quieted = [] {
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        g_alsaSetLocal = reinterpret_cast<AlsaLocalHandler (*)(AlsaLocalHandler)>(
            dlsym(library, "snd_lib_error_set_local"));
        auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
        return set && set(&AlsaError) == 0;
    }();
    (void)quieted;
}

bool StartSdlAudio(std::string* error) {
    QuietAlsa();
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
