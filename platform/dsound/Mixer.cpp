// The deterministic mixer: every playing buffer, in creation order, resampled
// linearly to the output rate and summed in float.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/dsound/Internal.h"

namespace platform::dsound {

namespace detail {

namespace {

// The mutex guards the voice list and the voices' playback fields. rate and framesRendered are
// atomic so that Rate and FramesRendered can read them without waiting for a render.
struct MixerState {
    std::mutex mutex;
    std::vector<Voice*> voices;  // creation order
    std::atomic<uint32_t> rate{NullOutput::kRate};
    std::atomic<uint64_t> framesRendered{0};
};

MixerState& State() {
    static MixerState* state = new MixerState;  // outlives every static that may still hold a buffer
    return *state;
}

constexpr float kFraction = 1.0f / 4294967296.0f;  // 2^-32

template <int Bits, int Channels>
inline float SampleAt(const uint8_t* data, uint32_t frame, int channel) {
    // Counts samples, not bytes: frame 3, channel 1 of a stereo buffer is sample 7.
    const size_t index = static_cast<size_t>(frame) * Channels + channel;
    if constexpr (Bits == 8) {
        // Centres and scales to the 16-bit range: 0 gives -32768, 128 gives 0 and 255 gives 32512.
        return static_cast<float>((static_cast<int>(data[index]) - 128) * 256);
    } else {
        int16_t v;
        std::memcpy(&v, data + index * 2, sizeof v);
        return static_cast<float>(v);
    }
}

// Moves a silent voice as far as mixing it would have.
void SkipVoice(Voice& v, uint32_t frames, uint64_t step) {
    const uint64_t end = static_cast<uint64_t>(v.frames) << 32;
    // One multiplication stands for the per-frame steps, so a muted sound still ends on time and
    // is at the right place when its volume comes back.
    const uint64_t pos = v.position + step * frames;
    if (pos < end) {
        v.position = pos;
    } else if (v.status & DSBSTATUS_LOOPING) {
        v.position = pos % end;
    } else {
        v.status = 0;
        v.position = 0;
    }
}

template <int Bits, int Channels>
void MixVoice(Voice& v, float* acc, uint32_t frames, uint64_t step) {
    const uint8_t* data = v.data.data();
    const uint32_t n = v.frames;
    const uint64_t end = static_cast<uint64_t>(n) << 32;
    const bool loop = (v.status & DSBSTATUS_LOOPING) != 0;
    const float gain = v.gain;
    uint64_t pos = v.position;
    for (uint32_t k = 0; k < frames; ++k) {
        if (pos >= end) {
            if (!loop) break;
            // A remainder, not one subtraction: a step can pass a short buffer more than once, as
            // with a single frame played at 96000 Hz into 48000.
            pos %= end;
        }
        const uint32_t i = static_cast<uint32_t>(pos >> 32);
        // The sample after the last: the first again when looping, else the last held.
        const uint32_t j = i + 1 < n ? i + 1 : (loop ? 0 : i);
        // The cast keeps the low 32 bits, the fraction between frames i and j: 0x80000000 gives
        // 0.5.
        const float f = static_cast<float>(static_cast<uint32_t>(pos)) * kFraction;
        const float l0 = SampleAt<Bits, Channels>(data, i, 0);
        const float l = (l0 + (SampleAt<Bits, Channels>(data, j, 0) - l0) * f) * gain;
        if constexpr (Channels == 2) {
            const float r0 = SampleAt<Bits, Channels>(data, i, 1);
            const float r = (r0 + (SampleAt<Bits, Channels>(data, j, 1) - r0) * f) * gain;
            acc[2 * k] += l;
            acc[2 * k + 1] += r;
        } else {
            acc[2 * k] += l;
            acc[2 * k + 1] += l;
        }
        pos += step;
    }
    // Checked again after the loop, since the last step may reach the end. A one-shot then stops
    // in this render, and the stored position stays below the end, as GetCurrentPosition expects.
    if (pos >= end) {
        if (loop) {
            pos %= end;
        } else {
            // A one-shot at its end stops, its cursor back at the start.
            v.status = 0;
            pos = 0;
        }
    }
    v.position = pos;
}

// 32.32 frames of the voice per output frame, rounded up so that n output
// frames consume exactly floor(n x rate / output rate) frames.
uint64_t StepOf(const Voice& v, uint32_t outputRate) {
    const uint64_t rate = v.frequency ? v.frequency : v.format.samplesPerSec;
    // 44100 Hz into 48000 gives 3946001203.2, rounded up to 3946001204. After 480 output frames
    // the position is then in frame 441; rounded down, it would still be in 440.
    return ((rate << 32) + outputRate - 1) / outputRate;
}

void MixInto(Voice& v, float* acc, uint32_t frames, uint32_t outputRate) {
    const uint64_t step = StepOf(v, outputRate);
    // GainOf gives an exact zero at the minimum volume, so this comparison catches muted voices.
    if (v.gain == 0.0f || v.frames == 0) {
        SkipVoice(v, frames, step);
        return;
    }
    const bool stereo = v.format.channels == 2;
    // The format is chosen once per block, which keeps these branches out of the sample loop.
    if (v.format.bitsPerSample == 8) {
        if (stereo)
            MixVoice<8, 2>(v, acc, frames, step);
        else
            MixVoice<8, 1>(v, acc, frames, step);
    } else {
        if (stereo)
            MixVoice<16, 2>(v, acc, frames, step);
        else
            MixVoice<16, 1>(v, acc, frames, step);
    }
}

}  // namespace

std::mutex& MixerMutex() { return State().mutex; }

void AddVoice(Voice* voice) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().voices.push_back(voice);
}

void RemoveVoice(Voice* voice) {
    // Waits for a render in progress; once this returns, no render holds the pointer and the voice
    // may be freed.
    std::lock_guard<std::mutex> lock(State().mutex);
    auto& voices = State().voices;
    // Keeps the order of the others: float sums depend on the order of addition, and the output
    // must be repeatable.
    voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end());
}

float GainOf(int32_t volume) {
    // The formula alone would give 0.00001 at -10000, not silence. At -2000 it gives 0.1.
    if (volume <= DSBVOLUME_MIN) return 0.0f;
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

}  // namespace detail

Mixer& Mixer::Instance() {
    static Mixer* mixer = new Mixer;
    return *mixer;
}

void Mixer::Render(int16_t* stereo, uint32_t frames) {
    detail::MixerState& state = detail::State();
    float acc[2 * kBlockFrames];
    // Held for the whole call, so a change made by a buffer call takes effect between renders, not
    // inside one.
    std::lock_guard<std::mutex> lock(state.mutex);
    const uint32_t rate = state.rate.load();
    uint32_t left = frames;
    while (left > 0) {
        // 2500 frames run as 1024, 1024 and 452, since acc holds one block.
        const uint32_t n = std::min(left, kBlockFrames);
        std::fill(acc, acc + 2 * n, 0.0f);
        for (detail::Voice* v : state.voices)
            if (v->status & DSBSTATUS_PLAYING) detail::MixInto(*v, acc, n, rate);
        for (uint32_t i = 0; i < 2 * n; ++i) {
            // Clamped after the sum, so loud voices that cancel out do not clip, and before
            // rounding, so the value fits 16 bits.
            const float s = std::clamp(acc[i], -32768.0f, 32767.0f);
            stereo[i] = static_cast<int16_t>(std::lrint(s));
        }
        stereo += 2 * n;
        left -= n;
    }
    // Counts the frames asked for, whether or not a voice was playing.
    state.framesRendered += frames;
}

uint32_t Mixer::Rate() const { return detail::State().rate.load(); }

void Mixer::SetRate(uint32_t rate) {
    // Waits for a render in progress, so the rate does not change in the middle of one.
    std::lock_guard<std::mutex> lock(detail::State().mutex);
    detail::State().rate.store(rate);
}

uint64_t Mixer::FramesRendered() const { return detail::State().framesRendered.load(); }

}  // namespace platform::dsound
