/*
 * Checks the interpolation helpers against worked values, then the random generator against fixed
 * numbers, the standard library's Mersenne Twister and itself. Each generator test seeds its own
 * object or uses the default seed, so its draws repeat exactly from run to run. Several tests keep
 * a second generator in step with the first, which makes the number of draws per call part of what
 * is checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <sstream>

#include "core/Random.h"
#include "platform/sys/Clock.h"

// Always qualified: the C library declares a ::random of its own.
using Mt = math::random;

// ---------------------------------------------------------------- interpolation

TEST(Lerp, ClampsBelowZeroAndExtrapolatesAboveOne) {
    struct Case {
        float t, expected;
    };
    // Only the lower end is clamped: 1.5 gives 2 + 2 * 1.5 = 5, beyond the second value.
    const Case cases[] = {{-0.1f, 2.0f}, {-100.0f, 2.0f}, {0.0f, 2.0f}, {0.5f, 3.0f}, {1.0f, 4.0f}, {1.5f, 5.0f}};
    for (const Case& c : cases) EXPECT_EQ(math::Lerp<float>(2.0f, 4.0f, c.t), c.expected) << "t " << c.t;

    // 5.8 is cut to 5, not rounded to 6.
    EXPECT_EQ(math::Lerp<int>(0, 10, 0.58f), 5);  // truncated back to int
    EXPECT_EQ(math::Lerp<int>(3, 10, -0.5f), 3);
    const math::vector2 v = math::Lerp<math::vector2>(math::vector2(0.0f, 2.0f), math::vector2(4.0f, 0.0f), 0.25f);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 1.5f);
}

TEST(Lerp, LerpARGBRunsFromSecondToFirstAndTruncatesEachTerm) {
    struct Case {
        float t;
        uint32_t expected;
    };
    // The weight t belongs to the first colour and 1 - t to the second. At 0.5 each alpha term is
    // 127.5, cut to 127 before adding, so two opaque colours give 254 (0xFE). Below 0 the first
    // colour comes back whole, and above 1 the second.
    const Case cases[] = {
        {-0.01f, 0xFF000000u}, {0.0f, 0xFFFFFFFFu}, {0.5f, 0xFE7F7F7Fu}, {1.0f, 0xFF000000u}, {1.01f, 0xFFFFFFFFu},
        {std::numeric_limits<float>::quiet_NaN(), 0xFFFFFFFFu},  // no number reads as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(math::LerpARGB(0xFF000000u, 0xFFFFFFFFu, c.t), c.expected) << std::hex << "t " << c.t;

    // Channels stay apart: blue 200 and red 100, each weighted on its own.
    EXPECT_EQ(math::LerpARGB(0x000000C8u, 0x00640000u, 0.25f), 0x004B0032u);
}

TEST(Lerp, LerpColorRunsFromFirstToSecondAndWrapsPastTheEnd) {
    struct Case {
        uint32_t first, second;
        float t;
        uint32_t expected;
    };
    // Here t runs the other way, from first to second, and the difference is scaled: 0 + 255 * 2 =
    // 510 is 0x1FE, leaving 0xFE, and 255 - 510 = -255 leaves 0x01. With an infinite t even equal
    // alphas fail, since 0 times infinity is no number.
    const Case cases[] = {
        {0xFF000000u, 0xFFFFFFFFu, 0.5f, 0xFF7F7F7Fu},
        {0x12345678u, 0x9ABCDEF0u, 0.0f, 0x12345678u},
        {0x12345678u, 0x9ABCDEF0u, -1.0f, 0x12345678u},
        {0xFF000000u, 0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu},
        {0xFF000000u, 0xFFFFFFFFu, 2.0f, 0xFFFEFEFEu},  // 510 keeps its low 8 bits
        {0xFFFFFFFFu, 0xFF000000u, 2.0f, 0xFF010101u},  // -255 likewise
        // Channels that are no number or past the int range read 0; alpha,
        // equal at both ends, stays where it is finite.
        {0xFF000000u, 0xFFFFFFFFu, 1e10f, 0xFF000000u},
        {0xFF000000u, 0xFFFFFFFFu, std::numeric_limits<float>::infinity(), 0x00000000u},
        {0xFF000000u, 0xFFFFFFFFu, std::numeric_limits<float>::quiet_NaN(), 0x00000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(math::LerpColor(c.first, c.second, c.t), c.expected)
            << std::hex << c.first << " " << c.second << " t " << c.t;
}

TEST(Lerp, AngleConversionUsesSinglePrecisionPi) {
    // Compared exactly, so working in double precision and rounding late could change the outcome.
    EXPECT_EQ(DegreesToRadians(180.0f), 3.1415927f);
    EXPECT_EQ(math::RadiansToDegrees(3.1415927f), 180.0f);
    EXPECT_NEAR(DegreesToRadians(90.0f), 1.5707964f, 1e-7f);
    EXPECT_NEAR(RadiansToDegrees(1.0f), 57.29578f, 1e-4f);
}

// ---------------------------------------------------------------- generator

namespace {

// The same generator built from the standard library: the 69069 seeding loaded as
// its state through the text format (624 words, then the position), with the
// position at the end so that the first draw regenerates the block.
std::mt19937 Oracle(uint32_t word0) {
    std::ostringstream text;
    uint32_t w = word0;
    for (int i = 0; i < 624; ++i) {
        text << w << ' ';
        // The product wraps modulo 2^32, which the seeding relies on.
        w *= 69069u;
    }
    text << 624;
    std::istringstream in(text.str());
    std::mt19937 mt;
    in >> mt;
    // An ASSERT cannot be used in a function that returns a value, so a rejected state text is
    // reported here and the function goes on.
    EXPECT_FALSE(in.fail());
    return mt;
}

}  // namespace

TEST(Random, DefaultSeedStartsWithKnownOutputs) {
    Mt r;
    // Literal outputs anchor the default seed independently of the oracle below.
    EXPECT_EQ(r.Next(), 1362922229u);
    EXPECT_EQ(r.Next(), 2143450242u);
    EXPECT_EQ(r.Next(), 44471691u);
}

TEST(Random, MatchesStandardMersenneTwisterWithTopBitCleared) {
    struct Case {
        uint32_t seed, word0;
    };
    // Seed 0 is replaced by 4357: multiplying from 0 would fill the state with zeros, and the
    // generator would then yield nothing but 0.
    const Case cases[] = {{4357u, 4357u}, {0u, 4357u}, {1u, 1u}};
    for (const Case& c : cases) {
        std::mt19937 oracle = Oracle(c.word0);
        Mt r;
        r.Seed(c.seed);
        // 5000 draws pass through several blocks of 624 words, so regenerating the state is tested
        // too.
        for (int i = 0; i < 5000; ++i) {
            // Clearing the top bit leaves results from 0 to 0x7FFFFFFF.
            const uint32_t expected = static_cast<uint32_t>(oracle()) & 0x7FFFFFFFu;
            const uint32_t got = r.Next();
            ASSERT_EQ(got, expected) << "seed " << c.seed << " draw " << i;
        }
    }
}

TEST(Random, ReseedingRestartsTheSequence) {
    Mt a;
    const uint32_t first = a.Next();
    // Going past the first 624 words shows that Seed also resets the position, not just the words.
    for (int i = 0; i < 700; ++i) a.Next();
    a.Seed(0);
    EXPECT_EQ(a.Next(), first);
}

TEST(Random, RangeIsInclusiveAndBelowIsExclusive) {
    Mt r;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(r.Range(5, 5), 5u);

    std::set<uint32_t> seen;
    // The default seed fixes the sequence, so whether all ten values turn up does not vary between
    // runs.
    for (int i = 0; i < 2000; ++i) seen.insert(r.Range(0, 9));
    EXPECT_EQ(seen, (std::set<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Unsigned arithmetic: a "negative" lower end still gives the span.
    std::set<int32_t> signedSeen;
    // The span 3 - (-3) + 1 wraps round to 7, and adding 0 to 6 to the wrapped -3 gives -3 to 3
    // after the cast.
    for (int i = 0; i < 2000; ++i) signedSeen.insert(static_cast<int32_t>(r.Range(static_cast<uint32_t>(-3), 3)));
    EXPECT_EQ(signedSeen, (std::set<int32_t>{-3, -2, -1, 0, 1, 2, 3}));

    for (int i = 0; i < 2000; ++i) EXPECT_LT(r.Below(7), 7u);
}

TEST(Random, EmptySpansGiveTheLowerEndAndStillDraw) {
    Mt r;
    Mt twin;
    EXPECT_EQ(r.Range(5, 4), 5u);  // divisor b - a + 1 wraps to 0
    EXPECT_EQ(r.Below(0), 0u);
    // One draw for the Range call and one for Below: an empty span still uses up a number, so a
    // replayed sequence stays in step.
    twin.Next();
    twin.Next();
    EXPECT_EQ(r.Next(), twin.Next());
}

TEST(Random, FloatsStayInUnitInterval) {
    Mt r;
    r.Seed(99);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const float f = r.NextFloat();
        ASSERT_GE(f, 0.0f);
        // The value 1 itself is allowed, so a float scaled by n and cut to an integer may equal n
        // and needs a check before it serves as an index.
        ASSERT_LE(f, 1.0f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
        const float c = r.NextCentered();
        ASSERT_GE(c, -0.5f);
        ASSERT_LE(c, 0.5f);
    }
    // Guards against a generator that stays within the limits but covers only part of them.
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
}

TEST(Random, SeedWithTimeUsesMillisecondClock) {
    // The fake clock is given nanoseconds; dividing by a million gives the seed used below. It
    // must exist before SeedWithTime reads the time.
    platform::ScopedFakeClock clock(123456789000000LL);  // 123456789 ms
    Mt fromClock;
    fromClock.SeedWithTime();
    Mt expected;
    expected.Seed(123456789u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(fromClock.Next(), expected.Next());
}

TEST(Random, GlobalGeneratorIsOneObjectWithDefaultSeed) {
    Mt& g = math::GlobalRandom();
    EXPECT_EQ(&g, &math::GlobalRandom());
    Mt fresh;
    // Holds only while nothing in the process has drawn from the global generator or reseeded it
    // before this test.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g.Next(), fresh.Next());
}
