// Helpers of the particle tests: their fixture, a definition written out
// field by field, a quiet definition, and a file-map writer and reader over a
// byte buffer whose reader stops at a given length.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/FileMap.h"
#include "scene/ParticleDescriptor.h"
#include "scene/ParticleEmitter.h"
#include "tests/scene/fx/FxFixture.h"

namespace fxtest {

// Every particle test file shares this fixture (one test suite, one class).
class ParticleTest : public FxTest {
protected:
    ParticleManager* Manager() { return ParticleManager::Instance(); }
    std::shared_ptr<const PARTICLE_DESCRIPTOR> Get(const char* name) { return Manager()->GetDescriptor(name); }
    // An effect of the definition under the root at (x, y).
    ParticleEmitter* Effect(const char* name, const PARTICLE_DESCRIPTOR& d, float x = 0.0f, float y = 0.0f) {
        // The emitter finds its definition by name, so the definition goes in first.
        Manager()->AddDescriptor(name, d);
        return Manager()->CreateEmitter(root_, name, x, y);
    }
    // Model definitions made by a test live as long as it.
    std::vector<std::unique_ptr<MODEL_DESCRIPTOR>> shapes_;
};

// Puts the fields into one string, so that two definitions compare in a single check and a failure
// shows which field differs. A field missing from this list is not compared.
inline std::string Describe(const PARTICLE_DESCRIPTOR_PD& d) {
    std::string out;
    // Nine significant digits tell any two different floats apart, so a value changed in its last
    // bit still shows.
    auto add = [&out](const char* name, double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s=%.9g ", name, v);
        out += buffer;
    };
    auto hex = [&out](const char* name, uint32_t v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s=%08X ", name, v);
        out += buffer;
    };
    add("limit", d.limit), add("intensity", d.intensity), hex("blend", d.blend);
    out += "texture=" + d.texture + " ";
    add("frames", d.frames), add("fps", d.fps), add("rand", d.randomStart), add("last", d.holdLast);
    add("zw", d.zoneWidth), add("zh", d.zoneHeight);
    out += "zone=";
    // Each point ends in a semicolon, so lists of different lengths differ too; an empty list
    // leaves nothing after "zone=".
    for (const ParticleZonePoint& p : d.zonePoints) out += std::to_string(p.x) + "," + std::to_string(p.y) + ";";
    out += " ";
    add("zsx", d.zoneSize.x), add("zsy", d.zoneSize.y);
    hex("c0", d.beginColor), hex("c1", d.middleColor), hex("c2", d.endColor), hex("c3", d.lastColor);
    add("s0", d.beginSize), add("s1", d.middleSize), add("s2", d.endSize);
    add("t0", d.beginTime), add("t1", d.middleTime), add("t2", d.endTime);
    add("life", d.lifetime), add("lifedelta", d.lifetimeSpread);
    add("vx", d.velocity.x), add("vy", d.velocity.y), add("vdelta", d.velocitySpread);
    add("mina", d.angleMin), add("maxa", d.angleMax);
    add("gx", d.gravity.x), add("gy", d.gravity.y), add("friction", d.friction), add("spring", d.spring);
    add("ts", d.timeDeviationScale), add("tf", d.timeDeviationFrequency), add("to", d.timeDeviationOffset);
    add("vs", d.velocityDeviationScale), add("vf", d.velocityDeviationFrequency), add("vo", d.velocityDeviationOffset);
    add("ax", d.attractor.x), add("ay", d.attractor.y), add("influence", d.influence);
    hex("types", d.typeBits);
    add("sort", d.sort), add("rflag", d.reservedFlag), add("rint", d.reservedInt), add("rfloat", d.reservedFloat);
    return out;
}

// The element defaults with the given limit and intensity, the zone a single
// point at the emitter (size 0), no velocity, no forces.
inline PARTICLE_DESCRIPTOR Quiet(uint32_t limit, float intensity) {
    PARTICLE_DESCRIPTOR d;
    // The defaults come first; set later, they would undo the lines below.
    ParticleDescriptorSetDefaults(d);
    d.limit = limit;
    d.intensity = intensity;
    d.holdLast = false;
    d.zoneSize = math::vector2(0.0f, 0.0f);
    d.lifetimeSpread = 0.0f;
    d.velocity = math::vector2(0.0f, 0.0f);
    d.gravity = math::vector2(0.0f, 0.0f);
    d.friction = 0.0f;
    return d;
}

// Records written as 4-byte little-endian words; strings by number.
class BufferSaver : public IFileMapperSaver {
public:
    // Objects are not linked by offset here: WriteObject saves them in place, so every reference
    // is 0.
    uint32_t GetObjectOffset(IFileMapperObject*) override { return 0; }
    // A string's number is its place in strings. Equal texts are not merged: the same name given
    // twice becomes 0 and 1. Null has its own mark and adds nothing.
    uint32_t GetStringOffset(const char* text) override {
        if (!text) return kFileMapNull;
        strings.emplace_back(text);
        return static_cast<uint32_t>(strings.size() - 1);
    }
    IFileMapperObject* WriteObject(IFileMapperObject* object) override {
        object->Save(this);
        return object;
    }
    void WriteVector2(const math::vector2& v) override {
        WriteFloat(v.x);
        WriteFloat(v.y);
    }
    void WriteFloat(float v) override { Put(&v); }
    void WriteInt(int32_t v) override { Put(&v); }
    void WriteString(const char*) override {}
    void WriteUInt(uint32_t v) override { Put(&v); }
    void WriteBool(bool v) override { WriteInt(v ? 1 : 0); }

    std::vector<uint8_t> bytes;
    std::vector<std::string> strings;

private:
    // Copies four bytes whatever v points at, so callers must pass 4-byte values.
    void Put(const void* v) {
        const auto* b = static_cast<const uint8_t*>(v);
        bytes.insert(bytes.end(), b, b + 4);
    }
};

// Reads the first `limit` bytes; reads past them give zeros and set the error.
class BufferLoader : public IFileMapperLoader {
public:
    // The limit must not exceed the number of bytes saved, since reads are checked against it
    // alone; a smaller one acts as a file cut short. The saver is held by reference and must
    // outlive the loader.
    BufferLoader(const BufferSaver& saver, size_t limit) : saver_(saver), limit_(limit) {}
    // The limit itself is a valid place, the end. A place beyond it is still taken, so the reads
    // that follow give zeros.
    void SetPosition(uint32_t offset) override {
        if (offset > limit_) error_ = true;
        position_ = offset;
    }
    uint32_t GetPosition() override { return position_; }
    void PushPosition() override { saved_.push_back(position_); }
    // Needs a matching PushPosition: back() of an empty vector is undefined.
    void PopPosition() override {
        position_ = saved_.back();
        saved_.pop_back();
    }
    // A read that crosses the limit does not even get the part before it. With a limit of 6, the
    // second 4-byte read (4 + 4 > 6) is all zeros, and the position still moves to 8, so the next
    // read fails as well.
    void ReadBytes(void* destination, uint32_t n) override {
        if (position_ + n > limit_) {
            std::memset(destination, 0, n);
            error_ = true;
        } else {
            std::memcpy(destination, saver_.bytes.data() + position_, n);
        }
        position_ += n;
    }
    math::vector2 ReadVector2() override {
        // Read in its own statement, because the order of two reads written as arguments is not
        // fixed.
        const float x = ReadFloat();
        return math::vector2(x, ReadFloat());
    }
    float ReadFloat() override { return Read<float>(); }
    int32_t ReadInt() override { return Read<int32_t>(); }
    uint32_t ReadUInt() override { return Read<uint32_t>(); }
    bool ReadBool() override { return ReadInt() != 0; }
    const char* GetString(uint32_t reference) override {
        return reference < saver_.strings.size() ? saver_.strings[reference].c_str() : nullptr;
    }
    // Past the end the unsigned difference would wrap round to a huge count, so the position is
    // checked first.
    uint32_t GetBytesLeft() override { return position_ < limit_ ? static_cast<uint32_t>(limit_ - position_) : 0; }
    bool HasError() override { return error_; }

private:
    template <class T>
    T Read() {
        T v;
        ReadBytes(&v, sizeof v);
        return v;
    }
    const BufferSaver& saver_;
    size_t limit_;
    uint32_t position_ = 0;
    std::vector<uint32_t> saved_;
    // Stays set once a read or a move has gone too far, so one check at the end covers a whole
    // load.
    bool error_ = false;
};

}  // namespace fxtest
