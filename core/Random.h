// Interpolation, packed-colour blending, angle conversion and the engine's
// Mersenne Twister generator.
#pragma once

#include <cstdint>

#include "core/Math.h"

namespace math {

// a when t < 0, else a + t * (b - a). No clamp above 1: t > 1 extrapolates.
// Serves float, int and vector2.
template <class T>
inline T Lerp(const T& a, const T& b, float t) {
    if (t < 0.0f) return a;
    return static_cast<T>(a + t * (b - a));
}

// Packed colours are ARGB: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
//
// The first colour when t < 0, the second when t > 1; otherwise per channel
// trunc(second * (1 - t)) + trunc(first * t). So t = 0 gives the second colour and
// t = 1 the first: to go from P to Q as t grows, pass (Q, P). A t that is no
// number reads as 0.
uint32_t LerpARGB(uint32_t first, uint32_t second, float t);

// Per channel Lerp<float> of the channels scaled to [0, 1], from first (t = 0) to
// second (t = 1); a channel past the ends keeps the low 8 bits of its value, and
// one that is no number or past the int range (a t of NaN or infinity) is 0.
uint32_t LerpColor(uint32_t first, uint32_t second, float t);

float DegreesToRadians(float degrees);
float RadiansToDegrees(float radians);

// MT19937 with the original (multiplier 69069) seeding; outputs have the top bit
// cleared. No lock: each generator belongs to one thread.
class random {
public:
    static constexpr int kWords = 624;
    static constexpr uint32_t kDefaultSeed = 4357;

    // Constant-initialised, so a global generator is ready before any dynamic
    // initialisation runs.
    constexpr random() : state_{}, index_(kWords) { Seed(kDefaultSeed); }

    // Seed 0 counts as the default seed. The next draw regenerates the block.
    constexpr void Seed(uint32_t seed) {
        state_[0] = seed != 0 ? seed : kDefaultSeed;
        for (int i = 1; i < kWords; ++i) state_[i] = state_[i - 1] * 69069u;
        index_ = kWords;
    }
    // Seeds with the millisecond clock.
    void SeedWithTime();

    // [0, 2^31 - 1].
    uint32_t Next();
    // Next() / 2^31 as a float, in [0, 1] (the top draws round to 1.0).
    float NextFloat();
    // NextFloat() - 0.5.
    float NextCentered();
    // a + Next() mod (b - a + 1) in unsigned arithmetic: [a, b] inclusive. When
    // the divisor wraps to 0 (b = a - 1) the result is a.
    uint32_t Range(uint32_t a, uint32_t b);
    // Next() mod n; 0 when n is 0.
    uint32_t Below(uint32_t n);

private:
    void Regenerate();

    uint32_t state_[kWords];
    int index_;
};

// The one global generator, default seed, never reseeded: it drives the cloth and
// rope simulations so their motion is the same on every run.
random& GlobalRandom();

}  // namespace math

// The angle conversions are also used unqualified.
using math::DegreesToRadians;
using math::RadiansToDegrees;
