// Runs a body at every kernel level this CPU has (platform::simd), restoring
// the environment's level afterwards.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/sys/Simd.h"

namespace testutil {

inline std::vector<platform::simd::Level> SimdLevels() {
    using platform::simd::Level;
    std::vector<Level> levels;
    for (Level l : {Level::Scalar, Level::Sse2, Level::Avx2})
        if (static_cast<int>(l) <= static_cast<int>(platform::simd::Best())) levels.push_back(l);
    return levels;
}

// Forces a level for the scope's lifetime.
class ForcedSimdLevel {
public:
    explicit ForcedSimdLevel(platform::simd::Level level) { platform::simd::ForceLevel(level); }
    ~ForcedSimdLevel() { platform::simd::ResetLevel(); }
    ForcedSimdLevel(const ForcedSimdLevel&) = delete;
    ForcedSimdLevel& operator=(const ForcedSimdLevel&) = delete;
};

}  // namespace testutil
