/*
 * Turns the elements of sound and music definition files into records for SoundManager and
 * MusicManager. The container loaders frame the work: the sound device is initialised before the
 * sounds are added, and the music starts once its container ends. An entry loader looks at its
 * parent's type to tell a definition from an include, which goes back through LoadDataFile.
 */
#include "audio/AudioLoad.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/File.h"
#include "core/Loading.h"
#include "core/Log.h"
#include "platform/sys/Diag.h"

namespace {
LoaderRegistration<SoundsLoad> s_soundsLoad("Sounds");
LoaderRegistration<SoundLoad> s_soundLoad("Sound");
LoaderRegistration<MusicsLoad> s_musicsLoad("Musics");
LoaderRegistration<MusicLoad> s_musicLoad("Music");

// An element outside its container names another definition file.
void Include(IElementLoad* element) {
    // Without a "name" nothing is loaded.
    if (const char* path = element->Attribute("name").AsString()) LoadDataFile(path, nullptr);
}
}  // namespace

void SoundsLoad::Begin(ILoadable*, IElementLoad*) { SoundManager::Instance()->Init(); }

void SoundLoad::Begin(ILoadable* parent, IElementLoad* element) {
    // Done ahead of the parent test, so an including element advances the progress too.
    if (element->IsBackgroundLoad()) AdvanceLoadingProgress();
    if (!dynamic_cast<SoundsLoad*>(parent)) {
        Include(element);
        return;
    }
    auto record = std::make_unique<SOUND_DESCRIPTOR>();
    const std::string name = element->Attribute("name").AsStdString();
    const std::string file = element->Attribute("filename").AsStdString();
    // Fewer than one instance (absent, 0 or negative) gives one; more than
    // SOUND_DESCRIPTOR::kMaxInstances are cut to that (AddSound logs it).
    record->instanceCount = std::max(element->Attribute("multi").AsInt(), 1);
    const float volume = element->Attribute("volume").AsFloat();
    // An absent volume and an explicit 0 both become 1, so a "Sound" cannot be defined as silent
    // through this attribute.
    record->volume = volume != 0.0f ? volume : 1.0f;
    record->looped = element->Attribute("looped").AsBool();
    record->pitch = element->Attribute("pitch").AsFloat();
    // A range that is no number ("nan", "inf") would make no frequency: none.
    if (!std::isfinite(record->pitch)) {
        LogPrintf("Sound pitch ignored:%s", name.c_str());
        record->pitch = 0.0f;
    }
    // Read only when present, so that the descriptor's own default stays otherwise.
    if (element->Attribute("music_volume").AsString()) record->musicVolume = element->Attribute("music_volume").AsFloat();
    record->musicTime = element->Attribute("music_time").AsFloat();
    const char* key = element->Attribute("key").AsString();
    // Only the first character counts; a missing or empty "key" gives 0.
    record->key = key ? key[0] : 0;
    if (element->Attribute("stream").AsBool()) {
        record->MakeStreamState();
        record->file = file;
    }
    // The record is moved away here, so the log line below uses the local strings.
    if (!SoundManager::Instance()->AddSound(std::move(record), name.c_str(), file.c_str()))
        LogPrintf("Can't load sound buffer:%s", file.c_str());
}

void MusicsLoad::Begin(ILoadable*, IElementLoad*) {}

void MusicsLoad::End(ILoadable*) {
    platform::DebugOutput("Music loaded\n");
    // Started from End so that the tracks of the container's children are already added.
    MusicManager::Instance()->Start();
}

void MusicLoad::Begin(ILoadable* parent, IElementLoad* element) {
    if (!dynamic_cast<MusicsLoad*>(parent)) {
        Include(element);
        return;
    }
    const std::string name = element->Attribute("name").AsStdString();
    MUSIC_DESCRIPTOR track;
    track.path = element->Attribute("val").AsStdString();
    track.volume = element->Attribute("volume").AsFloat();
    MusicManager* music = MusicManager::Instance();
    if (music->HasTrack(name)) {
        LogPrintf("Music exists:%s", name.c_str());
        return;
    }
    // Opened only to learn whether the file exists; it is closed at once and the track keeps just
    // the path.
    file::Handle handle = file::Open(track.path, "rb");
    if (!handle) {
        LogPrintf("Music file don't exist:%s", track.path.c_str());
        return;
    }
    file::Close(handle);
    // Music loops unless "loop" is given and reads as false.
    track.loop = element->Attribute("loop").AsString() ? element->Attribute("loop").AsBool() : true;
    // Two loaders of one name between the check and here: the first stays.
    if (!music->AddTrack(name, track)) LogPrintf("Music exists:%s", name.c_str());
}
