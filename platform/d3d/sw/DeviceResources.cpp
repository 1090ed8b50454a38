// The software device's render targets, and the resources it creates:
// textures, vertex and index buffers, depth surfaces (their objects are in
// Objects.cpp).
#include "platform/d3d/sw/Device.h"

#include "platform/d3d/sw/DeviceInternal.h"

namespace platform::d3d::sw {

// ---- render targets ----

Result SwDevice::SetRenderTarget(Surface* colour, Surface* depth) {
    Log(Call::SetRenderTarget, 0, 0, 0, 0, 0, colour);
    SwSurface* c = colour ? dynamic_cast<SwSurface*>(colour) : target_;
    SwSurface* d = depth ? dynamic_cast<SwSurface*>(depth) : nullptr;
    if (!c || (depth && !d)) return D3DERR_INVALIDCALL;
    if (c->Store()->IsDepth() || !(c->Usage() & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    if (d &&
        (!d->Store()->IsDepth() || d->Store()->width < c->Store()->width || d->Store()->height < c->Store()->height))
        return D3DERR_INVALIDCALL;
    // Draws recorded so far belong to the old target; a later draw may sample
    // it. After undrawn frames, the first drawn one is flushed whole at its
    // end: its own clears then tell which waiting draws are dead.
    if (WaitingEmpty()) FlushFrame();
    Bind(target_, c);
    Bind(depthTarget_, d);
    viewport_ =
        Viewport{0, 0, static_cast<uint32_t>(c->Store()->width), static_cast<uint32_t>(c->Store()->height), 0.0f, 1.0f};
    return S_OK;
}

Result SwDevice::GetRenderTarget(Surface** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = target_;
    target_->AddRef();
    return S_OK;
}

Result SwDevice::GetDepthStencilSurface(Surface** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = depthTarget_;
    if (!depthTarget_) return D3DERR_NOTFOUND;
    depthTarget_->AddRef();
    return S_OK;
}

Result SwDevice::GetBackBuffer(uint32_t index, BackBufferType, Surface** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (index != 0) return D3DERR_INVALIDCALL;
    *surface = backBuffer_;
    backBuffer_->AddRef();
    return S_OK;
}

// ---- resources ----

namespace {

constexpr uint32_t kMaxBuffer = 256u << 20;

}  // namespace

Result SwDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t /*levels*/, uint32_t usage, Format format,
                               Pool pool, Texture** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!SizeOk(width, height) || !IsColourFormat(format) || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
    // A texture the device draws into has its every texel written; one the
    // caller fills by locks keeps only the part they reach.
    const bool keepPart = !(usage & D3DUSAGE_RENDERTARGET);
    *texture = new SwTexture(MakeColourStore(static_cast<int>(width), static_cast<int>(height), format, keepPart),
                             usage, pool, registry_);
    return S_OK;
}

Result SwDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || length > kMaxBuffer || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    *buffer = new SwVertexBuffer(length, usage, fvf, pool, registry_);
    return S_OK;
}

Result SwDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || length > kMaxBuffer || format != D3DFMT_INDEX16 || pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    *buffer = new SwIndexBuffer(length, usage, format, pool, registry_);
    return S_OK;
}

Result SwDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                                           Surface** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (!SizeOk(width, height) || format != D3DFMT_D16 || multiSample != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
    *surface =
        new SwSurface(SwSurface::Role::DepthStencil, MakeDepthStore(static_cast<int>(width), static_cast<int>(height)),
                      D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, registry_);
    return S_OK;
}

}  // namespace platform::d3d::sw
