// Textures, surfaces and buffers of the software device.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d/D3D.h"
#include "platform/d3d/sw/Store.h"

namespace platform::d3d::sw {

class SwTexture;

class SwSurface final : public Surface, public Tracked {
public:
    enum class Role { TextureLevel, BackBuffer, AutoDepth, DepthStencil };

    // A texture's level surface shares the texture's reference count.
    SwSurface(SwTexture* owner, StorePtr store, uint32_t usage, Pool pool);
    // A surface of its own (implicit back buffer or depth, or a created depth surface).
    SwSurface(Role role, StorePtr store, uint32_t usage, Pool pool, RegistryPtr registry);
    ~SwSurface() override;

    Result QueryInterface(const Guid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    Result GetDesc(SurfaceDesc* desc) override;
    Result LockRect(LockedRect* locked, const Rect* rect, uint32_t flags) override;
    Result UnlockRect() override;

    Pool TrackedPool() const override { return pool_; }
    std::string Describe() const override;
    uint32_t TrackedRefs() const override { return RefCount(); }
    bool UsesStore(const PixelStore* store) const override { return store_.get() == store; }

    const StorePtr& Store() const { return store_; }
    Role GetRole() const { return role_; }
    SwTexture* Owner() const { return owner_; }
    uint32_t Usage() const { return usage_; }
    uint32_t Refs() const { return RefCount(); }

private:
    friend class SwTexture;
    Role role_;
    SwTexture* owner_ = nullptr;
    StorePtr store_;
    uint32_t usage_;
    Pool pool_;
    RegistryPtr registry_;  // standalone surfaces (only created depth surfaces are listed in it)
    int lockCount_ = 0;
    int lockX0_ = 0, lockY0_ = 0, lockX1_ = 0, lockY1_ = 0;
    // During a lock past a texture's part that could not grow it: the whole
    // store's texels, a row width words apart (empty otherwise).
    ColourWords whole_;
    bool wholeWasPending_ = false;  // whole_ is the layout that waited for the device's thread

    // The registry of the device that made the surface or its texture (null for none).
    const RegistryPtr& LockRegistry() const;
    Result LockStore(const Rect* rect, LockedRect* locked, bool mayMove);
    // The unlock of a lock that got the whole layout's copy.
    void UnlockWhole(Registry* registry);
};

class SwTexture final : public Texture, public Tracked {
public:
    SwTexture(StorePtr store, uint32_t usage, Pool pool, RegistryPtr registry);
    ~SwTexture() override;

    Result QueryInterface(const Guid& iid, void** out) override;

    uint32_t GetLevelCount() override { return 1; }
    Result GetLevelDesc(uint32_t level, SurfaceDesc* desc) override;
    Result GetSurfaceLevel(uint32_t level, Surface** surface) override;
    Result LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) override;
    Result UnlockRect(uint32_t level) override;
    Result SetPrivateData(const Guid& id, const void* data, uint32_t size, uint32_t flags) override;
    Result GetPrivateData(const Guid& id, void* data, uint32_t* size) override;
    Result FreePrivateData(const Guid& id) override;

    Pool TrackedPool() const override { return pool_; }
    std::string Describe() const override;
    uint32_t TrackedRefs() const override { return RefCount(); }
    bool UsesStore(const PixelStore* store) const override { return store_.get() == store; }

    const StorePtr& Store() const { return store_; }
    SwSurface* Level() { return &level_; }
    uint32_t Usage() const { return usage_; }
    uint32_t Refs() const { return RefCount(); }

private:
    friend class SwSurface;
    uint32_t AddRefFromLevel() { return AddRef(); }
    uint32_t ReleaseFromLevel() { return Release(); }

    StorePtr store_;
    uint32_t usage_;
    Pool pool_;
    RegistryPtr registry_;
    SwSurface level_;
    std::mutex privateMutex_;
    std::vector<std::pair<Guid, std::vector<uint8_t>>> privateData_;
};

class SwVertexBuffer final : public VertexBuffer, public Tracked {
public:
    SwVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, RegistryPtr registry);
    ~SwVertexBuffer() override;

    Result QueryInterface(const Guid& iid, void** out) override;
    Result GetDesc(BufferDesc* desc) override;
    Result Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override;
    Result Unlock() override;

    Pool TrackedPool() const override { return pool_; }
    std::string Describe() const override;
    uint32_t TrackedRefs() const override { return RefCount(); }
    bool UsesStore(const PixelStore*) const override { return false; }

    const std::vector<uint8_t>& Data() const { return data_; }

private:
    std::vector<uint8_t> data_;
    uint32_t usage_, fvf_;
    Pool pool_;
    RegistryPtr registry_;
};

class SwIndexBuffer final : public IndexBuffer, public Tracked {
public:
    SwIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, RegistryPtr registry);
    ~SwIndexBuffer() override;

    Result QueryInterface(const Guid& iid, void** out) override;
    Result GetDesc(BufferDesc* desc) override;
    Result Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override;
    Result Unlock() override;

    Pool TrackedPool() const override { return pool_; }
    std::string Describe() const override;
    uint32_t TrackedRefs() const override { return RefCount(); }
    bool UsesStore(const PixelStore*) const override { return false; }

    const std::vector<uint8_t>& Data() const { return data_; }

private:
    std::vector<uint8_t> data_;
    uint32_t usage_;
    Format format_;
    Pool pool_;
    RegistryPtr registry_;
};

// Locks a range of a buffer: size 0 means to the end. False when out of range.
bool BufferRange(size_t length, uint32_t offset, uint32_t size);

}  // namespace platform::d3d::sw
