#include <cmath>
#include <cstdio>
#include <string>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/StandIn.h"

void SoundManager::Update(float) { StandInRecord("SoundManager::Update"); }
void SoundManager::Pause() { StandInRecord("SoundManager::Pause"); }
void SoundManager::Resume() { StandInRecord("SoundManager::Resume"); }

void SoundManager::Enable() {
    Resume();
    enabled_ = true;
}

void SoundManager::Disable() {
    Pause();
    enabled_ = false;
}

void SoundManager::Stop(int32_t handle) {
    if (handle >= 1) stopped_.insert(handle);
    StandInRecord("SoundManager::Stop #" + std::to_string(handle));
}

bool SoundManager::IsPlaying(int32_t handle) const {
    return handle >= 1 && handle < nextHandle_ && stopped_.count(handle) == 0;
}

int32_t PlaySoundEffect(const char* name, float volume) {
    const std::string text = name ? name : "";
    SoundManager* sounds = SoundManager::Instance();
    const int32_t handle = text.empty() ? -1 : sounds->nextHandle_++;
    char amount[64];
    std::snprintf(amount, sizeof amount, "%.3f", static_cast<double>(volume));
    StandInRecord("PlaySoundEffect " + text + " " + amount + " #" + std::to_string(handle));
    return handle;
}

float AttenuationToVolume(int32_t attenuation) {
    const float volume = std::pow(10.0f, static_cast<float>(attenuation) / 3333.3f);
    if (!(volume > 0.0f)) return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

MusicManager::MusicManager() { SetMember(&MusicManager::OnTrackEnded, this); }
void MusicManager::Pause() { StandInRecord("MusicManager::Pause"); }
void MusicManager::Resume() { StandInRecord("MusicManager::Resume"); }

void MusicManager::Enable() {
    if (enabled_) return;
    enabled_ = true;
    Resume();
}

void MusicManager::Disable() {
    if (!enabled_) return;
    enabled_ = false;
    Pause();
}

bool MusicManager::TakeTrackEnded() {
    bool ended = trackEnded_;
    trackEnded_ = false;
    return ended;
}

void MusicManager::OnTrackEnded(void*) { StandInRecord("MusicManager::OnTrackEnded"); }

int32_t PlayMusic(const char* name, float) {
    const std::string track = name ? name : "";
    StandInRecord("PlayMusic " + track);
    MusicManager* music = MusicManager::Instance();
    if (track.empty() || track == music->current_) return -1;
    music->current_ = track;
    return music->nextHandle_++;
}
