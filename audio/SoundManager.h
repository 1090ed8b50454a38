// Sound effects on the sound device. Sounds are defined by name ("Sound"
// elements, audio/AudioLoad.cpp); each definition owns a fixed number of
// playback instances, so a sound overlaps itself that many times. A sound is
// held whole in a buffer (WAV, or Ogg Vorbis decoded at load time) or streamed
// from an Ogg Vorbis file through a buffer of four parts that Update refills
// one part ahead of the play cursor. Playing answers a handle to the instance.
//
// Handles: an instance gets its number (1, 2, 3 ... in the order instances
// first play) the first time it plays and keeps it for the manager's life;
// -1 is none.
//
// Threads and locks: the sound lock (rank 1) guards the instances' buffers,
// the loop and muted lists and the active and enabled flags. The sound table
// has a leaf lock of its own (rank 2, nothing taken inside): loading threads
// add definitions while others look them up. AddSound and Init take no rank-1
// lock (binary definition files call them inside the application lock); the
// device is published once, atomically. Definitions live until the manager
// dies.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/Random.h"
#include "core/Signal.h"
#include "core/Singleton.h"
#include "platform/sys/Thread.h"

namespace platform::dsound {
class Buffer;
class Device;
}  // namespace platform::dsound

namespace audio {
struct OggStream;
}

// One playback instance: its buffer (null: none) and whether the buffer
// belongs to a stream (made at each play, released when the instance stops).
struct SoundInstance {
    platform::dsound::Buffer* buffer = nullptr;
    bool streamSlot = false;
};

// A sound definition.
struct SOUND_DESCRIPTOR {
    // The most instances a definition gets: each holds a buffer (a whole
    // file's copy), so a larger "multi" from a definition file is cut to this.
    static constexpr int32_t kMaxInstances = 64;

    SOUND_DESCRIPTOR();
    ~SOUND_DESCRIPTOR();
    SOUND_DESCRIPTOR(const SOUND_DESCRIPTOR&) = delete;
    SOUND_DESCRIPTOR& operator=(const SOUND_DESCRIPTOR&) = delete;

    float volume = 1.0f;        // default volume, linear
    bool looped = false;        // instances play looping
    float musicVolume = -1.0f;  // music factor while it plays (ducking); -1 unset
    float musicTime = 0.0f;     // seconds the music stays lowered; ducking only above 0
    char key = 0;               // PlayByKey's character; 0 none
    int32_t instanceCount = 1;  // "multi", 1..kMaxInstances
    std::vector<SoundInstance> instances;
    std::string name;
    float pitch = 0.0f;  // random pitch range; 0 none
    // Streams, per instance: refills that found no more data, the part last
    // refilled, the decoder. The decoders' presence marks a streamed sound.
    std::vector<int32_t> dry;
    std::vector<int32_t> parts;
    std::vector<std::unique_ptr<audio::OggStream>> decoders;
    uint32_t baseFrequency = 0;  // a whole-file buffer's rate (Hz)
    std::string file;            // streams: the file opened at each play
    std::vector<int32_t> handles;  // per instance: its handle once it played, else -1

    bool IsStreamed() const { return !decoders.empty(); }
    // Gives the decoders, counters and part indices of instanceCount
    // instances, kept within 1..kMaxInstances (a "stream" definition).
    void MakeStreamState();
    // Drops them: the sound is held whole.
    void DropStreamState();
};

class SoundManager : public Singleton<SoundManager> {
public:
    // The size of each of a stream buffer's four parts (bytes).
    static constexpr uint32_t kStreamPartBytes = 48000;

    SoundManager();
    // Waits while loading threads run, then releases every buffer and the device.
    virtual ~SoundManager();

    // Makes the sound device (once) and sets its cooperative level on the game
    // window when there is one; true when the device exists. The first failure
    // logs "no sound device". Called when a "Sounds" element begins and when
    // music starts.
    bool Init();
    platform::dsound::Device* GetDevice() const { return device_.load(std::memory_order_acquire); }

    // Makes the definition's buffers from the file at path and adds it under
    // name (the first definition of a name wins). False, with the log lines,
    // when the file cannot be read, or a sound that is not streamed gets no
    // buffer ("Can't load sound buffer:<path>", then "sound refused:<path>:
    // <reason>": the WAV reader's reason for a RIFF file, else vorbisfile's).
    // An instance count above kMaxInstances is cut to it, with the log
    // line "Sound multi capped:<name> <count> -> <kMaxInstances>".
    bool AddSound(std::unique_ptr<SOUND_DESCRIPTOR> record, const char* name, const char* path);

    // Plays the named sound (names ignore case); a volume below 0 means the
    // definition's own. The instance's handle, or -1: no device, disabled,
    // unknown name, every instance busy, or a stream that cannot be decoded.
    int32_t Play(const char* name, float volume);
    // Stops the instance (a stream's buffer is released); -1 does nothing.
    void Stop(int32_t handle);

    // The master volume (linear 0..1) of sounds started afterwards.
    void SetVolume(float volume) { volume_ = volume; }
    float GetVolume() const { return volume_; }

    // Focus lost: looping and streamed instances stop, one-shots play on muted.
    void Pause();
    // Focus back: they play again at their volumes.
    void Resume();
    // The player's switch: Enable resumes, Disable pauses; Play refuses while disabled.
    void Enable();
    void Disable();
    bool IsEnabled() const;

    // The per-frame refill of streamed instances (dt is not used).
    void Update(float dt);
    // Signal 5 (a slider's value committed): a control named "snd..." sets the
    // master volume when it is a horizontal slider, then "default" plays.
    void OnSliderCommitted(const void* control);
    // Plays, at their own volumes, the sounds whose key is key.
    void PlayByKey(char key);

    // Instance operations (nothing without a device or for an unknown handle).
    bool IsPlaying(int32_t handle);
    void SetInstanceVolume(int32_t handle, float volume);  // times the master volume
    void SetInstancePitch(int32_t handle, float factor);   // the base frequency times factor (NaN: no change)
    void Replay(int32_t handle);                           // whole-file sounds: from the start
    bool IsValidHandle(int32_t handle);

    // Tests: whether the manager is active (not paused), and the instance's
    // buffer (null: none).
    bool IsActive();
    platform::dsound::Buffer* GetInstanceBuffer(int32_t handle);
    // Tests: the definition of the name, or null.
    const SOUND_DESCRIPTOR* FindSound(const char* name);
    // Tests: every defined name, in the table's order.
    std::vector<std::string> SoundNames();

private:
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct Slot {
        SOUND_DESCRIPTOR* sound = nullptr;
        size_t index = 0;
    };

    SOUND_DESCRIPTOR* Find(const char* name);
    std::vector<SOUND_DESCRIPTOR*> AllSounds();
    int32_t PlayLocked(platform::dsound::Device* device, SOUND_DESCRIPTOR* sound, float volume);
    // Under the sound lock: the instance behind a handle, or null.
    const Slot* SlotOf(int32_t handle) const;
    SoundInstance* InstanceOf(int32_t handle);
    int32_t HandleOf(SOUND_DESCRIPTOR* sound, size_t index);
    void RemoveFromLoopList(int32_t handle);
    static void ReleaseBuffers(SOUND_DESCRIPTOR* sound);

    // The sound table (its own lock) and its definitions.
    platform::CriticalSection tableLock_{platform::kRankSoundTable, "sound table"};
    std::map<std::string, std::unique_ptr<SOUND_DESCRIPTOR>, NameLess> sounds_;

    // Under lock_.
    platform::CriticalSection lock_{platform::kRankSound, "sound"};
    std::vector<std::pair<int32_t, int32_t>> muted_;  // {handle, saved attenuation}
    bool active_ = true;
    std::vector<int32_t> loops_;
    math::random random_;
    bool enabled_ = true;
    std::vector<Slot> slots_;  // handle - 1 -> instance

    std::atomic<platform::dsound::Device*> device_{nullptr};
    std::mutex initMutex_;  // one device creation at a time (a leaf: nothing engine-side inside)
    bool reportedNoDevice_ = false;
    Signal sliderCommitted_;
    float volume_ = 0.75f;
};

// Plays the named effect through the sound manager; a volume below 0 means the
// sound's own. The handle of the playing instance, or -1.
int32_t PlaySoundEffect(const char* name, float volume);

// Hundredths of a decibel for a linear volume: -10000 at or below 0.00001,
// else (int)(3333.3 x log10(volume)) kept within -10000..0.
int32_t VolumeToAttenuation(float volume);
// 10 ^ (attenuation / 3333.3), attenuation in hundredths of a decibel, clamped
// to [0, 1]: 0 gives 1.0.
float AttenuationToVolume(int32_t attenuation);
