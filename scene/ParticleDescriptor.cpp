/*
 * Fills, builds and stores the parameter block of a particle effect. Defaults supply a usable
 * block, BuildEmissionZone replaces its zone points with ones sampled from an image, and Save and
 * Load carry the block through the file map. The record has no field tags, so both must visit the
 * same fields in the same order. The zone count precedes its points, which lets Load test the size
 * before it allocates.
 */
#include "scene/ParticleDescriptor.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "core/Math.h"
#include "gfx/Gfx.h"

namespace {

// Zone points are stored as two 4-byte values each.
constexpr uint64_t kZonePointBytes = 8;

// Truncation toward zero into 16 bits; NaN gives 0.
int16_t TruncTo16(float value) {
    // The range is tested before the cast because converting a float outside int32 is undefined in
    // C++. NaN fails both comparisons and so takes the same exit.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<int16_t>(static_cast<int32_t>(value));
}

}  // namespace

void PARTICLE_DESCRIPTOR_PD::SetCentreZone() {
    zonePoints.assign(1, ParticleZonePoint());
    zoneWidth = 1;
    zoneHeight = 1;
}

uint32_t ClampParticleLimit(uint32_t limit) {
    if (limit <= PARTICLE_DESCRIPTOR_PD::kMaxLimit) return limit;
    LogPrintf("particle limit %u clamped to %u", limit, PARTICLE_DESCRIPTOR_PD::kMaxLimit);
    return PARTICLE_DESCRIPTOR_PD::kMaxLimit;
}

// Leaves intensity, blend, texture, frames, fps, randomStart and sort as they were, so a block
// that is reused keeps its old values there.
void ParticleDescriptorSetDefaults(PARTICLE_DESCRIPTOR_PD& d) {
    d.limit = 1;
    d.holdLast = true;
    d.SetCentreZone();
    d.zoneSize = math::vector2(10.0f, 10.0f);
    d.beginColor = 0xFFFF0000u;
    d.middleColor = 0xFF00FF00u;
    d.endColor = 0xFF0000FFu;
    d.lastColor = 0x00000000u;
    d.beginSize = 10.0f;
    d.middleSize = 20.0f;
    d.endSize = 10.0f;
    d.beginTime = 0.25f;
    d.middleTime = 0.5f;
    d.endTime = 0.7f;
    d.lifetime = 2.0f;
    d.lifetimeSpread = 1.0f;
    d.velocity = math::vector2(10.0f, 10.0f);
    d.velocitySpread = 5.0f;
    d.angleMin = 0.0f;
    d.angleMax = 6.2831855f;
    d.gravity = math::vector2(0.0f, -5.0f);
    d.friction = 0.1f;
    d.spring = 0.0f;
    d.timeDeviationScale = d.timeDeviationFrequency = d.timeDeviationOffset = 0.0f;
    d.velocityDeviationScale = d.velocityDeviationFrequency = d.velocityDeviationOffset = 0.0f;
    d.attractor = math::vector2();
    d.influence = 0.0f;
    d.typeBits = 0;
    d.reservedFlag = true;
    d.reservedInt = 0;
    d.reservedFloat = 0.0f;
}

void BuildEmissionZone(PARTICLE_DESCRIPTOR_PD& d, const char* texture) {
    Gfx* gfx = Gfx::Instance();
    const int32_t handle = gfx->LoadTexture(texture);
    // The old points go before any exit below, so no path keeps points from an earlier image.
    d.zonePoints.clear();
    if (handle == -1) {
        d.SetCentreZone();
        return;
    }
    const math::vector2 image = Gfx::GetImageFileSize(texture);
    const math::vector2 size = gfx->GetTextureSize(handle);
    int32_t pitch = 0;
    const auto* bits = static_cast<const uint8_t*>(gfx->LockTexture(handle, &pitch));
    if (!bits) {
        LogPrintf("can't lock texture:%s\n", texture);
        gfx->ReleaseTexture(handle);
        return;
    }
    const float w = image.x, h = image.y;
    // The image's size comes from its file: only texels inside the locked
    // texture are read.
    const int32_t columns = std::min(math::TruncToInt(w), math::TruncToInt(size.x));
    const int32_t rows = std::min(math::TruncToInt(h), math::TruncToInt(size.y));
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < columns; ++x) {
            uint32_t texel;
            // The pitch is the byte distance between rows and may exceed columns * 4, so the row
            // offset uses it and not the width. Each texel is copied out as 4 bytes, which needs
            // no alignment of the source.
            std::memcpy(&texel, bits + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(x) * 4, 4);
            // The mask drops the top byte, so alpha has no say: an opaque black texel is skipped
            // and a transparent red one counts.
            if ((texel & 0x00FFFFFFu) == 0) continue;
            ParticleZonePoint p;
            // Texel centres are measured from the image's middle. In an image 4 texels wide, x = 0
            // gives (0 - 2 + 0.5) / 4 * 16384 = -6144 and x = 3 gives 6144. Results stay within
            // 8192 either side, well inside 16 bits.
            p.x = TruncTo16((static_cast<float>(x) - w / 2.0f + 0.5f) / w * 16384.0f);
            p.y = TruncTo16((static_cast<float>(y) - h / 2.0f + 0.5f) / h * 16384.0f);
            d.zonePoints.push_back(p);
        }
    }
    gfx->UnlockTexture(handle);
    gfx->ReleaseTexture(handle);
    // Stores the file's image size, the same divisor as above, even when the texture clipped the
    // scan. Emission divides the zone size by it to get the extent of one texel.
    d.zoneWidth = columns > 0 ? static_cast<uint32_t>(math::TruncToInt(w)) : 1;
    d.zoneHeight = rows > 0 ? static_cast<uint32_t>(math::TruncToInt(h)) : 1;
    if (d.zonePoints.empty()) d.SetCentreZone();
}

void PARTICLE_DESCRIPTOR::Save(IFileMapperSaver* saver) {
    saver->WriteUInt(limit);
    saver->WriteFloat(intensity);
    saver->WriteUInt(blend);
    saver->WriteUInt(saver->GetStringOffset(texture.empty() ? nullptr : texture.c_str()));
    saver->WriteInt(frames);
    saver->WriteFloat(fps);
    saver->WriteInt(randomStart);
    saver->WriteBool(holdLast);
    saver->WriteUInt(GetZoneCount());
    saver->WriteUInt(zoneWidth);
    saver->WriteUInt(zoneHeight);
    for (const ParticleZonePoint& p : zonePoints) {
        // Widening through int32 keeps the sign: -6144 is written as 0xFFFFE800, and Load gets it
        // back from the low 16 bits.
        saver->WriteUInt(static_cast<uint32_t>(static_cast<int32_t>(p.x)));
        saver->WriteUInt(static_cast<uint32_t>(static_cast<int32_t>(p.y)));
    }
    saver->WriteVector2(zoneSize);
    saver->WriteUInt(beginColor);
    saver->WriteUInt(middleColor);
    saver->WriteUInt(endColor);
    saver->WriteUInt(lastColor);
    // The list's order is the record's layout; adding or moving a field here needs the same change
    // in Load's matching list.
    for (float f : {beginSize, middleSize, endSize, beginTime, middleTime, endTime, lifetime, lifetimeSpread})
        saver->WriteFloat(f);
    saver->WriteVector2(velocity);
    saver->WriteFloat(velocitySpread);
    saver->WriteFloat(angleMin);
    saver->WriteFloat(angleMax);
    saver->WriteVector2(gravity);
    for (float f : {friction, spring, timeDeviationScale, timeDeviationFrequency, timeDeviationOffset,
                    velocityDeviationScale, velocityDeviationFrequency, velocityDeviationOffset})
        saver->WriteFloat(f);
    saver->WriteVector2(attractor);
    saver->WriteFloat(influence);
    saver->WriteUInt(typeBits);
    saver->WriteInt(sort);
    saver->WriteBool(reservedFlag);
    saver->WriteUInt(reservedInt);
    saver->WriteFloat(reservedFloat);
}

bool PARTICLE_DESCRIPTOR::Load(IFileMapperLoader* loader) {
    limit = ClampParticleLimit(loader->ReadUInt());
    intensity = loader->ReadFloat();
    blend = loader->ReadUInt();
    const char* name = loader->GetString(loader->ReadUInt());
    texture = name ? name : "";
    frames = loader->ReadInt();
    fps = loader->ReadFloat();
    randomStart = loader->ReadInt();
    holdLast = loader->ReadBool();
    const uint32_t count = loader->ReadUInt();
    zoneWidth = loader->ReadUInt();
    zoneHeight = loader->ReadUInt();
    // The product is formed in 64 bits because a count of 0x20000000 times 8 would wrap to 0 in 32
    // bits and pass. The test must stay ahead of the allocation below, which trusts the count.
    // Returning false leaves the fields read so far already overwritten.
    if (loader->HasError() || static_cast<uint64_t>(count) * kZonePointBytes > loader->GetBytesLeft()) return false;
    zonePoints.assign(count, ParticleZonePoint());
    for (ParticleZonePoint& p : zonePoints) {
        p.x = static_cast<int16_t>(loader->ReadUInt());
        p.y = static_cast<int16_t>(loader->ReadUInt());
    }
    // A record without points emits from the zone's centre.
    if (count == 0) SetCentreZone();
    zoneSize = loader->ReadVector2();
    beginColor = loader->ReadUInt();
    middleColor = loader->ReadUInt();
    endColor = loader->ReadUInt();
    lastColor = loader->ReadUInt();
    for (float* f : {&beginSize, &middleSize, &endSize, &beginTime, &middleTime, &endTime, &lifetime, &lifetimeSpread})
        *f = loader->ReadFloat();
    velocity = loader->ReadVector2();
    velocitySpread = loader->ReadFloat();
    angleMin = loader->ReadFloat();
    angleMax = loader->ReadFloat();
    gravity = loader->ReadVector2();
    for (float* f : {&friction, &spring, &timeDeviationScale, &timeDeviationFrequency, &timeDeviationOffset,
                     &velocityDeviationScale, &velocityDeviationFrequency, &velocityDeviationOffset})
        *f = loader->ReadFloat();
    attractor = loader->ReadVector2();
    influence = loader->ReadFloat();
    typeBits = loader->ReadUInt();
    sort = loader->ReadInt();
    reservedFlag = loader->ReadBool();
    reservedInt = loader->ReadUInt();
    reservedFloat = loader->ReadFloat();
    // Reads after the zone test are not checked one by one; an error in them is reported here,
    // with the block already filled.
    return !loader->HasError();
}
