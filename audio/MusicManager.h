// Streamed music. Placeholder: the calls the engine makes each frame and on
// activation, the end-of-track callback, and the current track that panels
// compare and restore.
#pragma once

#include <cstdint>
#include <string>

#include "core/Singleton.h"
#include "core/Update.h"

class MusicManager : public Singleton<MusicManager>, public Callback {
public:
    MusicManager();
    virtual ~MusicManager() = default;
    void Pause();
    void Resume();
    // The cross-fade time of later track changes, seconds (stored only, until music plays).
    void SetFadeTime(float seconds) { fadeTime_ = seconds; }
    float GetFadeTime() const { return fadeTime_; }
    // Returns and clears the end-of-track flag.
    bool TakeTrackEnded();
    void SetTrackEnded() { trackEnded_ = true; }
    // The current track's name: never null, "" until a track was started.
    const char* GetCurrentMusic() const { return current_.c_str(); }
    // The music volume (linear 0..1).
    void SetVolume(float volume) { volume_ = volume; }
    float GetVolume() const { return volume_; }
    // The player's music switch: a change to on resumes, a change to off pauses.
    void Enable();
    void Disable();
    bool IsEnabled() const { return enabled_; }

private:
    friend int32_t PlayMusic(const char* name, float unused);
    void OnTrackEnded(void*);
    bool trackEnded_ = false;
    float fadeTime_ = 3.0f;
    std::string current_;
    int32_t nextHandle_ = 1;
    float volume_ = 0.75f;
    bool enabled_ = true;
};

// Starts the named track (the float has no effect; callers pass -1). Recorded
// as "PlayMusic <name>"; a non-empty name becomes the current track. The
// handle, or -1 for a null or empty name or the track already current.
int32_t PlayMusic(const char* name, float unused);
