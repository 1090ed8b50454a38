/*
 * Keeps the named particle definitions and the running sprites, and joins the two into effects. A
 * definition arrives complete through AddDescriptor, or as a file offset through RegisterObject
 * and is then read by the first GetDescriptor. CreateEmitter pairs an emitter with a sprite, and
 * Update advances the sprites and retires finished ones. lock_ guards the definition table but not
 * running_, so creating and updating effects must stay on one thread.
 */
#include "scene/ParticleManager.h"

#include <iterator>

#include "core/Log.h"
#include "core/Misses.h"
#include "core/Signal.h"
#include "scene/ParticleEmitter.h"

ParticleManager::ParticleManager() = default;

ParticleManager::~ParticleManager() {
    for (std::unique_ptr<ParticleSprite>& sprite : running_) {
        // Emitters can outlive the manager, so each one forgets its sprite before the sprite is
        // deleted. An ownerless sprite gives null here and is just deleted.
        if (auto* emitter = dynamic_cast<ParticleEmitter*>(sprite->GetOwner())) emitter->SetParticleSprite(nullptr);
        sprite.reset();
    }
    running_.clear();
    definitions_.clear();
}

ParticleEmitter* ParticleManager::CreateEmitter(TransformNode* parent, const char* name, float x, float y) {
    // The definition comes first: one that cannot be had makes nothing.
    std::shared_ptr<const PARTICLE_DESCRIPTOR> descriptor = GetDescriptor(name);
    if (!descriptor) return nullptr;
    ParticleEmitter* emitter = ParticleEmitter::Create(parent);
    // Comes before the sprite is made, because the sprite copies its layer from the emitter below.
    if (parent) emitter->SetEmitterLayer(parent->GetLayer());
    emitter->SetPosition(math::vector2(x, y));
    // Every effect draws from the manager's one generator, so the order in which effects are
    // created and updated decides the numbers each gets.
    auto* sprite = new ParticleSprite(emitter, descriptor, &random_);
    sprite->SetLayer(emitter->GetLayer());
    sprite->SetSort(descriptor->sort);
    emitter->SetParticleSprite(sprite);
    AddSprite(sprite);
    return emitter;
}

// Takes ownership: the caller must not delete the sprite afterwards. Null is ignored.
void ParticleManager::AddSprite(ParticleSprite* sprite) {
    if (sprite) running_.emplace_back(sprite);
}

void ParticleManager::Update(float dt) {
    // By index: a signal listener may start new effects, which join the end.
    for (size_t i = 0; i < running_.size();) {
        // The raw pointer stays good even if a listener adds effects and the vector reallocates:
        // the unique_ptrs move, the sprites do not.
        ParticleSprite* sprite = running_[i].get();
        // Tested before simulating, so an effect whose last particle dies in this frame's step is
        // retired by the next Update.
        if (!sprite->IsFinished()) {
            sprite->Simulate(dt);
            ++i;
            continue;
        }
        if (auto* emitter = dynamic_cast<ParticleEmitter*>(sprite->GetOwner())) {
            GetSignal(SIGNAL_PARTICLES_FINISHED)->Emit(static_cast<TransformNode*>(emitter));
            // The listeners may have destroyed the emitter: it is released
            // only when it still owns the sprite.
            if (auto* still = dynamic_cast<ParticleEmitter*>(sprite->GetOwner())) {
                // A listener holding a reference of its own keeps a node
                // without a sprite.
                still->SetParticleSprite(nullptr);
                // Both links are cut before Release, which may destroy the emitter; its destructor
                // then finds no sprite to act on.
                sprite->SetOwner(nullptr);
                still->Release();
            }
        }
        // The index stays put because erasing shifts the rest down: with A, B, C and i = 1,
        // removing B leaves C at 1 for the next pass.
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void ParticleManager::AddDescriptor(const char* name, const PARTICLE_DESCRIPTOR& descriptor) {
    // Copied before the lock is taken, which keeps the allocation out of the guarded part.
    auto copy = std::make_shared<PARTICLE_DESCRIPTOR>(descriptor);
    platform::CsLock hold(lock_);
    // Running effects keep the definition they were made with.
    definitions_[name ? name : ""].descriptor = std::move(copy);
}

std::shared_ptr<const PARTICLE_DESCRIPTOR> ParticleManager::GetDescriptor(const char* name) {
    if (!name) return nullptr;
    platform::CsLock hold(lock_);
    auto it = definitions_.find(name);
    if (it == definitions_.end()) {
        misses::Note("particle", name);
        return nullptr;
    }
    Entry& entry = it->second;
    if (entry.descriptor) return entry.descriptor;
    FileMapperLoad* reader = Singleton<FileMapperLoad>::Instance();
    // The reader is shared, and LoadObject refuses to read while an error is set, so one left by
    // an earlier read must go first.
    reader->ClearError();
    std::unique_ptr<IFileMapperObject> object(LoadObject(reader, entry.offset));
    auto* descriptor = dynamic_cast<PARTICLE_DESCRIPTOR*>(object.get());
    // The entry keeps its offset and a null descriptor, so the next request tries the read again.
    if (!descriptor) {
        LogPrintf("bad particle record:%s", name);
        return nullptr;
    }
    object.release();
    // Borrows the map's key; std::map nodes do not move when other names are inserted.
    descriptor->entryName = it->first.c_str();
    entry.descriptor.reset(descriptor);
    return entry.descriptor;
}

// The caller must hold lock_. The walk is linear in name order: with "ash", "fire" and "smoke",
// index 1 is "fire".
ParticleManager::Entry* ParticleManager::EntryAt(uint32_t index) {
    if (index >= definitions_.size()) return nullptr;
    auto it = definitions_.begin();
    std::advance(it, index);
    return &it->second;
}

uint32_t ParticleManager::GetObjectCount(uint32_t) {
    platform::CsLock hold(lock_);
    return static_cast<uint32_t>(definitions_.size());
}

void ParticleManager::GetObjectName(const char*& name, uint32_t, uint32_t index) {
    platform::CsLock hold(lock_);
    name = "";
    if (index >= definitions_.size()) return;
    auto it = definitions_.begin();
    std::advance(it, index);
    name = it->first.c_str();
}

// Never triggers a read: an entry known just by its offset gives null until GetDescriptor has
// loaded it.
IFileMapperObject* ParticleManager::GetObject(uint32_t, uint32_t index) {
    platform::CsLock hold(lock_);
    Entry* entry = EntryAt(index);
    return entry ? entry->descriptor.get() : nullptr;
}

void ParticleManager::RegisterObject(uint32_t, const char* name, uint32_t offset) {
    platform::CsLock hold(lock_);
    Entry& entry = definitions_[name ? name : ""];
    // Dropping the loaded definition makes the next GetDescriptor read from the new offset.
    entry.descriptor.reset();
    entry.offset = offset;
}

IFileMapperObject* ParticleManager::LoadObject(IFileMapperLoader* loader, uint32_t offset) {
    if (offset == kFileMapNull) return nullptr;
    loader->PushPosition();
    loader->SetPosition(offset);
    auto descriptor = std::make_unique<PARTICLE_DESCRIPTOR>();
    // The error test comes first, so nothing is loaded after a failed seek. PopPosition runs
    // either way and puts the reader back where the caller had it.
    const bool ok = !loader->HasError() && descriptor->Load(loader);
    loader->PopPosition();
    return ok ? descriptor.release() : nullptr;
}

// The file-map reader hands 'PTCL' entries to the manager from the start.
namespace {
IFileMapper* ParticleMapper() { return ParticleManager::Instance(); }
struct RegisterParticleMapper {
    // Passes the function, not the instance, so this constructor does not itself create the
    // manager.
    RegisterParticleMapper() { SetFileMapperManager(kFileMapParticles, &ParticleMapper); }
} s_registerParticleMapper;
}  // namespace
