/*
 * Simulates and draws particle effects: the sprite holds the particles, and the emitter is the
 * scene node that steers it. Records 0 to live_ - 1 of a fixed array are the live ones; Emit
 * appends to them, and Step ages, colours and moves them, fills gaps from the end and sorts by
 * remaining life. Simulate chooses the step length and then computes the rectangles that Draw
 * copies into quads. The emitter forwards transform, sort, layer and alpha to its sprite, and
 * detaches itself from it on destruction.
 */
#include "scene/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "core/Math.h"
#include "core/Random.h"
#include "gfx/Gfx.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Caps the random search for a point inside an area, so a shape that fills little of its bounds
// cannot hold up a spawn for long.
constexpr int kAreaTries = 100;

}  // namespace

// ---- ParticleSprite ----

ParticleSprite::ParticleSprite(TransformNode* owner, std::shared_ptr<const PARTICLE_DESCRIPTOR> descriptor,
                               math::random* generator)
    : Sprite(owner), descriptor_(std::move(descriptor)), random_(generator) {
    const PARTICLE_DESCRIPTOR& d = *descriptor_;
    intensity_ = d.intensity;
    alphaMultiplier_ = 1.0f;
    // Limits beyond the cap never reach here from definitions; code-made
    // descriptors are held to it as well.
    const uint32_t limit = std::min(d.limit, PARTICLE_DESCRIPTOR_PD::kMaxLimit);
    // The array is sized once and its length serves as the particle limit from then on; it has to
    // exist before the burst below fills it.
    particles_.assign(limit, Particle());
    texture_ = Gfx::Instance()->LoadTexture(d.texture.c_str());
    GfxQuad quad;
    quad.texture = texture_;
    quad.blend = d.blend;
    quad.SetUV(0.0f, 0.0f, 1.0f, 1.0f);
    quad.SetZ(0.5f);
    // Each quad starts with the texture, blend mode and full-width UVs, so Draw only has to change
    // colour and rectangle, plus UVs for animated effects.
    quads_.assign(limit, quad);
    quad_ = quad;
    if (d.intensity == 0.0f) Emit(0.0f);
    if (owner_) previousPosition_ = owner_->GetWorldPosition();
    // The two deviations add an offset per step that is not scaled by dt, so their strength
    // depends on the number of steps. A fixed step keeps that number independent of the frame
    // rate.
    fixedStep_ = d.timeDeviationScale != 0.0f || d.velocityDeviationScale != 0.0f;
    attractor_ = d.attractor;
    gravity_ = d.gravity;
}

ParticleSprite::~ParticleSprite() {
    if (texture_ != -1 && Gfx::Exists()) Gfx::Instance()->ReleaseTexture(texture_);
}

void ParticleSprite::SetAlpha(uint32_t argb) { alphaMultiplier_ = static_cast<float>(argb >> 24) / 255.0f; }

// Measured from the descriptor's attractor and not from the current one, so repeated calls do not
// add up.
void ParticleSprite::SetAttractorPosition(const math::vector2& point) { attractor_ = descriptor_->attractor + point; }

void ParticleSprite::Transform(const math::matrix3& world) {
    UpdateDrawKey(world);
    // Gravity is given in the emitter's own directions, so a rotated emitter also turns the pull
    // on particles already in flight.
    if (owner_) gravity_ = world.TransformDirection(descriptor_->gravity);
}

bool ParticleSprite::Simulate(float dt) {
    if (fixedStep_) {
        // Time short of a whole step stays in the accumulator for later calls, so a short frame
        // may run no step and a long one several.
        accumulator_ += dt;
        while (accumulator_ > kFixedStep) {
            Step(kFixedStep);
            accumulator_ -= kFixedStep;
        }
    } else {
        Step(dt);
    }
    for (uint32_t i = 0; i < live_; ++i) {
        Particle& p = particles_[i];
        const float half = p.size / 2.0f;
        p.rect = math::rect(p.position.x - half, p.position.y - half, p.position.x + half, p.position.y + half);
    }
    return true;
}

void ParticleSprite::SelectFrame(Particle& p, float f) const {
    const int32_t frames = descriptor_->frames;
    // With 4 frames, f = 0.6 gives 2.4, so frame 2 with u from 0.5 to 0.75. An f of 1 would name a
    // frame past the last and wraps to 0.
    int32_t c = math::TruncToInt(static_cast<float>(frames) * f);
    if (c == frames) c = 0;
    p.u0 = static_cast<float>(c) / static_cast<float>(frames);
    p.u1 = static_cast<float>(c + 1) / static_cast<float>(frames);
}

void ParticleSprite::Step(float dt) {
    const PARTICLE_DESCRIPTOR& d = *descriptor_;
    if (intensity_ > 0.0f) {
        // Emission comes before ageing, so a new particle already ages and moves by dt in the step
        // that creates it.
        if (live_ < particles_.size()) Emit(dt);
        if (live_ == 0) return;
    }
    // One run through the animation in seconds: 8 frames at 4 per second take 2 s. The fallback of
    // 1 is never used, since the frame code below needs more than one frame and a positive rate.
    const float period = d.frames != 0 && d.fps > 0.0f ? static_cast<float>(d.frames) / d.fps : 1.0f;
    const uint32_t force = d.typeBits & PARTICLE_FORCE_MASK;
    const uint32_t influence = d.typeBits & PARTICLE_INFLUENCE_MASK;

    for (uint32_t i = 0; i < live_;) {
        Particle& p = particles_[i];
        p.remaining -= dt;
        if (p.remaining <= 0.0f) {
            // The last live record takes this slot and is processed in its place.
            --live_;
            p = particles_[live_];
            continue;
        }
        // Progress through life from 0 at birth. With a life of 2 s and keys at 0.25 and 0.5, 1.25
        // s remaining gives t = 0.375 and u = 0.5, so sizes 10 and 20 blend to 15.
        const float t = (p.life - p.remaining) / p.life;
        if (t < d.beginTime) {
            p.colour = d.beginColor;
            p.size = d.beginSize;
        } else if (t < d.middleTime) {
            // This branch needs beginTime <= t < middleTime, so the divisor is above zero even
            // when keys coincide; the next branch relies on the same reasoning.
            const float u = (t - d.beginTime) / (d.middleTime - d.beginTime);
            p.colour = math::LerpColor(d.beginColor, d.middleColor, u);
            p.size = math::Lerp<float>(d.beginSize, d.middleSize, u);
        } else if (t < d.endTime) {
            const float u = (t - d.middleTime) / (d.endTime - d.middleTime);
            p.colour = math::LerpColor(d.middleColor, d.endColor, u);
            p.size = math::Lerp<float>(d.middleSize, d.endSize, u);
        } else {
            const float u = (t - d.endTime) / (1.0f - d.endTime);
            p.colour = math::LerpColor(d.endColor, d.lastColor, u);
            p.size = math::Lerp<float>(d.endSize, 0.0f, u);
        }

        math::vector2 a = gravity_;
        if (d.friction > 0.0f) a -= p.velocity * d.friction;
        if (d.spring > 0.0f) a += (p.birth - p.position) * d.spring;
        if (d.influence != 0.0f) {
            math::vector2 to = attractor_ - p.position;
            const float length = to.Length();
            // A particle on the attractor has no direction to it.
            if (length != 0.0f) {
                // A quarter turn that keeps the length makes particles circle the attractor
                // instead of heading for it.
                if (force == PARTICLE_FORCE_TANGENT) to = math::vector2(-to.y, to.x);
                // The vector still has its full length here, so the scaling sets how the pull
                // varies with distance. At a distance of 4 the strength before influence is 1 for
                // LINEAR, 0.25 for SQUARE, 2 for SQRT and 4 when none of these is set.
                if (influence == PARTICLE_INFLUENCE_LINEAR)
                    to *= 1.0f / length;
                else if (influence == PARTICLE_INFLUENCE_SQUARE)
                    to *= 1.0f / (length * length);
                else if (influence == PARTICLE_INFLUENCE_SQRT)
                    to *= 1.0f / std::sqrt(length);
                a += to * d.influence;
            }
        }
        // Velocity is updated first, so the position already moves with this step's acceleration.
        p.velocity += a * dt;
        p.position += p.velocity * dt;

        if (d.timeDeviationScale != 0.0f) {
            // The phase drawn at birth keeps particles of equal age from wobbling in unison.
            const float angle = (t + p.phase) * d.timeDeviationFrequency + d.timeDeviationOffset;
            p.position += math::vector2(std::cos(angle), std::sin(angle)) * d.timeDeviationScale;
        }
        if (d.velocityDeviationScale != 0.0f) {
            const float angle = p.velocity.Length() * d.velocityDeviationFrequency + d.velocityDeviationOffset;
            p.position += math::vector2(std::cos(angle), std::sin(angle)) * d.velocityDeviationScale;
        }
        // Without a frame rate a particle keeps the frame it was born with.
        if (d.frames > 1 && d.fps > 0.0f) {
            p.frameTime += dt;
            float f;
            // Holding uses 0.99 because 1 would wrap to frame 0: 8 frames give 7.92, so frame 7.
            // Otherwise whole periods are removed: at 4 frames per second, a time of 2.5 s leaves
            // 0.5 s, f = 0.25 and frame 2.
            if (d.holdLast && p.frameTime > period)
                f = 0.99f;
            else
                f = (d.fps / static_cast<float>(d.frames)) * (p.frameTime - period * std::trunc(p.frameTime / period));
            SelectFrame(p, f);
        }
        ++i;
    }
    if (live_ == 0) finished_ = true;
    // The next emission spreads its particles between this position and the emitter's new one.
    if (owner_) previousPosition_ = owner_->GetWorldPosition();
    // Shortest remaining life first, so younger particles are queued last.
    std::sort(particles_.begin(), particles_.begin() + live_,
              [](const Particle& a, const Particle& b) { return a.remaining < b.remaining; });
}

// The result's coordinate space depends on the area: with one set the point is in world space,
// without one it is local and Emit must transform it.
math::vector2 ParticleSprite::GetSpawnPoint(const math::matrix3& world) {
    const PARTICLE_DESCRIPTOR& d = *descriptor_;
    if (Model* area = area_.Get()) {
        const math::rect& bounds = area->GetWorldBounds();
        for (int attempt = 0; attempt < kAreaTries; ++attempt) {
            const float fx = random_->NextFloat();
            const float fy = random_->NextFloat();
            const math::vector2 p(bounds.min.x + (bounds.max.x - bounds.min.x) * fx,
                                  bounds.min.y + (bounds.max.y - bounds.min.y) * fy);
            if (area->HitTest(p)) return p;
        }
    }
    const uint32_t count = d.GetZoneCount();
    // A descriptor without points falls back to (0, 0), which also avoids a modulo by zero.
    const ParticleZonePoint k = count ? d.zonePoints[random_->Next() % count] : ParticleZonePoint();
    const float zoneW = d.zoneWidth ? static_cast<float>(d.zoneWidth) : 1.0f;
    const float zoneH = d.zoneHeight ? static_cast<float>(d.zoneHeight) : 1.0f;
    math::vector2 p;
    // The stored point is scaled to the zone and then jittered in proportion to one texel, so the
    // image's grid does not show. For k.x = -6144, a zone 10 wide and 4 texels across, the centre
    // is -3.75 and the jitter scale 2.5.
    p.x = static_cast<float>(k.x) / 16384.0f * d.zoneSize.x + random_->NextCentered() * d.zoneSize.x / zoneW;
    p.y = static_cast<float>(k.y) / 16384.0f * d.zoneSize.y + random_->NextCentered() * d.zoneSize.y / zoneH;
    // After 100 misses inside the area the zone point is a local one: it goes
    // through the emitter's matrix like any zone point.
    if (area_.Get()) p = p.Transform(world);
    return p;
}

void ParticleSprite::Emit(float dt) {
    // A sprite whose owner has gone stops emitting for good, while its live particles run out
    // their lives.
    if (!owner_) {
        intensity_ = 0.0f;
        return;
    }
    const PARTICLE_DESCRIPTOR& d = *descriptor_;
    math::matrix3 m = owner_->GetWorldMatrix();
    const math::vector2 e = m.GetTranslation();
    const float speed = d.velocity.Length();
    const bool flip = d.velocity.x < 0.0f || d.velocity.y < 0.0f;
    const uint32_t limit = static_cast<uint32_t>(particles_.size());

    uint32_t count;
    if (dt != 0.0f) {
        // The fraction is carried over so that low rates still emit: 100 per second at 0.016 s
        // gives 1.6, so one particle now and 0.6 banked; the next such step reaches 2.2 and emits
        // two. Particles refused because the array is full are not banked.
        const float n = dt * d.intensity + remainder_;
        const float whole = std::trunc(n);
        count = whole > 0.0f ? (whole < 4294967296.0f ? static_cast<uint32_t>(whole) : limit) : 0;
        remainder_ = n - whole;
    } else {
        // A dt of 0 asks for a burst that fills every free record.
        count = limit;
    }

    const uint32_t velocityType = d.typeBits & PARTICLE_VELOCITY_MASK;
    for (uint32_t i = 0; i < count && live_ < limit; ++i) {
        Particle& p = particles_[live_++];
        // Slots are reused after a particle dies, so the record is reset before any field is set.
        p = Particle();
        const bool inArea = area_.Get() != nullptr;
        math::vector2 at = GetSpawnPoint(m);
        if (!inArea) {
            if (d.intensity != 0.0f) {
                // Spreads the step's particles along the emitter's path since the last step, so a
                // fast emitter leaves a trail and not clumps. With four particles the fractions
                // are 0.25, 0.5, 0.75 and 1, the last being the previous position.
                const float along = static_cast<float>(i + 1) / static_cast<float>(count);
                m.SetTranslation(e + (previousPosition_ - e) * along);
            }
            at = at.Transform(m);
            // The matrix is shared by the whole loop, so the emitter's real translation is put
            // back before the next particle uses it.
            m.SetTranslation(e);
        }
        p.birth = p.position = at;

        // Stays zero when the type bits name none of the three velocity types; such particles
        // start at rest and move only by forces and deviations.
        math::vector2 v;
        if (velocityType == PARTICLE_VELOCITY_NORMAL) {
            const float spread = random_->NextCentered();
            v = d.velocity * (1.0f + spread * d.velocitySpread);
            const float angle = math::Lerp<float>(d.angleMin, d.angleMax, random_->NextFloat());
            v.Rotate(angle);
        } else if (velocityType == PARTICLE_VELOCITY_TANGENT || velocityType == PARTICLE_VELOCITY_CENTER) {
            v = p.position - e;
            // A particle born almost on the emitter has no usable direction, so its tiny vector is
            // left as it is instead of being divided by a length near zero.
            if (v.LengthSq() > 1e-7f) v *= 1.0f / v.Length();
            const float spread = random_->NextCentered();
            v *= speed + spread * speed * d.velocitySpread;
            // The speed is a length and has lost its sign, so a negative component in the
            // descriptor's velocity is honoured here by reversing the direction.
            if (flip) v *= -1.0f;
            const float base = velocityType == PARTICLE_VELOCITY_TANGENT ? kPi / 2.0f : 0.0f;
            const float angle = base + math::Lerp<float>(d.angleMin, d.angleMax, random_->NextFloat());
            v.Rotate(angle);
        }
        if (!inArea) v = m.TransformDirection(v);
        p.velocity = v;

        p.colour = d.beginColor;
        p.life = d.lifetime + random_->NextCentered() * d.lifetimeSpread;
        p.remaining = p.life;
        p.phase = random_->NextFloat() * p.life;
        p.size = d.beginSize;
        if (d.frames > 1) {
            const int32_t start = std::max(d.randomStart, 0);
            // Counts the permitted start frames: a randomStart of 3 with 8 frames gives 4, so
            // frames 0 to 3. It is capped at the frame count and is at least 1, which keeps the
            // modulo valid.
            const uint32_t k = static_cast<uint32_t>(std::min(start, d.frames - 1)) + 1;
            const uint32_t s = random_->Next() % k;
            // The frame clock is set as if the earlier frames had already played: frame 2 at 4 per
            // second starts at 0.5 s, so Step carries on from there.
            p.frameTime = d.fps > 0.0f ? static_cast<float>(s) / d.fps : 0.0f;
            SelectFrame(p, static_cast<float>(s) / static_cast<float>(d.frames));
        }
    }
}

void ParticleSprite::Draw() {
    Gfx* gfx = Gfx::Instance();
    Model* model = GetModel();
    const bool faded = model && model->IsFadeable();
    const bool animated = descriptor_->frames > 1;
    for (uint32_t i = 0; i < live_; ++i) {
        const Particle& p = particles_[i];
        GfxQuad& q = quads_[i];
        const float alpha = std::floor(static_cast<float>(p.colour >> 24) * alphaMultiplier_);
        // Clamped before the shift, because a value of 256 would lose its only bit and turn the
        // particle transparent.
        const uint32_t a = alpha > 0.0f ? (alpha < 255.0f ? static_cast<uint32_t>(alpha) : 255u) : 0u;
        q.SetColor((p.colour & 0x00FFFFFFu) | a << 24);
        q.SetRect(p.rect);
        if (animated) q.SetUV(p.u0, 0.0f, p.u1, 1.0f);
        if (faded)
            gfx->AddQuadFaded(&q);
        else
            gfx->AddQuad(&q);
    }
    if (live_ > 0) lastX_ = quads_[0].v[0].x;
}

// ---- ParticleEmitter ----

ParticleEmitter* ParticleEmitter::Create(TransformNode* parent) {
    // No sprite is attached here, and the methods below that use one test for it first.
    auto* emitter = new ParticleEmitter();
    emitter->SetParent(parent, false);
    emitter->SetDynamic(parent && parent->IsDynamic(), true);
    if (auto* model = dynamic_cast<Model*>(parent)) emitter->SetFadeable(model->IsFadeable());
    return emitter;
}

ParticleEmitter::~ParticleEmitter() {
    if (sprite_) {
        // Emission stops and the owner is cleared before the pointer is dropped, so a sprite that
        // outlives this node does not reach back into it.
        sprite_->StopEmitting();
        sprite_->SetOwner(nullptr);
        sprite_ = nullptr;
    }
}

void ParticleEmitter::StopEmitting() {
    if (sprite_) sprite_->StopEmitting();
}

void ParticleEmitter::SetAttractorPosition(const math::vector2& point) {
    if (sprite_) sprite_->SetAttractorPosition(point);
}

void ParticleEmitter::Prewarm(float seconds) {
    if (!sprite_) return;
    // Runs the simulation ahead in fixed steps, so the effect appears already under way. The work
    // grows with the seconds asked for, and zero or less does nothing.
    for (float x = 0.0f; x < seconds; x += ParticleSprite::kFixedStep) sprite_->Simulate(ParticleSprite::kFixedStep);
}

void ParticleEmitter::SetEmissionArea(Model* area) {
    if (sprite_) sprite_->SetEmissionArea(area);
}

void ParticleEmitter::SetColor(uint32_t argb, int32_t) {
    // Only the alpha byte takes effect; particle colours keep coming from the descriptor's keys.
    if (sprite_) sprite_->SetAlpha(argb);
}

void ParticleEmitter::SetSort(int32_t sort, bool byLowest, bool recursive) {
    Model::SetSort(sort, byLowest, recursive);
    // The sprite gets the same value because GetSort answers from it and not from the model.
    if (sprite_) sprite_->SetSort(sort);
}

int32_t ParticleEmitter::GetSort(bool, bool) const { return sprite_ ? sprite_->GetSort() : 0; }

void ParticleEmitter::OnTransformChanged() {
    if (sprite_) sprite_->Transform(GetWorldMatrix());
}

bool ParticleEmitter::Draw(Gfx* renderer) {
    // Queues the sprite in the renderer's draw list; its quads are filled by the sprite's own
    // Draw.
    if (sprite_ && renderer) renderer->AddToDrawList(sprite_);
    return true;
}

void ParticleEmitter::SetEmitterLayer(int32_t layer) {
    Model::SetLayer(layer, false);
    if (sprite_) sprite_->SetLayer(layer);
}
