// Sound effects. Stand-in until the audio subsystem: it records the calls the
// engine makes (core/StandIn.h) and answers handles 1, 2, 3 ... for effects
// with a name; the audio subsystem replaces the bodies, same signatures.
#pragma once

#include <cstdint>
#include <set>

#include "core/Singleton.h"

class SoundManager : public Singleton<SoundManager> {
public:
    virtual ~SoundManager() = default;
    void Update(float dt);
    void Pause();
    void Resume();
    // Stops the playing instance behind the handle; -1 does nothing.
    // Recorded as "SoundManager::Stop #<handle>".
    void Stop(int32_t handle);
    // Whether the instance behind the handle plays: here, every handle given
    // out and not stopped since; false for -1.
    bool IsPlaying(int32_t handle) const;
    // The master volume (linear 0..1) of sounds started afterwards.
    void SetVolume(float volume) { volume_ = volume; }
    float GetVolume() const { return volume_; }
    // The player's sound-effects switch: Enable resumes, Disable pauses.
    void Enable();
    void Disable();
    bool IsEnabled() const { return enabled_; }

private:
    friend int32_t PlaySoundEffect(const char* name, float volume);
    int32_t nextHandle_ = 1;
    std::set<int32_t> stopped_;
    float volume_ = 0.75f;
    bool enabled_ = true;
};

// Plays the named effect once; a volume below 0 means the sound's own volume.
// The handle of the playing instance, or -1 for a null or empty name.
// Recorded as "PlaySoundEffect <name> <volume, 3 decimals> #<handle>".
int32_t PlaySoundEffect(const char* name, float volume);

// 10 ^ (attenuation / 3333.3), attenuation in hundredths of a decibel, clamped
// to [0, 1]: 0 gives 1.0.
float AttenuationToVolume(int32_t attenuation);
