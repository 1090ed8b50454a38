/*
 * Gives callers a handle on one mixer voice: its calls set the play state, cursor, volume and
 * rate, and the next render acts on them. The voice joins the mixer's list in the constructor and
 * leaves it in the destructor. Playback fields are touched under the mixer mutex, staging fields
 * under the voice's own lockMutex. Sample data goes in through a pair of calls: Lock copies a
 * range to staging, the caller edits it, and Unlock puts it where the next render reads it.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/dsound/Internal.h"

namespace platform::dsound {

using detail::MixerMutex;
using detail::Voice;

const Guid IID_SoundBuffer = {0x2B6E93D1, 0x5C0A, 0x4F27, {0x8E, 0x14, 0x61, 0xA9, 0x03, 0xD7, 0x4C, 0x55}};
const Guid IID_SoundBuffer8 = {0x2B6E93D2, 0x5C0A, 0x4F27, {0x8E, 0x14, 0x61, 0xA9, 0x03, 0xD7, 0x4C, 0x55}};

Buffer::Buffer(std::shared_ptr<Voice> voice, uint32_t flags) : voice_(std::move(voice)), flags_(flags) {
    detail::AddVoice(voice_.get());
}

// The mixer holds a raw pointer, so the voice must leave its list before voice_ lets go; the
// destructor body runs before the members are destroyed.
Buffer::~Buffer() { detail::RemoveVoice(voice_.get()); }

Result Buffer::QueryInterface(const Guid& iid, void** out) {
    if (out && (iid == IID_SoundBuffer || iid == IID_SoundBuffer8)) {
        AddRef();
        *out = this;
        return S_OK;
    }
    return Unknown::QueryInterface(iid, out);
}

Result Buffer::GetStatus(uint32_t* status) {
    if (!status) return DSERR_INVALIDPARAM;
    // The mixer clears the status when a one-shot ends, so the answer can change without a Stop.
    std::lock_guard<std::mutex> lock(MixerMutex());
    *status = voice_->status;
    return S_OK;
}

Result Buffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    if (!play && !write) return DSERR_INVALIDPARAM;
    const Voice& v = *voice_;
    uint64_t frame, rate;
    {
        // One lock for both values, so that cursor and rate belong together. The frame count and
        // block align used below are fixed at creation and need no lock.
        std::lock_guard<std::mutex> lock(MixerMutex());
        frame = v.position >> 32;
        rate = v.frequency ? v.frequency : v.format.samplesPerSec;
    }
    const uint32_t playBytes = static_cast<uint32_t>(frame) * v.format.blockAlign;
    if (play) *play = playBytes;
    if (write) {
        const uint64_t outputRate = Mixer::Instance().Rate();
        // One mix block in the buffer's own frames, rounded up: 44100 Hz into 48000 gives 940.8,
        // so 941.
        const uint64_t ahead = (Mixer::kBlockFrames * rate + outputRate - 1) / outputRate;
        *write = static_cast<uint32_t>((frame + ahead) % v.frames) * v.format.blockAlign;
    }
    return S_OK;
}

Result Buffer::SetCurrentPosition(uint32_t bytes) {
    Voice& v = *voice_;
    if (bytes >= v.bytes) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(MixerMutex());
    // Bytes after the last whole frame have no cursor of their own: in 10 bytes of 4-byte frames,
    // byte 9 gives frame 2, held to 1. The shift leaves the fraction at zero.
    v.position = static_cast<uint64_t>(std::min(bytes / v.format.blockAlign, v.frames - 1)) << 32;
    return S_OK;
}

Result Buffer::Play(uint32_t, uint32_t, uint32_t flags) {
    std::lock_guard<std::mutex> lock(MixerMutex());
    // Replaces the whole status: Play without the looping flag turns a looping buffer into a
    // one-shot.
    voice_->status = DSBSTATUS_PLAYING | ((flags & DSBPLAY_LOOPING) ? DSBSTATUS_LOOPING : 0u);
    return S_OK;
}

Result Buffer::Stop() {
    std::lock_guard<std::mutex> lock(MixerMutex());
    voice_->status = 0;
    return S_OK;
}

Result Buffer::Restore() { return S_OK; }

Result Buffer::Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2,
                    uint32_t flags) {
    if (!p1 || !n1) return DSERR_INVALIDPARAM;
    Voice& v = *voice_;
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = v.bytes;
    }
    if (offset >= v.bytes || bytes == 0 || bytes > v.bytes) return DSERR_INVALIDPARAM;
    // In a 1000-byte buffer, 300 bytes from offset 900 split into 100 up to the end and 200 from
    // the start.
    const uint32_t first = std::min(bytes, v.bytes - offset);
    const uint32_t second = bytes - first;
    if (second > 0 && (!p2 || !n2)) return DSERR_INVALIDPARAM;

    std::lock_guard<std::mutex> lock(v.lockMutex);
    if (v.locked) return DSERR_INVALIDCALL;
    // Only Unlock writes the data, and it holds lockMutex: reading it here
    // needs no mixer mutex.
    try {
        // Done before locked is set, so a failed allocation leaves the buffer free for another
        // Lock.
        v.staging.resize(bytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(v.staging.data(), v.data.data() + offset, first);
    if (second) std::memcpy(v.staging.data() + first, v.data.data(), second);
    v.locked = true;
    v.lockOffset = offset;
    v.lockFirst = first;
    v.lockSecond = second;
    *p1 = v.staging.data();
    *n1 = first;
    if (p2) *p2 = second ? v.staging.data() + first : nullptr;
    if (n2) *n2 = second;
    return S_OK;
}

Result Buffer::Unlock(void* p1, uint32_t n1, void* p2, uint32_t n2) {
    Voice& v = *voice_;
    // lockMutex comes first, the mixer mutex second. A render never takes lockMutex, so the two
    // cannot deadlock.
    std::lock_guard<std::mutex> lock(v.lockMutex);
    if (!v.locked) return DSERR_INVALIDCALL;
    uint8_t* staging = v.staging.data();
    // A refused call leaves the lock in place, and the caller can still Unlock with the right
    // pointers and counts.
    if (p1 != staging || n1 > v.lockFirst) return DSERR_INVALIDPARAM;
    if (n2 > 0 && (p2 != staging + v.lockFirst || n2 > v.lockSecond)) return DSERR_INVALIDPARAM;
    // Here staging is exactly as long as data, so the swap keeps the size that the mixer's
    // indexing relies on.
    const bool whole = v.lockOffset == 0 && n1 == v.bytes;
    {
        std::lock_guard<std::mutex> mix(MixerMutex());
        if (whole) {
            v.data.swap(v.staging);  // the whole buffer: no copy under the mutex
        } else {
            std::memcpy(v.data.data() + v.lockOffset, staging, n1);
            if (n2) std::memcpy(v.data.data(), staging + v.lockFirst, n2);
        }
    }
    // Freed after the mixer mutex is released, so no render waits for it. A partial commit keeps
    // staging's memory for the next Lock.
    if (whole) std::vector<uint8_t>().swap(v.staging);  // the old data
    v.locked = false;
    return S_OK;
}

Result Buffer::SetVolume(int32_t volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    // Worked out before locking, to keep the power function out of the mixer's way.
    const float gain = detail::GainOf(volume);
    std::lock_guard<std::mutex> lock(MixerMutex());
    voice_->volume = volume;
    voice_->gain = gain;
    return S_OK;
}

Result Buffer::GetVolume(int32_t* volume) {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> lock(MixerMutex());
    *volume = voice_->volume;
    return S_OK;
}

Result Buffer::SetFrequency(uint32_t hz) {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(MixerMutex());
    // The cursor counts the buffer's own frames, so a new rate changes the step from the next
    // render on without moving it.
    voice_->frequency = hz;
    return S_OK;
}

Result Buffer::GetFrequency(uint32_t* hz) {
    // Answered without the frequency control too: callers read a whole
    // file's base rate from any buffer.
    if (!hz) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(MixerMutex());
    *hz = voice_->frequency ? voice_->frequency : voice_->format.samplesPerSec;
    return S_OK;
}

uint32_t Buffer::Bytes() const { return voice_->bytes; }

const WaveFormat& Buffer::Format() const { return voice_->format; }

}  // namespace platform::dsound
