// The particle simulation: bursts and steady emission, fixed steps of effects
// with a wobble, the colour and size keys, births along a moving emitter's
// path, velocity types, frame animation, the attractor, emission areas, and
// effects whose emitter is gone.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Signal.h"
#include "tests/scene/fx/ParticleTestUtil.h"

namespace fxtest {
namespace {

// Checks how particles are born, age, move and die by giving an effect round numbers and advancing
// time by hand. Time runs through the manager's Update, through Simulate on a single sprite where
// no other effect should matter, or through Step where the picture is looked at as well. Tests
// interested in the end of an effect share one static list of finished nodes, which
// ParticleSignals empties and then fills through its connection. That object therefore has to
// exist before the effect can finish. Expected values follow by arithmetic from the definition set
// up in each test.
std::vector<TransformNode*>& Finished() {
    static std::vector<TransformNode*> nodes;
    return nodes;
}
// Keeps the bare address. The emitter is released right after the signal, so a test may compare an
// entry with a pointer it knows but must not follow it.
void OnFinished(TransformNode* node) { Finished().push_back(node); }

// Declared at the top of a test, it clears what an earlier test left in the static list and
// listens for as long as the test's scope lasts.
class ParticleSignals {
public:
    ParticleSignals() {
        Finished().clear();
        connection_.Connect(GetSignal(SIGNAL_PARTICLES_FINISHED), &OnFinished);
    }

private:
    // A member, so that the listener outlives the constructor.
    Signal connection_;
};

TEST_F(ParticleTest, ABurstShowsAllAtOnceAndEndsAfterItsLongestLife) {
    ParticleSignals signals;
    // Quiet takes the limit and the intensity. With an intensity of 0 the whole limit is born at
    // once; a positive intensity emits over time and starts with nothing.
    PARTICLE_DESCRIPTOR d = Quiet(20, 0.0f);
    d.lifetime = 0.5f;
    d.lifetimeSpread = 0.4f;
    ParticleEmitter* emitter = Effect("burst", d, 80.0f, 60.0f);
    ASSERT_NE(emitter, nullptr);
    // This handle does not keep the emitter alive; it only tells later whether the emitter still
    // exists.
    ref<TransformNode> alive(emitter);
    ParticleSprite* sprite = emitter->GetParticleSprite();
    ASSERT_EQ(sprite->GetLiveCount(), 20u);
    float longest = 0.0f;
    // Lives are drawn between 0.3 and 0.7 s, so the end of the effect is measured against the
    // longest life really drawn and not against the definition.
    for (uint32_t i = 0; i < 20; ++i) longest = std::max(longest, sprite->GetParticle(i).life);
    EXPECT_GT(longest, 0.5f);

    float t = 0.0f;
    // The bound of 2 s lies well past the longest possible life and ends the loop if the signal
    // never comes.
    while (Finished().empty() && t < 2.0f) {
        Manager()->Update(0.05f);
        t += 0.05f;
    }
    ASSERT_EQ(Finished().size(), 1u);
    EXPECT_EQ(Finished()[0], static_cast<TransformNode*>(emitter));
    EXPECT_GE(t, longest);
    // Allows two updates of 0.05 s: one in which the last particle dies and one that notices the
    // effect is empty. With a longest life of 0.68 the particle dies at 0.70 and the signal comes
    // at 0.75, within 0.78.
    EXPECT_LE(t, longest + 0.1f + 1e-4f) << "in the update after the last particle died";
    EXPECT_FALSE(alive.IsValid()) << "the emitter is released right after the signal";
    EXPECT_EQ(Manager()->GetRunningCount(), 0u);
    // Further updates must not send the signal a second time.
    for (int i = 0; i < 5; ++i) Manager()->Update(0.05f);
    EXPECT_EQ(Finished().size(), 1u);
}

TEST_F(ParticleTest, SteadyEmissionCarriesItsRemainderAndStaysWithinTheLimit) {
    PARTICLE_DESCRIPTOR d = Quiet(3, 10.0f);
    // Long enough that no particle dies within the 40 frames and makes room for another birth.
    d.lifetime = 100.0f;
    ParticleSprite* sprite = Effect("steady", d)->GetParticleSprite();
    EXPECT_EQ(sprite->GetLiveCount(), 0u) << "no burst";
    std::vector<int> births;
    uint32_t before = 0;
    for (int frame = 1; frame <= 40; ++frame) {
        Manager()->Update(1.0f / 60.0f);
        const uint32_t live = sprite->GetLiveCount();
        EXPECT_LE(live, 3u);
        if (live > before) births.push_back(frame);
        before = live;
    }
    // Ten a second is a sixth of a particle per frame. The fraction is carried over, so a whole
    // one is due at frames 6, 12 and 18; the one due at 24 is held back by the limit of 3.
    EXPECT_EQ(births, (std::vector<int>{6, 12, 18})) << "one every sixth frame, then the limit";
}

TEST_F(ParticleTest, AWobbleRunsFixedStepsAndKeepsTheRest) {
    PARTICLE_DESCRIPTOR d = Quiet(5, 0.0f);
    d.lifetime = 10.0f;
    // A deviation with a scale and a frequency switches the effect to fixed steps of 0.025 s; the
    // other tests here advance by the time they pass.
    d.timeDeviationScale = 1.0f;
    d.timeDeviationFrequency = 2.0f;
    ParticleSprite* a = Effect("wobble", d)->GetParticleSprite();
    a->Simulate(0.06f);
    EXPECT_FLOAT_EQ(a->GetParticle(0).remaining, 10.0f - 0.05f) << "two steps of 0.025 s";
    EXPECT_NEAR(a->GetAccumulator(), 0.01f, 1e-6f);

    // A second effect of the same definition starts with an empty accumulator of its own, so the
    // 0.01 s left over in the first does not help it to a step.
    ParticleSprite* b = Manager()->CreateEmitter(root_, "wobble", 0.0f, 0.0f)->GetParticleSprite();
    const math::vector2 at = b->GetParticle(0).position;
    b->Simulate(0.02f);
    EXPECT_EQ(b->GetParticle(0).remaining, 10.0f) << "no step";
    EXPECT_EQ(b->GetParticle(0).position.x, at.x);
    EXPECT_FLOAT_EQ(b->GetAccumulator(), 0.02f);
}

TEST_F(ParticleTest, PastTheEndTimeTheColourFadesToTheLastAndTheSizeToZero) {
    PARTICLE_DESCRIPTOR d = Quiet(1, 0.0f);
    d.lifetime = 1.0f;
    d.endColor = 0xFF0000FFu;
    d.lastColor = 0x00000000u;
    d.endSize = 10.0f;
    ParticleSprite* sprite = Effect("fade", d)->GetParticleSprite();
    sprite->Simulate(0.85f);  // halfway from the end time to death
    // The end time is 0.7 of the life, so at 0.85 the fade is (0.85 - 0.7) / 0.3 = 0.5 done. Half
    // of 0xFF is 127.5, cut to 0x7F.
    EXPECT_EQ(sprite->GetParticle(0).colour, 0x7F00007Fu);
    EXPECT_NEAR(sprite->GetParticle(0).size, 5.0f, 1e-4f);
    EXPECT_NEAR(sprite->GetParticle(0).rect.Width(), 5.0f, 1e-4f);
    // Stops at 0.999 s, just short of death, so that the particle can still be read. About 0.3 %
    // of the fade is left: a size near 0.03 and an alpha below 1.
    sprite->Simulate(0.149f);
    EXPECT_LT(sprite->GetParticle(0).size, 0.05f);
    EXPECT_LT(sprite->GetParticle(0).colour >> 24, 2u);
}

TEST_F(ParticleTest, AMovingEmitterSpreadsItsBirthsAlongItsPath) {
    PARTICLE_DESCRIPTOR d = Quiet(100, 600.0f);  // ten per frame of 1/60 s
    d.lifetime = 10.0f;
    ParticleEmitter* emitter = Effect("trail", d);
    Manager()->Update(1.0f / 60.0f);
    // Moved between two updates, so the second update has an old and a new place to spread its
    // births over.
    emitter->SetPosition(math::vector2(100.0f, 0.0f));
    Manager()->Update(1.0f / 60.0f);
    ParticleSprite* sprite = emitter->GetParticleSprite();
    ASSERT_EQ(sprite->GetLiveCount(), 20u);
    std::vector<float> xs;
    for (uint32_t i = 0; i < 20; ++i) xs.push_back(sprite->GetParticle(i).birth.x);
    // Sorted because births run from the new place back to the old one. Eleven zeros are expected:
    // ten from the first frame and the last birth of the second.
    std::sort(xs.begin(), xs.end());
    // The first frame's ten at 0; the second's from 90 back to 0 toward the old place.
    const std::vector<float> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-3f) << i;
}

TEST_F(ParticleTest, VelocityTypesStartAcrossOrAlongTheLineFromTheCentre) {
    struct Case {
        uint32_t type;
        bool perpendicular;
    } cases[] = {{PARTICLE_VELOCITY_TANGENT, true}, {PARTICLE_VELOCITY_CENTER, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PARTICLE_DESCRIPTOR d = Quiet(8, 0.0f);
        d.typeBits = c.type;
        d.velocity = math::vector2(0.0f, -10.0f);
        d.velocitySpread = 0.0f;
        d.angleMin = d.angleMax = 0.0f;
        // In units of 1/16384 of the zone size: 8192 is half of 20 and 4096 a quarter, so births
        // lie at (10, 5) from the emitter.
        d.zonePoints = {ParticleZonePoint{8192, 4096}};
        d.zoneWidth = d.zoneHeight = 1000000;  // almost no jitter
        d.zoneSize = math::vector2(20.0f, 20.0f);
        ParticleSprite* sprite = Effect("typed", d, 50.0f, 50.0f)->GetParticleSprite();
        for (uint32_t i = 0; i < sprite->GetLiveCount(); ++i) {
            const Particle& p = sprite->GetParticle(i);
            const math::vector2 r = p.birth - math::vector2(50.0f, 50.0f);
            EXPECT_NEAR(r.x, 10.0f, 1e-3f);
            EXPECT_NEAR(p.velocity.Length(), 10.0f, 1e-3f);
            const float dot = r.Dot(p.velocity) / (r.Length() * 10.0f);
            // The absolute value accepts either sense, inward or outward, clockwise or not; only
            // the angle to the line from the centre is fixed.
            EXPECT_NEAR(std::fabs(dot), c.perpendicular ? 0.0f : 1.0f, 1e-4f);
        }
    }
}

TEST_F(ParticleTest, FramesFollowTheRateAndHoldTheLastOnRequest) {
    struct Case {
        bool holdLast;
        // The left texture edge expected after 0.6 s. Held, it is the last frame, 3 / 4. Looping,
        // the time is 0.1 s into the second pass, and 4 x 0.2 = 0.8 is cut to frame 0.
        float u0;
    } cases[] = {{true, 0.75f}, {false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holdLast);
        PARTICLE_DESCRIPTOR d = Quiet(1, 0.0f);
        d.lifetime = 10.0f;
        d.frames = 4;
        d.fps = 8.0f;  // a period of 0.5 s
        d.holdLast = c.holdLast;
        ParticleSprite* sprite = Effect("frames", d)->GetParticleSprite();
        sprite->Simulate(0.3f);
        EXPECT_FLOAT_EQ(sprite->GetParticle(0).u0, 0.5f) << "frame trunc(4 x 0.6)";
        sprite->Simulate(0.3f);  // 0.6 s: one period and a bit
        EXPECT_FLOAT_EQ(sprite->GetParticle(0).u0, c.u0);
        EXPECT_FLOAT_EQ(sprite->GetParticle(0).u1, c.u0 + 0.25f);
    }
}

TEST_F(ParticleTest, ANegativeStartFrameAndNoFrameRateKeepTheBirthFrame) {
    PARTICLE_DESCRIPTOR d = Quiet(6, 0.0f);
    d.lifetime = 10.0f;
    d.frames = 4;
    // With no rate there is no period to divide by, so the frame time must stay 0 and the frame
    // must not move, here over a full second.
    d.fps = 0.0f;
    d.randomStart = -1;
    ParticleSprite* sprite = Effect("still", d)->GetParticleSprite();
    for (int i = 0; i < 10; ++i) sprite->Simulate(0.1f);
    for (uint32_t i = 0; i < sprite->GetLiveCount(); ++i) {
        EXPECT_EQ(sprite->GetParticle(i).u0, 0.0f);
        EXPECT_EQ(sprite->GetParticle(i).u1, 0.25f);
        EXPECT_EQ(sprite->GetParticle(i).frameTime, 0.0f);
    }
}

TEST_F(ParticleTest, AParticleOnTheAttractorStaysFinite) {
    for (uint32_t types : {0u, 256u, 512u, 768u, 256u | 16u, 768u | 32u}) {
        SCOPED_TRACE(types);
        PARTICLE_DESCRIPTOR d = Quiet(1, 0.0f);
        d.lifetime = 10.0f;
        d.influence = 5.0f;
        d.typeBits = types;
        ParticleSprite* sprite = Effect("attract", d)->GetParticleSprite();
        // The case depends on this: at distance zero the direction to the attractor has no length
        // to divide by, and a careless division would turn the position into NaN.
        ASSERT_EQ(sprite->GetParticle(0).position.x, sprite->GetAttractor().x);
        for (int i = 0; i < 3; ++i) sprite->Simulate(0.1f);
        EXPECT_TRUE(std::isfinite(sprite->GetParticle(0).position.x));
        EXPECT_TRUE(std::isfinite(sprite->GetParticle(0).position.y));
    }
    // Off the attractor the pull works: LINEAR moves the particle toward it.
    PARTICLE_DESCRIPTOR d = Quiet(1, 0.0f);
    d.lifetime = 10.0f;
    d.influence = 50.0f;
    d.typeBits = PARTICLE_INFLUENCE_LINEAR;
    ParticleEmitter* emitter = Effect("pulled", d);
    emitter->SetAttractorPosition(math::vector2(100.0f, 0.0f));
    emitter->GetParticleSprite()->Simulate(0.1f);
    EXPECT_GT(emitter->GetParticleSprite()->GetParticle(0).position.x, 0.0f);
}

TEST_F(ParticleTest, BirthsInsideAnAreaAndAfterEveryMissAtTheEmitter) {
    // An area whose shape is a circle of radius 10 at (100, 100), and one of
    // radius 0 that no point is inside.
    auto area = [this](float radius) {
        MODEL_DESCRIPTOR* shape = new MODEL_DESCRIPTOR();
        math::polygon circle;
        // Two points describe a circle: the centre, then a point on the rim, whose distance is the
        // radius.
        circle.Allocate(2);
        circle.SetPoint(0, math::vector2(0.0f, 0.0f));
        circle.SetPoint(1, math::vector2(radius, 0.0f));
        shape->hitPolygons.push_back(circle);
        // The fixture keeps the shape, since the model built from it is used after this lambda
        // returns.
        shapes_.emplace_back(shape);
        Model* m = Model::Create(root_);
        m->BuildFromDescriptor(shape);
        m->SetPosition(math::vector2(100.0f, 100.0f));
        // Called for its effect, with the result dropped: the matrix should follow the new
        // position before births are tested against the area.
        m->GetWorldMatrix();
        return m;
    };
    // A positive intensity matters here. A burst would be born inside Effect, before
    // SetEmissionArea is called. At 300 a second the one update of 0.05 s makes about 15 births.
    PARTICLE_DESCRIPTOR d = Quiet(50, 300.0f);
    d.lifetime = 10.0f;
    // A zone without size puts the fallback births exactly on the emitter, which allows the exact
    // comparisons at the end.
    d.zoneSize = math::vector2(0.0f, 0.0f);
    ParticleEmitter* inside = Effect("area", d, 20.0f, 30.0f);
    inside->SetEmissionArea(area(10.0f));
    ParticleEmitter* missed = Manager()->CreateEmitter(root_, "area", 20.0f, 30.0f);
    missed->SetEmissionArea(area(0.0f));
    Manager()->Update(0.05f);
    ASSERT_GT(inside->GetParticleSprite()->GetLiveCount(), 5u);
    for (uint32_t i = 0; i < inside->GetParticleSprite()->GetLiveCount(); ++i) {
        const math::vector2 b = inside->GetParticleSprite()->GetParticle(i).birth;
        EXPECT_LT((b - math::vector2(100.0f, 100.0f)).Length(), 10.0f);
    }
    ASSERT_GT(missed->GetParticleSprite()->GetLiveCount(), 5u);
    for (uint32_t i = 0; i < missed->GetParticleSprite()->GetLiveCount(); ++i) {
        const math::vector2 b = missed->GetParticleSprite()->GetParticle(i).birth;
        EXPECT_EQ(b.x, 20.0f) << "the zone point through the emitter's matrix";
        EXPECT_EQ(b.y, 30.0f);
    }
}

TEST_F(ParticleTest, WithoutItsEmitterAnEffectIsNotDrawnAndEndsWithoutTheSignal) {
    ParticleSignals signals;
    PARTICLE_DESCRIPTOR d = Quiet(30, 60.0f);
    d.lifetime = 0.5f;
    d.texture = "tex/spark.png";
    d.blend = BLEND_ADDITIVE;
    d.zoneSize = math::vector2(40.0f, 40.0f);
    ParticleEmitter* emitter = Effect("orphan", d, 80.0f, 60.0f);
    ParticleSprite* sprite = emitter->GetParticleSprite();
    for (int i = 0; i < 10; ++i) Step(1.0f / 60.0f);
    auto lit = [](const platform::testing::Image& img) {
        // Counts pixels with any colour and masks out alpha, so an opaque black background counts
        // as unlit.
        return std::count_if(img.pixels.begin(), img.pixels.end(), [](uint32_t p) { return (p & 0xFFFFFFu) != 0; });
    };
    EXPECT_GT(lit(Shown()), 0);
    // Only the emitter goes. The sprite stays with the manager while it has live particles, so the
    // pointer may be used until the effect ends, but not after the last loop.
    emitter->Release();
    EXPECT_EQ(sprite->GetOwner(), nullptr);
    EXPECT_EQ(sprite->GetIntensity(), 0.0f) << "stopped";
    const uint32_t live = sprite->GetLiveCount();
    ASSERT_GT(live, 0u);
    Step(1.0f / 60.0f);
    EXPECT_EQ(lit(Shown()), 0);
    EXPECT_EQ(Manager()->GetRunningCount(), 1u) << "still simulated";
    EXPECT_LE(sprite->GetLiveCount(), live);
    // One second, twice the lifetime, so the remaining particles die and the manager drops the
    // effect.
    for (int i = 0; i < 60; ++i) Step(1.0f / 60.0f);
    EXPECT_EQ(Manager()->GetRunningCount(), 0u);
    EXPECT_TRUE(Finished().empty());
}

}  // namespace
}  // namespace fxtest
