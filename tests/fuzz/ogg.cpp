// Ogg Vorbis files: the bytes as "in/sound.ogg", decoded whole through
// DecodeOggWhole, then streamed as the music manager's track "fuzz" through its
// slot: ten steps of a block mixed on the Manual null output and the play
// cursor moved on by a part, each followed by the music's Update of a quarter
// second (the music thread off, so these steps are its only clock); at the
// sixth step a second track of the same file is asked for, so the first fades
// out while the second fades in. The last byte is the mode: bit 0 the track
// loops; bit 1 the file is also a streamed sound effect ("stream"), moved on
// and refilled by the sound manager's Update in the same steps. Checks: a whole
// buffer holds every sample frame the file claims at four bytes each, in its
// channels and rate; a stream's buffer is its four parts.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio/Decode.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/base/Com.h"
#include "tests/fuzz/HarnessAudio.h"

namespace {

using platform::dsound::Buffer;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "ogg: %s\n", what);
    std::abort();
}

constexpr const char* kPath = "in/sound.ogg";

void Whole(platform::dsound::Device* device) {
    Buffer* buffer = audio::DecodeOggWhole(device, kPath);
    if (!buffer) return;
    fuzz::Accept();
    audio::OggStream stream;
    if (!stream.Open(kPath)) Fail("a decoded file does not open again");
    const ogg_int64_t total = ov_pcm_total(&stream.file, -1);
    const vorbis_info* info = ov_info(&stream.file, -1);
    if (total <= 0 || total > audio::kMaxWholeOggBytes / 4) Fail("a whole buffer for a length outside the limits");
    if (buffer->Bytes() != static_cast<uint64_t>(total) * 4) Fail("a whole buffer not four bytes a frame");
    if (!info || buffer->Format().channels != info->channels ||
        buffer->Format().samplesPerSec != static_cast<uint32_t>(info->rate))
        Fail("a whole buffer in another shape than the file");
    buffer->Release();
}

// Moves the play cursor to the start of the part after the one it is in.
void NextPart(Buffer* buffer, uint32_t partBytes) {
    uint32_t play = 0;
    if (!buffer || platform::Failed(buffer->GetCurrentPosition(&play, nullptr))) return;
    buffer->SetCurrentPosition((play / partBytes + 1) % 4 * partBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::AudioLayer audio;
    fuzz::Input input;
    const uint8_t mode = fuzz::TakeLastByte(data, size);
    fuzz::WriteInput(kPath, data, size);

    SoundManager* sounds = SoundManager::Instance();
    MusicManager* music = MusicManager::Instance();
    music->Start();  // the device; no thread
    if (!sounds->GetDevice()) Fail("no sound device on the null output");
    Whole(sounds->GetDevice());

    MUSIC_DESCRIPTOR track;
    track.path = kPath;
    track.volume = 1.0f;
    track.loop = (mode & 1) != 0;
    music->AddTrack("fuzz", track);
    const int32_t handle = music->Play("fuzz");
    if (handle != -1) {
        fuzz::Accept();
        auto* buffer = static_cast<Buffer*>(platform::HandleTable::Lookup(handle));
        if (!buffer || buffer->Bytes() != 4 * MusicManager::kPartBytes) Fail("a music slot not of four parts");
    }

    int32_t effect = -1;
    if (mode & 2) {
        auto record = std::make_unique<SOUND_DESCRIPTOR>();
        record->looped = (mode & 1) != 0;
        record->MakeStreamState();
        record->file = kPath;
        if (sounds->AddSound(std::move(record), "fuzz", kPath)) {
            effect = sounds->Play("fuzz", -1.0f);
            if (effect != -1) {
                fuzz::Accept();
                Buffer* buffer = sounds->GetInstanceBuffer(effect);
                if (!buffer || buffer->Bytes() != 4 * SoundManager::kStreamPartBytes)
                    Fail("a sound stream not of four parts");
            }
        }
    }

    // Each step mixes a block, then moves every stream's play cursor on to its
    // next part (as a quarter second of playing would, without mixing it all),
    // so each Update refills one part.
    int32_t second = -1;
    for (int step = 0; step < 10; ++step) {
        fuzz::AudioLayer::Pump(platform::dsound::Mixer::kBlockFrames);
        NextPart(static_cast<Buffer*>(platform::HandleTable::Lookup(handle)), MusicManager::kPartBytes);
        NextPart(static_cast<Buffer*>(platform::HandleTable::Lookup(second)), MusicManager::kPartBytes);
        if (effect != -1) NextPart(sounds->GetInstanceBuffer(effect), SoundManager::kStreamPartBytes);
        music->Update(0.25f);
        sounds->Update(0.25f);
        if (step == 5) {
            // Another track (the same file): the old slot fades out.
            MUSIC_DESCRIPTOR again = track;
            again.loop = !track.loop;
            music->AddTrack("fuzz2", again);
            second = music->Play("fuzz2");
        }
    }
    sounds->Stop(effect);
    return 0;
}
