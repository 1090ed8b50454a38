// The soak's flatness rule on synthetic series.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/soak/SoakRule.h"

namespace {

// Feeds synthetic sample series to soak::IsFlat and compares its verdict with the expected one.
// Straight-line series come from Series, and a few are bent by hand to place growth in the
// warm-up, the first half or the very last sample.
std::vector<uint64_t> Series(size_t n, uint64_t base, uint64_t step) {
    std::vector<uint64_t> s;
    for (size_t i = 0; i < n; ++i) s.push_back(base + step * i);
    return s;
}

TEST(Flat, Series) {
    struct Case {
        const char* name;
        std::vector<uint64_t> series;
        uint64_t slack;
        bool flat;
    };
    std::vector<uint64_t> spike = Series(12, 1000, 0);
    spike[4] = 5000;  // early in the measured part: the second half stays below it
    std::vector<uint64_t> warmup = Series(12, 50000000, 0);
    for (size_t i = 0; i < 3; ++i) warmup[i] = 1000 * (i + 1);  // growth while warming up only
    std::vector<uint64_t> late = Series(12, 1000, 0);
    late[11] = 1001;
    // With zero slack one extra count matters: late ends at 1001 after eleven samples of 1000 and
    // must fail. The same 100 KiB step passes kHeapSlack over 12 samples (1100 KiB of growth) but
    // not over 200 (19900 KiB).
    const Case cases[] = {
        {"flat counts", Series(12, 40, 0), 0, true},
        {"+100 KiB per sample, within the slack", Series(12, 10u << 20, 100u << 10), soak::kHeapSlack, true},
        {"+100 KiB per sample over 200 samples", Series(200, 10u << 20, 100u << 10), soak::kHeapSlack, false},
        {"a count growing by one per sample", Series(12, 40, 1), 0, false},
        {"a first-half spike", spike, 0, true},
        {"warm-up growth", warmup, 0, true},
        {"one more at the end", late, 0, false},
        {"too short to tell", Series(3, 1, 100), 0, true},
        {"four samples growing", Series(4, 1, 100), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(soak::IsFlat(c.series, c.slack), c.flat);
    }
}

}  // namespace
