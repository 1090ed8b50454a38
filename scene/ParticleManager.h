// The particle manager: owns every particle definition by name and every
// running effect. Game code and panels ask for an effect by name under a
// parent node (CreateEmitter); the application's update calls Update once per
// frame, after the animation manager, which advances every running effect and
// retires the finished ones, raising signal 15 with the emitter. The manager
// is the file map's mapper for particle definitions ('PTCL').
//
// Running effects share their definition with the table; redefining a name
// gives later effects the new definition while the running ones keep theirs.
// The definition table is guarded by a lock, so definition files may be read
// on a loading thread; effects run on the main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FileMap.h"
#include "core/Random.h"
#include "core/Singleton.h"
#include "platform/sys/Thread.h"
#include "scene/ParticleDescriptor.h"

class ParticleEmitter;
class ParticleSprite;
class TransformNode;

class ParticleManager : public Singleton<ParticleManager>, public IFileMapper {
public:
    ParticleManager();
    // Deletes the running effects (their emitters lose their sprites), then
    // the definitions.
    ~ParticleManager() override;

    // A new effect under parent (null: the scene root) at (x, y) in the
    // parent's space, on the parent's layer, sorted by the definition's sort.
    // Null, and nothing made, for an unknown name or a definition the file map
    // cannot give. The emitter's creation reference belongs to the effect: it
    // is released when the effect has finished.
    ParticleEmitter* CreateEmitter(TransformNode* parent, const char* name, float x, float y);
    // Advances every running effect by dt; a finished one raises signal 15
    // with its emitter, then the emitter is released and the sprite deleted
    // (an effect whose emitter is gone is deleted without the signal).
    void Update(float dt);

    // A copy of the definition under the name (replacing an earlier one for
    // later effects).
    void AddDescriptor(const char* name, const PARTICLE_DESCRIPTOR& descriptor);
    // The definition, read from the file map on first use; null for an
    // unknown name or a record that does not read ("bad particle record:<name>"
    // is logged).
    std::shared_ptr<const PARTICLE_DESCRIPTOR> GetDescriptor(const char* name);
    void AddSprite(ParticleSprite* sprite);
    math::random& GetRandom() { return random_; }

    size_t GetRunningCount() const { return running_.size(); }
    ParticleSprite* GetRunning(size_t i) const { return running_[i].get(); }

    // ---- file map ----
    uint32_t GetTypeId() override { return kFileMapParticles; }
    uint32_t GetGroupCount() override { return 1; }
    uint32_t GetObjectCount(uint32_t group) override;
    // The i-th name in name order; empty out of range.
    void GetObjectName(const char*& name, uint32_t group, uint32_t index) override;
    IFileMapperObject* GetObject(uint32_t group, uint32_t index) override;
    void RegisterObject(uint32_t group, const char* name, uint32_t offset) override;
    IFileMapperObject* LoadObject(IFileMapperLoader* loader, uint32_t offset) override;

private:
    struct Entry {
        std::shared_ptr<PARTICLE_DESCRIPTOR> descriptor;
        uint32_t offset = kFileMapNull;  // kFileMapNull: from a definition file
    };
    // The entry at index i in name order, or null.
    Entry* EntryAt(uint32_t index);

    platform::CriticalSection lock_;
    std::map<std::string, Entry> definitions_;
    std::vector<std::unique_ptr<ParticleSprite>> running_;
    math::random random_;
};
