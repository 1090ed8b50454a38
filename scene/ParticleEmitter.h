// A running particle effect is a pair: a ParticleEmitter, the model node that
// places the effect in the scene and forwards its alpha, sort, layer and
// transform, and a ParticleSprite, which holds the particles, simulates them
// and queues one quad per live particle. The ParticleManager makes both
// (CreateEmitter), owns the sprite and advances it once per frame.
//
// Particles live in world coordinates: born at points of the emission zone
// (or inside another model's shape) through the emitter's world matrix, they
// move under gravity, friction, a spring toward their birth point, an
// attractor and two wobbles, change colour and size over four keys and may
// run a frame animation. The manager's generator (seed 4357) makes every draw,
// in a fixed order, so an effect is the same in every run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Ref.h"
#include "scene/Model.h"
#include "scene/ParticleDescriptor.h"
#include "scene/Sprite.h"

namespace math {
class random;
}

struct Particle {
    math::vector2 birth;     // world
    math::vector2 position;  // world
    math::vector2 velocity;  // units per second
    uint32_t colour = 0;
    float size = 0.0f;       // side of its square
    float remaining = 0.0f;  // seconds of life left
    float phase = 0.0f;
    float life = 0.0f;
    math::rect rect;  // the square of side size centred on the position
    float frameTime = 0.0f;
    float u0 = 0.0f;
    float u1 = 0.0f;
};

class ParticleSprite : public Sprite {
public:
    // Deviation effects advance in steps of this many seconds.
    static constexpr float kFixedStep = 0.025f;

    // Arrays for the descriptor's limit, the texture (one reference), and a
    // burst of limit particles when the descriptor's intensity is 0. The
    // generator is the manager's.
    ParticleSprite(TransformNode* owner, std::shared_ptr<const PARTICLE_DESCRIPTOR> descriptor,
                   math::random* generator);
    // Gives back the texture.
    ~ParticleSprite() override;

    // One quad per live particle, with the alpha multiplier.
    void Draw() override;
    // DYNAMIC key; gravity turned into world directions.
    void Transform(const math::matrix3& world) override;

    // Fixed 0.025 s steps with a deviation (the rest is kept for the next
    // frame), otherwise one step of dt; then the particles' squares.
    bool Simulate(float dt);
    // Stopped (intensity 0) and no particle alive after a step.
    bool IsFinished() const { return intensity_ == 0.0f && finished_; }
    void StopEmitting() { intensity_ = 0.0f; }
    // The alpha multiplier = the colour's alpha / 255.
    void SetAlpha(uint32_t argb);
    // The attractor = the descriptor's attractor + point.
    void SetAttractorPosition(const math::vector2& point);
    // Particles are born inside that model's shape.
    void SetEmissionArea(Model* area) { area_ = area; }

    // ---- state (tests, benchmarks) ----
    const PARTICLE_DESCRIPTOR& GetDescriptor() const { return *descriptor_; }
    const std::shared_ptr<const PARTICLE_DESCRIPTOR>& GetSharedDescriptor() const { return descriptor_; }
    uint32_t GetLiveCount() const { return live_; }
    const Particle& GetParticle(uint32_t i) const { return particles_[i]; }
    uint32_t GetCapacity() const { return static_cast<uint32_t>(particles_.size()); }
    float GetIntensity() const { return intensity_; }
    float GetAccumulator() const { return accumulator_; }
    float GetAlphaMultiplier() const { return alphaMultiplier_; }
    const math::vector2& GetGravity() const { return gravity_; }
    const math::vector2& GetAttractor() const { return attractor_; }

private:
    void Step(float dt);
    void Emit(float dt);
    math::vector2 GetSpawnPoint(const math::matrix3& world);
    void SelectFrame(Particle& p, float f) const;

    std::shared_ptr<const PARTICLE_DESCRIPTOR> descriptor_;
    math::random* random_;
    math::vector2 attractor_;
    ref<Model> area_;
    float remainder_ = 0.0f;
    std::vector<Particle> particles_;
    std::vector<GfxQuad> quads_;
    uint32_t live_ = 0;
    math::vector2 previousPosition_;
    bool finished_ = false;
    bool fixedStep_ = false;
    float accumulator_ = 0.0f;
    float intensity_ = 0.0f;
    float alphaMultiplier_ = 1.0f;
    int32_t texture_ = -1;
    math::vector2 gravity_;
};

class ParticleEmitter : public Model {
public:
    // A new emitter under parent (null: the scene root) keeping its local
    // coordinates, DYNAMIC like the parent (on the whole subtree), fadeable
    // like a parent model.
    static ParticleEmitter* Create(TransformNode* parent);
    // The sprite stops emitting and loses its owner; the manager deletes it
    // once its particles have died.
    ~ParticleEmitter() override;

    void SetParticleSprite(ParticleSprite* sprite) { sprite_ = sprite; }
    ParticleSprite* GetParticleSprite() const { return sprite_; }
    // Emission starts at creation: nothing to do.
    void Start() {}
    void StopEmitting();
    void SetAttractorPosition(const math::vector2& point);
    // Simulates 0.025 s steps while their sum stays below seconds.
    void Prewarm(float seconds);
    void SetEmissionArea(Model* area);

    // Only the sprite's alpha multiplier follows the colour.
    void SetColor(uint32_t argb, int32_t mode) override;
    void SetSort(int32_t sort, bool byLowest, bool recursive) override;
    // The sprite's sort (0 without a sprite).
    int32_t GetSort(bool lowest, bool recursive) const override;
    void OnTransformChanged() override;
    bool Draw(Gfx* renderer) override;
    // This node's layer (not its children's) and the sprite's.
    virtual void SetEmitterLayer(int32_t layer);

private:
    ParticleEmitter() = default;

    ParticleSprite* sprite_ = nullptr;
};
