// Key curves: linear and step evaluation, finishing, event key indices.
#include <cmath>
#include <limits>

#include "tests/scene/anim/AnimTestUtil.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

template <class T>
math::animCurve<T> Curve(std::initializer_list<math::animKey<T>> keys) {
    math::animCurve<T> c;
    for (const auto& k : keys) c.AddKey(k.t, k.value);
    return c;
}

}  // namespace

TEST_F(AnimTest, LinearEvaluationHoldsTheEndsAndBlendsBetweenKeys) {
    const auto c = Curve<float>({{0.25f, 10.0f}, {0.5f, 20.0f}, {0.5f, 30.0f}, {1.0f, 50.0f}});
    struct Case {
        float t;
        float expected;
    } cases[] = {
        {-1.0f, 10.0f},  {0.0f, 10.0f},  // t <= 0: the first key
        {0.1f, 10.0f},                   // before the first key's time: its value
        {0.375f, 15.0f},                 // between 0.25 and 0.5
        {0.5f, 30.0f},                   // equal times: the upper end is the first later key
        {0.75f, 40.0f},  {1.0f, 50.0f}, {7.0f, 50.0f}, {kNaN, 50.0f},  // no key lies after NaN: the last one
    };
    for (const Case& k : cases) EXPECT_FLOAT_EQ(c.Evaluate(k.t), k.expected) << "t=" << k.t;
}

TEST_F(AnimTest, BlendsTruncatePerKeyType) {
    // Colours per byte, each product truncated: alpha 127 + 127.
    EXPECT_EQ(Curve<uint32_t>({{0.0f, 0xFF000000u}, {1.0f, 0xFFFFFFFFu}}).Evaluate(0.5f), 0xFE7F7F7Fu);
    // Integers step toward zero from the earlier key.
    EXPECT_EQ(Curve<int32_t>({{0.0f, 0}, {1.0f, 1}}).Evaluate(0.99f), 0);
    EXPECT_EQ(Curve<int32_t>({{0.0f, 1}, {1.0f, 0}}).Evaluate(0.99f), 1);
    EXPECT_EQ(Curve<int32_t>({{0.0f, -5}, {1.0f, 0}}).Evaluate(0.5f), -3);                // -5 + trunc(2.5)
    EXPECT_EQ(Curve<int32_t>({{0.0f, INT32_MIN}, {1.0f, INT32_MAX}}).Evaluate(0.5f), 0);  // no overflow
    const math::vector2 v = Curve<math::vector2>({{0.0f, {0.0f, 10.0f}}, {1.0f, {4.0f, 2.0f}}}).Evaluate(0.25f);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 8.0f);
    // An infinite key time leaves no usable fraction: the earlier key, no
    // undefined conversion.
    EXPECT_EQ(Curve<int32_t>({{-kInf, 3}, {0.5f, 9}}).Evaluate(0.25f), 3);
    EXPECT_EQ(Curve<uint32_t>({{-kInf, 0x11223344u}, {0.5f, 0u}}).Evaluate(0.25f), 0x11223344u);
}

TEST_F(AnimTest, StepEvaluationTakesTheLastKeyReached) {
    const auto c = Curve<int32_t>({{0.25f, 1}, {0.5f, 2}, {1.0f, 3}});
    struct Case {
        float t;
        int32_t expected;
    } cases[] = {
        {-0.1f, 1}, {0.0f, 1}, {0.1f, 1},  // below 0, and no key reached yet: k0
        {0.3f, 1},  {0.5f, 2}, {0.99f, 2}, {1.0f, 3}, {1.5f, 3},
    };
    for (const Case& k : cases) EXPECT_EQ(c.EvaluateStep(k.t), k.expected) << "t=" << k.t;
}

TEST_F(AnimTest, FinishSortsWithNaNTimesLastAndNormalisesOnlyByAFiniteTime) {
    auto c = Curve<int32_t>({{kNaN, 9}, {3.0f, 3}, {1.0f, 1}, {kNaN, 8}, {2.0f, 2}, {0.0f, 0}});
    c.Finish(false);
    ASSERT_EQ(c.GetKeyCount(), 6);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.GetKeys()[static_cast<size_t>(i)].value, i);
    EXPECT_TRUE(std::isnan(c.GetKeys()[4].t) && std::isnan(c.GetKeys()[5].t));
    c.Finish(true);  // last time NaN: left as they are
    EXPECT_FLOAT_EQ(c.GetKeys()[3].t, 3.0f);

    // Normalising divides by the last time unless it is 0 or not finite.
    struct Case {
        float times[3];
        float expected[3];
    } cases[] = {
        {{10.0f, 0.0f, 5.0f}, {0.0f, 0.5f, 1.0f}},
        {{-2.0f, 0.0f, -1.0f}, {-2.0f, -1.0f, 0.0f}},
        {{kInf, 0.0f, 5.0f}, {0.0f, 5.0f, kInf}},
    };
    for (const Case& k : cases) {
        math::animCurve<float> n;
        for (float t : k.times) n.AddKey(t, 0.0f);
        n.Finish(true);
        for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(n.GetKeys()[i].t, k.expected[i]) << "key " << i;
    }
}

TEST_F(AnimTest, KeyIndexCountsTheFirstKeyAsReachedAtOnce) {
    AnimEvent e;
    e.AddKey(0.5f, 10);
    e.AddKey(0.75f, 11);
    struct Case {
        float t;
        int32_t index;
    } cases[] = {{-0.1f, 0}, {0.0f, 0}, {0.4f, 0}, {0.5f, 0}, {0.75f, 1}, {1.0f, 1}, {1.01f, 2}};
    for (const Case& k : cases) EXPECT_EQ(e.KeyIndexAt(k.t), k.index) << "t=" << k.t;
}
