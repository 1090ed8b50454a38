// Inside the sound layer: the mixer's voices and their shared state.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/dsound/DSound.h"

namespace platform::dsound::detail {

// What a buffer is to the mixer. Fields marked (mix) are read and written only
// under the mixer mutex; the lock fields only under lockMutex.
struct Voice {
    WaveFormat format;
    uint32_t bytes = 0;
    uint32_t frames = 0;
    std::vector<uint8_t> data;  // (mix) written by Unlock under both mutexes
    uint64_t position = 0;      // (mix) frames, 32.32 fixed point
    uint32_t status = 0;        // (mix) DSBSTATUS_*
    int32_t volume = 0;         // (mix)
    float gain = 1.0f;          // (mix) 10^(volume / 2000)
    uint32_t frequency = 0;     // (mix) set rate; 0: the format's

    std::mutex lockMutex;
    bool locked = false;
    uint32_t lockOffset = 0, lockFirst = 0, lockSecond = 0;
    std::vector<uint8_t> staging;
};

// The mixer mutex: held briefly by buffer calls and by a render; nothing else
// is taken while it is held.
std::mutex& MixerMutex();
// Voices join at creation and leave at destruction (order kept).
void AddVoice(Voice* voice);
void RemoveVoice(Voice* voice);
// The gain of a volume; -10000 and below give exactly 0.
float GainOf(int32_t volume);

}  // namespace platform::dsound::detail
