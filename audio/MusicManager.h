// Streamed music. Tracks are defined by name ("Music" elements,
// audio/AudioLoad.cpp) and streamed from Ogg Vorbis files through two slots,
// so a new track fades in on one while the previous one fades out on the
// other. Each slot's buffer is a ring of four parts that the music thread
// refills every 20 ms. The manager has its own volume, a cross-fade time, a
// temporary lowering while some sound effects play (ducking), the player's
// switch, and a track-ended flag for tracks that do not loop, which the
// application's update turns into a call of the end-of-track callback (this
// object, a Callback, empty after construction).
//
// Threads and locks: the music lock (rank 1) guards the slots, decoders,
// buffers, volumes, timers and flags; the music thread decodes while holding
// it (the file lock is taken inside). The track table and the duck values have
// leaf locks of their own (rank 2): loading threads add tracks, and a sound's
// Play ducks under the sound lock. Start takes no rank-1 lock (binary
// definition files call it inside the application lock). The thread is joined
// before the slots are released.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "core/Singleton.h"
#include "core/Update.h"
#include "platform/sys/Thread.h"

namespace platform::dsound {
class Buffer;
}
namespace audio {
struct OggStream;
}

// A track: its Ogg Vorbis file, its own volume and whether it loops.
struct MUSIC_DESCRIPTOR {
    std::string path;
    float volume = 0.0f;
    bool loop = true;
};

class MusicManager : public Singleton<MusicManager>, public Callback {
public:
    // The size of each of a slot buffer's four parts (bytes).
    static constexpr uint32_t kPartBytes = 44100;

    // Makes sure the sound manager (whose device music shares) exists.
    MusicManager();
    // Ends the music thread, then closes the decoders and releases the buffers.
    virtual ~MusicManager();

    // Connects the music slider, starts the sound device and, the first time,
    // the music thread (Update(0.02) every 20 ms). True.
    bool Start();
    // Test hook: when off, Start makes no thread and tests step Update by hand.
    static void SetThreadStarts(bool starts);

    // Adds a track; false when the name is defined already (case-sensitive).
    bool AddTrack(const std::string& name, const MUSIC_DESCRIPTOR& track);
    bool HasTrack(const std::string& name);
    // The track's definition; false when the name is not defined.
    bool FindTrack(const std::string& name, MUSIC_DESCRIPTOR* out);
    // Tests: every track's name, in the table's order.
    std::vector<std::string> TrackNames();

    // Cross-fades to the named track. The new slot's buffer as a handle
    // (platform::HandleTable), or -1: no device, null name, music disabled,
    // unknown name, the track asked for last (names compared ignoring case),
    // or a first part that cannot be decoded (the old track then fades out
    // alone).
    int32_t Play(const char* name);
    // Binds fn as the end-of-track callback and plays the track.
    void PlayWithCallback(const char* name, void (*fn)(void*));
    // The current track's name: never null, "" until a track was started.
    const char* GetCurrentMusic() const { return current_.c_str(); }

    // The music volume (linear 0..1); outside a cross-fade the current slot
    // takes it at once (without the track's volume or the duck factor).
    void SetVolume(float volume);
    float GetVolume() const { return volume_; }
    // The cross-fade time of later track changes, seconds.
    void SetFadeTime(float seconds);
    float GetFadeTime();
    // Lowers the music to factor for seconds (the longer time and the smaller
    // factor win while ducking runs).
    void Duck(float seconds, float factor);

    // Focus lost: both slots stop. Focus back (when enabled): the current slot
    // plays on at the music volume, the other stops.
    void Pause();
    void Resume();
    // The player's music switch: a change to on resumes, a change to off pauses.
    void Enable();
    void Disable();
    bool IsEnabled();

    // Returns and clears the end-of-track flag.
    bool TakeTrackEnded();
    void SetTrackEnded();

    // Signal 6 (a slider's knob moved): a horizontal slider named "mus..."
    // sets the volume.
    void OnSliderMoved(const void* control);
    // The music thread's step: refill, cross-fade, ducking.
    void Update(float dt);

    // Tests: the duck timer and factor.
    float GetDuckTime();
    float GetDuckFactor();

private:
    struct StreamSlot;
    void RefillSlot(StreamSlot& slot);
    void SetSlotVolume(StreamSlot& slot, float volume);
    void PauseLocked();
    void ResumeLocked();

    std::unique_ptr<StreamSlot> slots_[2];
    std::string current_;
    float fadeTimer_ = -1.0f;
    // The track table (its own lock).
    platform::CriticalSection trackLock_{platform::kRankTrackTable, "track table"};
    std::map<std::string, MUSIC_DESCRIPTOR> tracks_;
    Signal sliderMoved_;
    float volume_ = 0.75f;
    std::string lastRequested_;
    // Set by the configuration's loader, which runs inside the application
    // lock where no rank-1 lock may be taken: a value of its own, not under lock_.
    std::atomic<float> fadeTime_{3.0f};
    // The duck values (their own lock).
    platform::CriticalSection duckLock_{platform::kRankDuck, "duck values"};
    float duckFactor_ = 1.0f;
    float duckTimer_ = -1.0f;
    bool trackEnded_ = false;
    bool enabled_ = true;
    int currentSlot_ = 0;

    platform::CriticalSection lock_{platform::kRankMusic, "music"};
    std::mutex startMutex_;  // one thread start (a leaf: nothing engine-side inside)
    std::unique_ptr<platform::Thread> thread_;
};

// Starts the named track through the music manager (the float has no effect;
// callers pass -1). The handle, or -1.
int32_t PlayMusic(const char* name, float unused);
