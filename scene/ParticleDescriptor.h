// A particle effect's parameters: emission limit and rate, texture and frame
// animation, four colour keys and three size keys over a particle's life,
// lifetime, velocity, forces (gravity, friction, spring, attractor), the two
// wobbles ("deviation") and the emission zone. Definition files fill them
// (scene/ParticleLoad.h), the ParticleManager owns them by name and stores
// them in the file map as 'PTCL' records; the simulation is ParticleSprite
// (scene/ParticleEmitter.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/FileMap.h"
#include "core/Math.h"

// Type bits: velocity type (bits 0-3), force type (4-7), influence type (8-11).
enum ParticleTypeBits : uint32_t {
    PARTICLE_VELOCITY_MASK = 0xF,
    PARTICLE_VELOCITY_NORMAL = 1,
    PARTICLE_VELOCITY_TANGENT = 2,
    PARTICLE_VELOCITY_CENTER = 3,
    PARTICLE_FORCE_MASK = 0xF0,
    PARTICLE_FORCE_TANGENT = 16,
    PARTICLE_FORCE_CENTER = 32,
    PARTICLE_INFLUENCE_MASK = 0xF00,
    PARTICLE_INFLUENCE_LINEAR = 256,
    PARTICLE_INFLUENCE_SQUARE = 512,
    PARTICLE_INFLUENCE_SQRT = 768,
};

// One emission point: signed 16-bit coordinates in units of 1/16384 of the
// zone size.
struct ParticleZonePoint {
    int16_t x = 0;
    int16_t y = 0;
};

// The parameter block. A freshly constructed block is all zero, without zone
// points; copies copy the zone points.
struct PARTICLE_DESCRIPTOR_PD {
    // Limits above this are clamped: the limit sizes two arrays per effect.
    static constexpr uint32_t kMaxLimit = 65536;

    uint32_t limit = 0;      // live particles at most, and the size of a burst
    float intensity = 0.0f;  // particles per second; 0: one burst at creation
    uint32_t blend = 0;
    std::string texture;  // the particle texture's file name; empty: none
    int32_t frames = 0;   // animation frames side by side across the texture ("num")
    float fps = 0.0f;
    int32_t randomStart = 0;  // the highest frame a particle may start at ("rand")
    bool holdLast = false;    // stop on the last frame after one period ("last")
    std::vector<ParticleZonePoint> zonePoints;
    uint32_t zoneWidth = 0;  // texels of the zone image
    uint32_t zoneHeight = 0;
    math::vector2 zoneSize;
    uint32_t beginColor = 0;
    uint32_t middleColor = 0;
    uint32_t endColor = 0;
    uint32_t lastColor = 0;
    float beginSize = 0.0f;
    float middleSize = 0.0f;
    float endSize = 0.0f;
    float beginTime = 0.0f;  // fractions of a particle's life
    float middleTime = 0.0f;
    float endTime = 0.0f;
    float lifetime = 0.0f;  // seconds
    float lifetimeSpread = 0.0f;
    math::vector2 velocity;
    float velocitySpread = 0.0f;
    float angleMin = 0.0f;  // radians ("mina")
    float angleMax = 0.0f;  // radians ("maxa")
    math::vector2 gravity;
    float friction = 0.0f;
    float spring = 0.0f;
    float timeDeviationScale = 0.0f;
    float timeDeviationFrequency = 0.0f;
    float timeDeviationOffset = 0.0f;
    float velocityDeviationScale = 0.0f;
    float velocityDeviationFrequency = 0.0f;
    float velocityDeviationOffset = 0.0f;
    math::vector2 attractor;
    float influence = 0.0f;
    uint32_t typeBits = 0;
    int32_t sort = 0;
    // Carried through the file map only.
    bool reservedFlag = false;
    uint32_t reservedInt = 0;
    float reservedFloat = 0.0f;

    uint32_t GetZoneCount() const { return static_cast<uint32_t>(zonePoints.size()); }
    bool HasZonePoints() const { return !zonePoints.empty(); }
    // The single point (0, 0) of a 1 x 1 zone.
    void SetCentreZone();
};

struct PARTICLE_DESCRIPTOR : public PARTICLE_DESCRIPTOR_PD, public IFileMapperObject {
    // The name of the manager's entry, for descriptors read from the file map.
    const char* entryName = nullptr;

    PARTICLE_DESCRIPTOR() = default;
    PARTICLE_DESCRIPTOR(const PARTICLE_DESCRIPTOR& other) : PARTICLE_DESCRIPTOR_PD(other), IFileMapperObject(other) {}
    PARTICLE_DESCRIPTOR& operator=(const PARTICLE_DESCRIPTOR& other) {
        PARTICLE_DESCRIPTOR_PD::operator=(other);
        return *this;
    }

    void Save(IFileMapperSaver* saver) override;
    // False when the record does not fit what is left of the file map (a zone
    // count larger than the bytes left could hold, or a read past the
    // records). A zone count of 0 gives the single centre point.
    bool Load(IFileMapperLoader* loader) override;
};

// The defaults of a Particle element without children: one centre point,
// zone size (10, 10), colours red, green, blue, then transparent, sizes 10,
// 20, 10, times 0.25, 0.5, 0.7, life 2 +- 0.5 s, velocity (10, 10) with
// spread 5 over a full turn, gravity (0, -5), friction 0.1; limit 1 and hold
// last, which the element's own attributes overwrite.
void ParticleDescriptorSetDefaults(PARTICLE_DESCRIPTOR_PD& d);

// Rebuilds the zone points from the lit texels (any of red, green, blue not
// zero) of an image file, clipped to the texture. A texture that does not load
// gives the centre point; one that cannot be locked logs "can't lock
// texture:<name>" and leaves
// no points (the definition is then not registered); an image without a lit
// texel gives the centre point.
void BuildEmissionZone(PARTICLE_DESCRIPTOR_PD& d, const char* texture);

// The limit clamped to kMaxLimit, with a log line when it was above.
uint32_t ClampParticleLimit(uint32_t limit);
