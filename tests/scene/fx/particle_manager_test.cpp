// The particle manager: shared and redefined definitions, definitions the
// file map cannot give, the file-map directory, what the emitter forwards to
// its sprite, stopping (also by a "particle" animation key), and the sparks
// golden with the first particle of every step.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "scene/Animation.h"
#include "scene/ParticleLoad.h"
#include "tests/scene/fx/ParticleTestUtil.h"

namespace fxtest {
namespace {

int& FinishedCount() {
    static int count = 0;
    return count;
}
void CountFinished(TransformNode*) { ++FinishedCount(); }

TEST_F(ParticleTest, EffectsShareTheirDefinitionAndARedefinitionReachesOnlyLaterEffects) {
    PARTICLE_DESCRIPTOR d = Quiet(4, 0.0f);
    d.lifetime = 10.0f;
    ParticleSprite* a = Effect("x", d)->GetParticleSprite();
    ParticleSprite* b = Manager()->CreateEmitter(root_, "x", 5.0f, 5.0f)->GetParticleSprite();
    EXPECT_EQ(a->GetSharedDescriptor(), b->GetSharedDescriptor());
    Manager()->Update(0.5f);
    EXPECT_FLOAT_EQ(a->GetParticle(0).remaining, 9.5f);
    EXPECT_FLOAT_EQ(b->GetParticle(0).remaining, 9.5f);

    PARTICLE_DESCRIPTOR bigger = d;
    bigger.limit = 9;
    Manager()->AddDescriptor("x", bigger);
    EXPECT_EQ(a->GetDescriptor().limit, 4u) << "a running effect keeps its definition";
    EXPECT_EQ(a->GetCapacity(), 4u);
    ParticleSprite* c = Manager()->CreateEmitter(root_, "x", 0.0f, 0.0f)->GetParticleSprite();
    EXPECT_EQ(c->GetCapacity(), 9u);
    EXPECT_EQ(c->GetLiveCount(), 9u);
    EXPECT_EQ(c->GetSharedDescriptor(), Get("x"));
    Manager()->Update(0.5f);
    EXPECT_FLOAT_EQ(a->GetParticle(0).remaining, 9.0f);
}

TEST_F(ParticleTest, ADefinitionThatCannotBeHadMakesNothing) {
    Model* parent = Model::Create(root_);
    EXPECT_EQ(Manager()->CreateEmitter(parent, "unknown", 0.0f, 0.0f), nullptr);
    EXPECT_EQ(LogText().find("unknown"), std::string::npos) << "an unknown name is not logged";
    // A directory entry whose record would lie in the file map's header,
    // where no map has one (whatever map the process holds, if any).
    Manager()->RegisterObject(0, "broken", 4);
    EXPECT_EQ(Manager()->CreateEmitter(parent, "broken", 0.0f, 0.0f), nullptr);
    EXPECT_EQ(parent->GetFirstChild(), nullptr);
    EXPECT_EQ(Manager()->GetRunningCount(), 0u);
    EXPECT_NE(LogText().find("\nbad particle record:broken\n"), std::string::npos) << LogText();
}

TEST_F(ParticleTest, TheFileMapListsTheNamesInOrder) {
    const PARTICLE_DESCRIPTOR d = Quiet(1, 0.0f);
    for (const char* name : {"b", "a", "c"}) Manager()->AddDescriptor(name, d);
    EXPECT_EQ(Manager()->GetTypeId(), kFileMapParticles);
    EXPECT_EQ(Manager()->GetGroupCount(), 1u);
    ASSERT_EQ(Manager()->GetObjectCount(0), 3u);
    const char* expected[] = {"a", "b", "c", ""};
    for (uint32_t i = 0; i < 4; ++i) {
        const char* name = nullptr;
        Manager()->GetObjectName(name, 0, i);
        EXPECT_STREQ(name, expected[i]);
    }
    EXPECT_EQ(Manager()->GetObject(0, 1), Get("b").get());
    EXPECT_EQ(Manager()->GetObject(0, 3), nullptr);
    EXPECT_EQ(Manager()->LoadObject(nullptr, kFileMapNull), nullptr);
}

TEST_F(ParticleTest, TheEmitterForwardsAlphaSortLayerAndTransform) {
    PARTICLE_DESCRIPTOR d = Quiet(2, 0.0f);
    d.sort = 7;
    d.gravity = math::vector2(0.0f, -5.0f);
    Model* parent = Model::Create(root_);
    parent->SetLayer(3, false);
    parent->SetDynamic(true, false);
    parent->SetFadeable(true);
    Manager()->AddDescriptor("fwd", d);
    ParticleEmitter* e = Manager()->CreateEmitter(parent, "fwd", 10.0f, 20.0f);
    ASSERT_NE(e, nullptr);
    ParticleSprite* s = e->GetParticleSprite();
    EXPECT_EQ(e->GetParent(), parent);
    EXPECT_TRUE(e->IsDynamic());
    EXPECT_TRUE(e->IsFadeable());
    EXPECT_EQ(e->GetLayer(), 3);
    EXPECT_EQ(s->GetDrawKey(), 3 * 2000 + 7);
    EXPECT_EQ(e->GetSort(false, false), 7);
    EXPECT_EQ(s->GetParticle(0).position.x, 10.0f) << "born at the emitter, in world space";

    e->SetColor(0x80FFFFFFu, 0);
    EXPECT_FLOAT_EQ(s->GetAlphaMultiplier(), 128.0f / 255.0f);
    EXPECT_EQ(e->GetColor(), 0xFFFFFFFFu) << "the emitter keeps no colour";
    e->SetSort(11, true, false);
    EXPECT_EQ(s->GetSort(), 11);
    e->SetEmitterLayer(1);
    EXPECT_EQ(s->GetDrawKey(), 2000 + 11);

    // Gravity follows the emitter's turn; a DYNAMIC key adds the world y.
    e->SetRotation(1.5707964f);
    e->GetWorldMatrix();
    EXPECT_NEAR(s->GetGravity().Length(), 5.0f, 1e-4f);
    EXPECT_NEAR(s->GetGravity().y, 0.0f, 1e-4f);
    EXPECT_EQ(s->GetDrawKey(), 2000 + 11 + 20);

    // Prewarming simulates whole steps of 0.025 s.
    const float before = s->GetParticle(0).remaining;
    e->Prewarm(0.1f);
    EXPECT_NEAR(s->GetParticle(0).remaining, before - 0.1f, 1e-5f);
}

TEST_F(ParticleTest, AStoppedEffectLivesOutItsParticlesAlsoWhenAKeyStopsIt) {
    FinishedCount() = 0;
    Signal listener;
    listener.Connect(GetSignal(SIGNAL_PARTICLES_FINISHED), &CountFinished);
    PARTICLE_DESCRIPTOR d = Quiet(10, 30.0f);
    d.lifetime = 0.4f;
    ParticleEmitter* e = Effect("stopped", d);
    ParticleSprite* s = e->GetParticleSprite();
    for (int i = 0; i < 6; ++i) Manager()->Update(0.05f);
    ASSERT_GT(s->GetLiveCount(), 0u);

    // Nothing in the engine hands an emitter to a "particle" key's state; a
    // state that holds one stops it at a negative value.
    AnimParticle key;
    key.AddKey(0.0f, 3);
    key.AddKey(0.5f, -1);
    key.Attach(e);
    static_cast<AnimParticle::State*>(e->GetAnimState(&key))->emitter = e;
    key.ApplyAt(0.0f, e);
    EXPECT_GT(s->GetIntensity(), 0.0f);
    key.ApplyAt(0.6f, e);
    EXPECT_EQ(s->GetIntensity(), 0.0f);
    EXPECT_EQ(static_cast<AnimParticle::State*>(e->GetAnimState(&key))->emitter, nullptr);
    key.Detach(e);

    uint32_t live = s->GetLiveCount();
    int updates = 0;
    while (FinishedCount() == 0 && updates < 40) {
        Manager()->Update(0.05f);
        ++updates;
        if (FinishedCount() == 0) {
            EXPECT_LE(s->GetLiveCount(), live) << "no new particles";
            live = s->GetLiveCount();
        }
    }
    EXPECT_EQ(FinishedCount(), 1);
    EXPECT_LE(updates, 10);
}

// The sparks of fx.xml at the bottom of the screen over 120 steps of 1/60 s:
// the frame after 30 steps is golden, and every step keeps what the
// definition promises. One particle a step (intensity 60), none of which
// dies before 0.95 s or lives past 1.45 s (1.2 +- 0.5 / 2); born on the 24 x 4
// strip around the emitter; thrown at 110 +- 40 % within 0.45 rad of
// straight up, so never faster sideways than 132 sin 0.45 nor upwards than
// 132 (gravity and friction only slow them); sizes up to the largest key, 14
// (the last key names no size: they shrink to 0).
TEST_F(ParticleTest, SparksKeepTheirDefinition) {
    ASSERT_TRUE(LoadParticleFile("fx.xml"));
    gfx_->SetClearColor(0xFF000000u);
    const math::vector2 emitter(80.0f, 104.0f);
    ParticleEmitter* e = Manager()->CreateEmitter(root_, "sparks", emitter.x, emitter.y);
    ASSERT_NE(e, nullptr);
    ParticleSprite* s = e->GetParticleSprite();
    const float shortest = 0.95f, longest = 1.45f;
    const float fastestSideways = 132.0f * std::sin(0.45f), fastestUp = 132.0f;
    const float eps = 1e-3f;
    const int firstDeath = static_cast<int>(shortest * 60.0f);  // steps
    for (int step = 1; step <= 120; ++step) {
        SCOPED_TRACE(step);
        Step(1.0f / 60.0f);
        if (step == 30) platform::testing::ExpectMatchesGolden(Shown(), "tests/golden/scene/sparks_f30.png");
        const uint32_t live = s->GetLiveCount();
        if (step <= firstDeath) {
            EXPECT_EQ(live, static_cast<uint32_t>(step)) << "one a step, none dead yet";
        } else {
            EXPECT_GE(live, static_cast<uint32_t>(firstDeath)) << "the last 0.95 s of particles live";
            EXPECT_LE(live, static_cast<uint32_t>(longest * 60.0f) + 1u) << "none older than 1.45 s";
        }
        EXPECT_LE(live, s->GetDescriptor().limit);
        std::string broken;
        for (uint32_t i = 0; i < live && broken.empty(); ++i) {
            const Particle& p = s->GetParticle(i);
            const float age = p.life - p.remaining;
            if (p.life < shortest - eps || p.life > longest + eps) broken = "lifetime";
            else if (!(p.remaining > 0.0f) || p.remaining > p.life) broken = "remaining";
            else if (std::fabs(p.birth.x - emitter.x) > 12.0f + eps || std::fabs(p.birth.y - emitter.y) > 2.0f + eps)
                broken = "birth outside the strip";
            else if (std::fabs(p.position.x - p.birth.x) > fastestSideways * age + 0.5f) broken = "too fast sideways";
            else if (p.position.y < p.birth.y - fastestUp * age - 0.5f) broken = "too fast upwards";
            else if (p.size < 0.0f || p.size > 14.0f + eps) broken = "size";
            if (!broken.empty()) broken += " of particle " + std::to_string(i);
        }
        EXPECT_EQ(broken, "");
    }
}

}  // namespace
}  // namespace fxtest
