// The renderer's model registry operations (gfx/ModelRegistry.h holds the
// registry) and the texture-block table the definition files fill.
#include "gfx/Gfx.h"
#include "gfx/ModelRegistry.h"

ModelRegistry* CreateModelRegistry() { return new ModelRegistry(); }

void DestroyModelRegistry(ModelRegistry* registry) { delete registry; }

void Gfx::RegisterModel(const char* name, std::unique_ptr<MODEL_DESCRIPTOR> record) {
    modelRegistry_->Register(name, std::move(record));
}

void Gfx::AddModelReference(const char* id, const char* ref) { modelRegistry_->AddReference(id, ref); }

void Gfx::ResolveModelReferences() { modelRegistry_->ResolveReferences(); }

std::vector<math::vector2> Gfx::GetModelPositions(const char* name) {
    // Acquired as every user acquires it, so that a model known only from the
    // file map is read on this first use too.
    const MODEL_DESCRIPTOR* record = AcquireModelDescriptor(name);
    if (!record || !record->positions) return {};
    return record->positions->points;
}

void Gfx::AddTextureToBlocks(const char* name, uint32_t mask) {
    if (!name) return;
    platform::CsLock hold(textureBlockLock_);
    textureBlocks_[name] |= mask;
}

int32_t Gfx::GetTextureBlockCount() const {
    platform::CsLock hold(textureBlockLock_);
    return static_cast<int32_t>(textureBlocks_.size());
}

uint32_t Gfx::GetTextureBlockMask(const char* name) const {
    if (!name) return 0;
    platform::CsLock hold(textureBlockLock_);
    auto it = textureBlocks_.find(name);
    return it == textureBlocks_.end() ? 0 : it->second;
}
