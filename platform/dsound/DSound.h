// Sound buffers shaped like the system's sound interface, a deterministic
// mixer of our own, and the outputs that play or capture what it mixes.
//
// Buffers hold PCM frames (8-bit unsigned or 16-bit signed, mono or stereo, any
// rate from 100 to 200000 Hz). The mixer takes the playing buffers in creation
// order, resamples each linearly from its rate (or its set frequency) to the
// output rate with a 32.32 fixed-point position, centres 8-bit samples, sends
// mono to both sides, applies the gain 10^(volume / 2000) (-10000: silence),
// sums in float, rounds and clamps to 16 bits. Play cursors advance by the
// frames consumed; a one-shot stops at its end (cursor back to 0), a looping
// buffer wraps. The same calls give the same samples on every machine.
//
// Threads: buffers may be used from any thread. Lock hands out a staging copy
// that Unlock commits under the mixer's mutex, so the output thread never reads
// bytes being written and never waits for a decoder; buffer calls hold that
// mutex only briefly and take nothing inside it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Com.h"
#include "platform/sys/Thread.h"
#include "platform/win/Window.h"

namespace platform::dsound {

// ---- result codes (our values) ----
constexpr Result DSERR_INVALIDPARAM = -0x8870;
constexpr Result DSERR_INVALIDCALL = -0x8871;
constexpr Result DSERR_CONTROLUNAVAIL = -0x8872;
constexpr Result DSERR_BADFORMAT = -0x8873;
constexpr Result DSERR_NODRIVER = -0x8874;
constexpr Result DSERR_NOAGGREGATION = -0x8875;

// ---- documented values ----
enum : uint32_t {
    DSBCAPS_CTRLFREQUENCY = 0x20,
    DSBCAPS_CTRLPAN = 0x40,
    DSBCAPS_CTRLVOLUME = 0x80,
    DSBCAPS_GLOBALFOCUS = 0x8000,
};
enum : uint32_t {
    DSBSTATUS_PLAYING = 1,
    DSBSTATUS_BUFFERLOST = 2,  // never reported: buffers are never lost
    DSBSTATUS_LOOPING = 4,
};
enum : uint32_t { DSBPLAY_LOOPING = 1 };
enum : uint32_t { DSBLOCK_ENTIREBUFFER = 2 };
constexpr int32_t DSBVOLUME_MIN = -10000;  // hundredths of a decibel; the minimum is silence
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 200000;
// Cooperative level (our value; accepted, no effect).
constexpr uint32_t DSSCL_PRIORITY = 2;
constexpr uint16_t WAVE_FORMAT_PCM = 1;
// The largest buffer (bytes).
constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

#pragma pack(push, 1)
// The 18-byte wave format record, as a RIFF "fmt " chunk stores it.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18, "WaveFormat is the 18-byte record");

struct BufferDesc {
    uint32_t size = 36;  // not checked
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    uint32_t reserved = 0;
    const WaveFormat* format = nullptr;
    Guid algorithm3d;
};

extern const Guid IID_SoundBuffer;
extern const Guid IID_SoundBuffer8;
extern const Guid IID_SoundDevice;
extern const Guid IID_SoundDevice8;

class Mixer;
namespace detail {
struct Voice;
}

// A sound buffer: a ring of PCM frames with a play cursor. New buffers hold
// silence. Cursors and offsets are in bytes.
class Buffer : public Unknown {
public:
    Result QueryInterface(const Guid& iid, void** out) override;  // + IID_SoundBuffer, IID_SoundBuffer8

    // DSBSTATUS_PLAYING while playing, with DSBSTATUS_LOOPING when looping.
    Result GetStatus(uint32_t* status);
    // Play cursor; the write cursor is one mix block (1024 output frames) ahead.
    Result GetCurrentPosition(uint32_t* play, uint32_t* write);
    // Rounds down to a whole frame; beyond the end fails.
    Result SetCurrentPosition(uint32_t bytes);
    // Starts (or goes on) from the play cursor; DSBPLAY_LOOPING loops.
    Result Play(uint32_t reserved, uint32_t priority, uint32_t flags);
    Result Stop();     // keeps the position: Play goes on from there
    Result Restore();  // buffers are never lost: S_OK

    // A staging copy of [offset, offset + bytes), split in two where it wraps
    // (DSBLOCK_ENTIREBUFFER: the whole buffer). One lock at a time. Unlock
    // commits the first n1 bytes of the first part and n2 of the second: fewer
    // than were locked leaves the rest as it was.
    Result Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2, uint32_t flags);
    Result Unlock(void* p1, uint32_t n1, void* p2, uint32_t n2);

    // -10000..0 (hundredths of a decibel); needs DSBCAPS_CTRLVOLUME.
    Result SetVolume(int32_t volume);
    Result GetVolume(int32_t* volume);
    // 100..200000 Hz; needs DSBCAPS_CTRLFREQUENCY (else DSERR_CONTROLUNAVAIL
    // and nothing changes). GetFrequency answers the set rate, else the format's.
    Result SetFrequency(uint32_t hz);
    Result GetFrequency(uint32_t* hz);

    // The buffer's size in bytes and its format.
    uint32_t Bytes() const;
    const WaveFormat& Format() const;

private:
    friend class Device;
    Buffer(std::shared_ptr<detail::Voice> voice, uint32_t flags);
    ~Buffer() override;

    std::shared_ptr<detail::Voice> voice_;
    uint32_t flags_;
};

// The sound device: makes buffers. Any number may exist; they share one output.
class Device : public Unknown {
public:
    Result QueryInterface(const Guid& iid, void** out) override;  // + IID_SoundDevice, IID_SoundDevice8
    Result SetCooperativeLevel(win::WindowHandle window, uint32_t level);  // accepted, no effect
    // PCM (tag 1), 1-2 channels, 8 or 16 bits, 100..200000 Hz, block align =
    // channels x bits / 8, at least one frame and at most DSBSIZE_MAX bytes;
    // anything else fails (DSERR_BADFORMAT, DSERR_INVALIDPARAM). No aggregation.
    Result CreateSoundBuffer(const BufferDesc* desc, Buffer** out, Unknown* outer);

private:
    friend Result Create(const Guid*, Device**, Unknown*);
    Device() = default;
    ~Device() override = default;
};

// What a device refuses in a format, in words ("format tag 3 (only PCM, 1,
// plays)", "6 channels (1 or 2 play)"...); empty when the device plays it.
// Buffer creation refuses exactly the formats this describes.
std::string FormatProblem(const WaveFormat& format);

// Makes a device for the default output (the device id is not used). The
// output opens at the first creation (from any thread) and stays open until
// Shutdown or SetOutputFactory; when it cannot open, creation fails
// (DSERR_NODRIVER) and a later creation tries again.
Result Create(const Guid* device, Device** out, Unknown* outer);

// The deterministic mixer (one per process). Outputs call Render.
class Mixer {
public:
    static constexpr uint32_t kBlockFrames = 1024;  // mixed at once (larger asks run in blocks)
    static Mixer& Instance();

    // Mixes the next frames of every playing buffer into interleaved stereo.
    void Render(int16_t* stereo, uint32_t frames);
    uint32_t Rate() const;
    void SetRate(uint32_t rate);      // the open output's rate
    uint64_t FramesRendered() const;  // since the process started

private:
    Mixer() = default;
};

// The output the mixer plays to.
class IAudioOutput {
public:
    static constexpr uint32_t kWishedRate = 48000;  // the rate Open is asked for

    virtual ~IAudioOutput() = default;
    // Opens the output; rate comes in as the wish (48000) and goes out as the
    // output's rate. False when there is no output to open.
    virtual bool Open(uint32_t& rate) = 0;
    // Starts pulling mixed frames from the mixer.
    virtual void Start(Mixer& mixer) = 0;
    // Stops pulling; the mixer is not called again.
    virtual void Close() = 0;
};

// The output without a sound card, at 48000 Hz.
//  Manual: nothing moves until Pump, which mixes exactly the frames asked for.
//  Clocked: a worker thread mixes 480 frames per 10 ms of the platform clock,
//  from the open onwards; under a virtual clock the capture's time is the
//  clock's (its first frames, before the open, are silence), so a sound started
//  at clock time t begins t ms into the capture. With a WAV path the capture is
//  kept and written there (16-bit stereo) when the output closes.
class NullOutput : public IAudioOutput {
public:
    enum Mode { Manual, Clocked };
    static constexpr uint32_t kRate = kWishedRate;

    explicit NullOutput(Mode mode = Manual, std::string wavPath = std::string());
    ~NullOutput() override;
    bool Open(uint32_t& rate) override;
    void Start(Mixer& mixer) override;
    void Close() override;

    // Manual: mixes frames now and appends them (interleaved stereo) to
    // *capture when given. 0 unless started; Clocked: 0.
    uint32_t Pump(uint32_t frames, std::vector<int16_t>* capture = nullptr);
    uint64_t FramesMixed() const;        // including the silence before the open
    std::vector<int16_t> Captured() const;  // Clocked with a WAV path: everything so far

private:
    struct State;
    std::shared_ptr<State> state_;  // shared with the Clocked worker
    std::unique_ptr<Thread> worker_;
};

// Chooses the output that the next opening uses (null: none, so devices cannot
// be created). Closes the open output first.
void SetOutputFactory(std::function<std::unique_ptr<IAudioOutput>()> factory);
// The open output, or null (tests reach their NullOutput through it).
IAudioOutput* CurrentOutput();

// The sound library's own error lines (ALSA's, under SDL's output): every
// line goes to the debug output, and the first kKeptLibraryErrors of the
// process are kept besides for the game's log, which takes them with its
// line that no sound device opened. Any thread.
constexpr size_t kKeptLibraryErrors = 5;
void NoteLibraryError(const std::string& line);
// The kept lines not taken yet, in order; they are taken once.
std::vector<std::string> TakeLibraryErrors();

// Layer start-up and shut-down (platform::Init and Shutdown).
// QH_AUDIO names a row of the outputs' table (Outputs.h; unset: the default
// row; another value: a line on stderr and the default) and starts what that
// output needs. QH_AUDIO_WAV=path goes to an output that writes a capture.
void InitFromEnvironment();
// Closes the open output (the null output then writes its capture) and drops
// the factory. A capture file asked for but never opened is reported on stderr.
void Shutdown();

// WAV files of 16-bit PCM (captures, qhwav). Write replaces the file atomically.
bool WriteWav16(const std::string& path, uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples,
                std::string* error);
// Reads a PCM WAV file (8 or 16 bits; 8-bit samples are centred and scaled to
// 16 bits). False, with the reason, for anything else.
bool ReadWav16(const std::string& path, uint32_t* rate, uint16_t* channels, std::vector<int16_t>* samples,
               std::string* error);

}  // namespace platform::dsound
