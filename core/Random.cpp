/*
 * Blends packed colours channel by channel, converts angles in double precision and draws random
 * numbers from a block of state words. Next hands the block out word by word and has Regenerate
 * rebuild it once it is used up. The other draw methods each take exactly one value from Next,
 * whatever their arguments, so the sequence advances evenly.
 */
#include "core/Random.h"

namespace math {

namespace {

// Packed-colour channel shifts, alpha first.
constexpr int kShifts[4] = {24, 16, 8, 0};

uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFFu; }

// The single-precision value of pi, used in double precision.
constexpr double kPi = static_cast<double>(3.1415927f);

// Constant-initialised (random has a constexpr constructor), so it exists before
// any static constructor could ask for it.
random g_random;

}  // namespace

uint32_t LerpARGB(uint32_t first, uint32_t second, float t) {
    if (t < 0.0f) return first;
    if (t > 1.0f) return second;
    if (t != t) t = 0.0f;  // NaN: neither end, read as 0
    uint32_t result = 0;
    for (int shift : kShifts) {
        const float fromSecond = static_cast<float>(Channel(second, shift)) * (1.0f - t);
        const float fromFirst = static_cast<float>(Channel(first, shift)) * t;
        // Each product is truncated separately, so the sum stays within 255 and cannot carry into
        // the next channel: 255 and 255 at t = 0.5 give 127 + 127 = 254.
        const uint32_t value = static_cast<uint32_t>(fromSecond) + static_cast<uint32_t>(fromFirst);
        result |= value << shift;
    }
    return result;
}

uint32_t LerpColor(uint32_t first, uint32_t second, float t) {
    uint32_t result = 0;
    for (int shift : kShifts) {
        const float a = static_cast<float>(Channel(first, shift)) / 255.0f;
        const float b = static_cast<float>(Channel(second, shift)) / 255.0f;
        const int32_t value = math::TruncToInt(Lerp<float>(a, b, t) * 255.0f);
        // Going from 0 to 255 at t = 2 gives 510, which the mask cuts to 254.
        result |= (static_cast<uint32_t>(value) & 0xFFu) << shift;
    }
    return result;
}

float DegreesToRadians(float degrees) {
    return static_cast<float>(static_cast<double>(degrees) * kPi / 180.0);
}

float RadiansToDegrees(float radians) {
    return static_cast<float>(static_cast<double>(radians) * 180.0 / kPi);
}

void random::Regenerate() {
    constexpr int kM = 397;
    constexpr uint32_t kMatrix = 0x9908B0DFu;
    constexpr uint32_t kUpper = 0x80000000u;
    constexpr uint32_t kLower = 0x7FFFFFFFu;
    // Works in place, so the order matters: from i = 227 on, the word kM places ahead wraps round
    // to one already rebuilt in this pass.
    for (int i = 0; i < kWords; ++i) {
        const uint32_t y = (state_[i] & kUpper) | (state_[(i + 1) % kWords] & kLower);
        state_[i] = state_[(i + kM) % kWords] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }
    index_ = 0;
}

uint32_t random::Next() {
    if (index_ >= kWords) Regenerate();
    uint32_t y = state_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y & 0x7FFFFFFFu;
}

float random::NextFloat() { return static_cast<float>(Next()) / 2147483648.0f; }

float random::NextCentered() { return NextFloat() - 0.5f; }

uint32_t random::Range(uint32_t a, uint32_t b) {
    const uint32_t draw = Next();
    // For Range(3, 7) the span is 5, and a draw of 12 gives 3 + 2 = 5.
    const uint32_t span = b - a + 1u;
    if (span == 0) return a;
    return a + draw % span;
}

uint32_t random::Below(uint32_t n) {
    const uint32_t draw = Next();
    if (n == 0) return 0;
    return draw % n;
}

random& GlobalRandom() { return g_random; }

}  // namespace math
