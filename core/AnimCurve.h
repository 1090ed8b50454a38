// Key curves of the keyframe animations: keys {time, value} sorted by time,
// evaluated linearly or as steps at a normalised progress t. One curve type per
// key type: vectors, floats, packed ARGB colour words and integers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "core/Random.h"

namespace math {

template <class T>
struct animKey {
    float t;
    T value;
};

// The file map stores keys as these exact byte counts.
static_assert(sizeof(animKey<float>) == 8, "float keys are 8 bytes");
static_assert(sizeof(animKey<int32_t>) == 8, "int keys are 8 bytes");
static_assert(sizeof(animKey<uint32_t>) == 8, "colour keys are 8 bytes");
static_assert(sizeof(animKey<vector2>) == 12, "vector keys are 12 bytes");

// The blend of two neighbouring keys at f in [0, 1].
inline float BlendKeys(float a, float b, float f) { return a + (b - a) * f; }
inline vector2 BlendKeys(const vector2& a, const vector2& b, float f) { return a + (b - a) * f; }
// Integers step toward zero: a + trunc((b - a) * f), so between a 1 key and a
// 0 key the value stays 1 until the 0 key is reached.
inline int32_t BlendKeys(int32_t a, int32_t b, float f) {
    const float change = static_cast<float>(static_cast<int64_t>(b) - a) * f;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) + static_cast<int64_t>(change)));
}
// Colours per byte: trunc(earlier * (1 - f)) + trunc(later * f).
inline uint32_t BlendKeys(uint32_t a, uint32_t b, float f) { return LerpARGB(b, a, f); }

template <class T>
class animCurve {
public:
    using Key = animKey<T>;

    animCurve() = default;
    animCurve(const animCurve&) = default;
    animCurve& operator=(const animCurve&) = default;
    virtual ~animCurve() = default;

    void AddKey(float t, const T& value) { keys_.push_back(Key{t, value}); }
    // n keys at time 0 with default values, to be filled in place.
    void SetKeyCount(size_t n) { keys_.assign(n, Key{0.0f, T()}); }
    int32_t GetKeyCount() const { return static_cast<int32_t>(keys_.size()); }
    bool HasKeys() const { return !keys_.empty(); }
    const std::vector<Key>& GetKeys() const { return keys_; }
    std::vector<Key>& GetKeys() { return keys_; }

    // Sorts the keys by time (a NaN time after every number, so the order stays
    // strict and weak) and, when normalise is set, divides every time by the
    // last one; a last time of 0 or not finite leaves the times as they are.
    void Finish(bool normalise) {
        std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return TimeBefore(a.t, b.t); });
        if (!normalise || keys_.empty()) return;
        const float last = keys_.back().t;
        if (last == 0.0f || !std::isfinite(last)) return;
        for (Key& k : keys_) k.t /= last;
    }

    // Linear: the first value at t <= 0, the last at t >= 1, else the blend of
    // the keys around t. Only called on a curve with keys.
    T Evaluate(float t) const {
        const size_t n = keys_.size();
        if (t <= 0.0f) return keys_[0].value;
        if (t >= 1.0f) return keys_[n - 1].value;
        size_t i = 0;
        while (i < n && !(t < keys_[i].t)) ++i;
        if (i == n) return keys_[n - 1].value;
        if (i == 0) return keys_[0].value;
        const Key& a = keys_[i - 1];
        const Key& b = keys_[i];
        float f = (t - a.t) / (b.t - a.t);
        // Infinite key times give no meaningful fraction; keep it in range.
        if (!(f >= 0.0f)) f = 0.0f;
        if (f > 1.0f) f = 1.0f;
        return BlendKeys(a.value, b.value, f);
    }

    // Step: the first value below 0, the last above 1, else the value of the
    // last key whose time is <= t (the first key when none is).
    T EvaluateStep(float t) const {
        if (t < 0.0f) return keys_[0].value;
        if (t > 1.0f) return keys_.back().value;
        size_t index = 0;
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i].t <= t) index = i;
        return keys_[index].value;
    }

private:
    static bool TimeBefore(float a, float b) {
        if (std::isnan(a)) return false;
        if (std::isnan(b)) return true;
        return a < b;
    }

    std::vector<Key> keys_;
};

}  // namespace math
