#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/StandIn.h"

void SoundManager::Update(float) { StandInRecord("SoundManager::Update"); }
void SoundManager::Pause() { StandInRecord("SoundManager::Pause"); }
void SoundManager::Resume() { StandInRecord("SoundManager::Resume"); }

MusicManager::MusicManager() { SetMember(&MusicManager::OnTrackEnded, this); }
void MusicManager::Pause() { StandInRecord("MusicManager::Pause"); }
void MusicManager::Resume() { StandInRecord("MusicManager::Resume"); }

bool MusicManager::TakeTrackEnded() {
    bool ended = trackEnded_;
    trackEnded_ = false;
    return ended;
}

void MusicManager::OnTrackEnded(void*) { StandInRecord("MusicManager::OnTrackEnded"); }
