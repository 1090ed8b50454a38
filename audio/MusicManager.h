// Streamed music. Placeholder: the calls the engine makes each frame and on
// activation, and the end-of-track callback.
#pragma once

#include "core/Singleton.h"
#include "core/Update.h"

class MusicManager : public Singleton<MusicManager>, public Callback {
public:
    MusicManager();
    virtual ~MusicManager() = default;
    void Pause();
    void Resume();
    // Returns and clears the end-of-track flag.
    bool TakeTrackEnded();
    void SetTrackEnded() { trackEnded_ = true; }

private:
    void OnTrackEnded(void*);
    bool trackEnded_ = false;
};
