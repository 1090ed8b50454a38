// Sound effects. Placeholder: the calls the engine makes each frame and on
// activation; the audio subsystem replaces the bodies.
#pragma once

#include "core/Singleton.h"

class SoundManager : public Singleton<SoundManager> {
public:
    virtual ~SoundManager() = default;
    void Update(float dt);
    void Pause();
    void Resume();
};
