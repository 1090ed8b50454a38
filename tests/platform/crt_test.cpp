/*
 * Checks the random sequence, its state per thread, and the sign of case-insensitive comparisons.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/base/Crt.h"

TEST(Crt, RandMatchesTheWindowsRuntimeSequence) {
    platform::Srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) EXPECT_EQ(platform::Rand(), e);
    // Seeding again must restart the sequence, not continue it.
    platform::Srand(1);
    EXPECT_EQ(platform::Rand(), 41);
}

TEST(Crt, EachThreadStartsUnseeded) {
    platform::Srand(12345);
    platform::Rand();
    int first = -1;
    // The new thread yields the first value of seed 1, untouched by the caller's seed 12345.
    std::thread([&] { first = platform::Rand(); }).join();
    EXPECT_EQ(first, 41);
}

TEST(Crt, StricmpFoldsAsciiToLowerCaseAndComparesUnsigned) {
    EXPECT_EQ(platform::Stricmp("Data", "dATA"), 0);
    EXPECT_LT(platform::Stricmp("_", "a"), 0);     // '_' (95) < 'a' (97), though 'A' (65) < '_'
    EXPECT_LT(platform::Stricmp("_", "A"), 0);
    EXPECT_GT(platform::Stricmp("\xE9", "z"), 0);  // bytes above 127 are unsigned
    EXPECT_LT(platform::Stricmp("ab", "abc"), 0);
}
