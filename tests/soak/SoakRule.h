// The soak's flatness rule on sampled series (one value per sample, every
// 500 frames): the first quarter is warm-up; of the rest, the second half's
// maximum may not exceed the first half's (counts), or by at most a slack
// (the heap: 4 MiB).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace soak {

inline bool IsFlat(const std::vector<uint64_t>& series, uint64_t slack) {
    // Fewer than four samples: no warm-up quarter to leave out, too short to tell.
    if (series.size() < 4) return true;
    const size_t start = series.size() / 4;
    const size_t rest = series.size() - start;
    const size_t middle = start + rest / 2;
    const uint64_t first = *std::max_element(series.begin() + static_cast<std::ptrdiff_t>(start),
                                             series.begin() + static_cast<std::ptrdiff_t>(middle));
    const uint64_t second = *std::max_element(series.begin() + static_cast<std::ptrdiff_t>(middle), series.end());
    return second <= first + slack;
}

constexpr uint64_t kHeapSlack = 4u << 20;

}  // namespace soak
