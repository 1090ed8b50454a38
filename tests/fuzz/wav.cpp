// WAV files: the bytes as "in/sound.wav" through the sound manager's load path
// (AddSound: two instances, each a buffer of the file; a file that is no WAV
// is tried as Ogg Vorbis there, as in the game), then played and mixed four
// blocks through the Manual null output with capture, stopped, and released
// with the manager. The sound tools' reader (ReadWav16) reads the same bytes.
// The last byte is the mode: bit 0 the sound loops, bit 1 both instances
// play, bits 2-7 a pitch factor for the first (0: none; else 0.25 to 4).
// Checks: an accepted file's data lies within its bytes in whole frames, and
// each buffer holds exactly those bytes in the file's format; a refused file
// has a reason.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/Decode.h"
#include "audio/SoundManager.h"
#include "tests/fuzz/HarnessAudio.h"

namespace {

using platform::dsound::Buffer;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "wav: %s\n", what);
    std::abort();
}

// The data found by the parser lies inside the bytes, in whole frames.
void CheckParsed(const uint8_t* data, size_t size, const audio::WavData& wav) {
    if (wav.bytes == 0) Fail("an accepted file without data");
    if (wav.format.blockAlign == 0 || wav.bytes % wav.format.blockAlign != 0) Fail("data in part frames");
    if (wav.pcm < data || wav.pcm > data + size || static_cast<size_t>(data + size - wav.pcm) < wav.bytes)
        Fail("data past the file's bytes");
}

// A buffer made from the file holds its data in its format.
void CheckBuffer(Buffer* buffer, const audio::WavData& wav) {
    const auto& format = buffer->Format();
    if (buffer->Bytes() != wav.bytes) Fail("a buffer of another size than the data");
    if (format.channels != wav.format.channels || format.bitsPerSample != wav.format.bitsPerSample ||
        format.samplesPerSec != wav.format.samplesPerSec || format.blockAlign != wav.format.blockAlign)
        Fail("a buffer of another format than the file's");
    void* p = nullptr;
    uint32_t n = 0;
    if (platform::Failed(buffer->Lock(0, 0, &p, &n, nullptr, nullptr, platform::dsound::DSBLOCK_ENTIREBUFFER)))
        Fail("a buffer that cannot be locked");
    const bool same = n == wav.bytes && std::memcmp(p, wav.pcm, n) == 0;
    buffer->Unlock(p, 0, nullptr, 0);
    if (!same) Fail("a buffer holding other bytes than the file's data");
}

void ToolReader(const std::string& path, size_t size) {
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;
    std::string error;
    if (!platform::dsound::ReadWav16(path, &rate, &channels, &samples, &error)) return;
    fuzz::Accept();
    if (channels == 0 || samples.size() % channels != 0) Fail("ReadWav16: samples in part frames");
    if (samples.size() > size) Fail("ReadWav16: more samples than bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::AudioLayer audio;
    fuzz::Input input;
    const uint8_t mode = fuzz::TakeLastByte(data, size);
    const std::string path = fuzz::WriteInput("in/sound.wav", data, size);
    ToolReader(path, size);

    audio::WavData wav;
    std::string why;
    const bool parsed = audio::ParseWav(data, size, &wav, &why);
    if (parsed) CheckParsed(data, size, wav);
    if (!parsed && why.empty()) Fail("a refused file without a reason");

    SoundManager* sounds = SoundManager::Instance();
    if (!sounds->Init()) Fail("no sound device on the null output");
    auto record = std::make_unique<SOUND_DESCRIPTOR>();
    record->instanceCount = 2;
    record->looped = (mode & 1) != 0;
    if (!sounds->AddSound(std::move(record), "fuzz", "in/sound.wav")) return 0;
    fuzz::Accept();
    const SOUND_DESCRIPTOR* sound = sounds->FindSound("fuzz");
    if (!sound || sound->instances.size() != 2) Fail("an added sound without its two instances");
    // When the device takes the file as a WAV, every instance holds its data;
    // otherwise the manager decoded it as Ogg Vorbis.
    Buffer* asWav = parsed ? audio::MakeWavBuffer(sounds->GetDevice(), data, size) : nullptr;
    for (const SoundInstance& instance : sound->instances) {
        if (!instance.buffer) Fail("an added sound without a buffer");
        if (asWav) CheckBuffer(instance.buffer, wav);
    }
    if (asWav) asWav->Release();

    const int32_t first = sounds->Play("fuzz", -1.0f);
    if (first == -1) Fail("a loaded sound does not play");
    if (mode >> 2) sounds->SetInstancePitch(first, 0.25f + static_cast<float>(mode >> 2) * (3.75f / 63.0f));
    const int32_t second = (mode & 2) ? sounds->Play("fuzz", 0.5f) : -1;
    for (int block = 0; block < 4; ++block) {
        fuzz::AudioLayer::Pump(platform::dsound::Mixer::kBlockFrames);
        sounds->Update(0.02f);
    }
    sounds->Stop(first);
    sounds->Stop(second);
    return 0;
}
