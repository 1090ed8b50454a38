// Sound and music definitions: the bytes as a definition document ("in.xmlb"
// when they begin "_NIB", else "in.xml") loaded through the data loader by the
// real "Sounds"/"Sound"/"Musics"/"Music" loaders, beside real sound files: the
// fixtures' under "sound/" and the demo's under "data/sound/" (base/ of the
// seeds, linked in). Then every registered sound plays once (the first 64 by
// name) and is mixed a block with the sound manager's Update after it, and
// every track (the first 16) is asked for in turn with two music steps (a block
// mixed, a quarter second) after each, on the Manual null output with the music
// thread off. A sound's instances number 1 to SOUND_DESCRIPTOR::kMaxInstances,
// and each holds a buffer unless the sound is streamed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/Loading.h"
#include "tests/fuzz/HarnessAudio.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "defs: %s\n", what.c_str());
    std::abort();
}

constexpr size_t kMostSounds = 64;
constexpr size_t kMostTracks = 16;

void CheckSound(const std::string& name, const SOUND_DESCRIPTOR* sound) {
    if (!sound) Fail("a listed sound is not found: " + name);
    const size_t count = sound->instances.size();
    if (count < 1 || count > static_cast<size_t>(SOUND_DESCRIPTOR::kMaxInstances) ||
        static_cast<int32_t>(count) != sound->instanceCount || sound->handles.size() != count)
        Fail("a sound's instances outside 1..kMaxInstances: " + name);
    if (sound->IsStreamed()) {
        if (sound->decoders.size() != count || sound->parts.size() != count || sound->dry.size() != count)
            Fail("a stream's state not one per instance: " + name);
        return;
    }
    for (const SoundInstance& instance : sound->instances)
        if (!instance.buffer) Fail("a whole sound's instance without a buffer: " + name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::AudioLayer audio;
    fuzz::Input input;
    fuzz::LinkBase("sound");
    fuzz::LinkBase("data");
    const bool binary = size >= 4 && std::memcmp(data, "_NIB", 4) == 0;
    const char* path = binary ? "in.xmlb" : "in.xml";
    fuzz::WriteInput(path, data, size);
    const bool loaded = LoadDataFile(path, nullptr);
    WaitForLoadingThreads();
    if (!loaded) return 0;
    fuzz::Accept();
    // Nothing to play without the managers: a document without "Sounds" or
    // "Musics" made neither.
    if (!SoundManager::Exists()) return 0;

    SoundManager* sounds = SoundManager::Instance();
    std::vector<std::string> names = sounds->SoundNames();
    if (names.size() > kMostSounds) names.resize(kMostSounds);
    for (const std::string& name : names) {
        CheckSound(name, sounds->FindSound(name.c_str()));
        const int32_t handle = sounds->Play(name.c_str(), -1.0f);
        fuzz::AudioLayer::Pump(platform::dsound::Mixer::kBlockFrames);
        sounds->Update(0.02f);
        sounds->Stop(handle);
    }

    if (!MusicManager::Exists()) return 0;
    MusicManager* music = MusicManager::Instance();
    std::vector<std::string> tracks = music->TrackNames();
    if (tracks.size() > kMostTracks) tracks.resize(kMostTracks);
    for (const std::string& track : tracks) {
        music->Play(track.c_str());
        for (int step = 0; step < 2; ++step) {
            fuzz::AudioLayer::Pump(platform::dsound::Mixer::kBlockFrames);
            music->Update(0.25f);
        }
    }
    return 0;
}
