/*
 * Holds the device objects of render targets, a texture with its level-0 surface and a depth
 * surface, behind reference-counted descriptors. A process-wide list gains each descriptor in its
 * constructor and loses it in its destructor. CreateSurfaces starts by releasing what is held, so
 * it can run again on a live descriptor, and Detach cuts the link to the renderer without ending
 * the descriptor's own life.
 */
#include "gfx/RenderTarget.h"

#include <algorithm>

#include "gfx/Gfx_DX8.h"

using namespace platform::d3d;
using platform::E_FAIL;
using platform::E_NOTIMPL;
using platform::E_POINTER;
using platform::Failed;
using platform::Guid;
using platform::IID_Unknown;
using platform::Result;
using platform::S_OK;

const Guid IID_RenderTargetDescriptor = {0x166B9ABC, 0x313D, 0x4ECF, {0x9E, 0x04, 0xBF, 0x5B, 0x50, 0x4F, 0x60, 0x90}};

namespace {
std::vector<RenderTargetDescriptor*>& Live() {
    // Outlives every static object that may still give back a handle at exit.
    static auto* live = new std::vector<RenderTargetDescriptor*>;
    return *live;
}

template <class T>
void SafeRelease(T*& p) {
    if (p) p->Release();
    p = nullptr;
}
}  // namespace

const std::vector<RenderTargetDescriptor*>& RenderTargetDescriptor::LiveTargets() { return Live(); }

RenderTargetDescriptor::RenderTargetDescriptor(Gfx_DX8* owner, int32_t width, int32_t height)
    : owner_(owner), width_(width), height_(height) {
    Live().push_back(this);
}

RenderTargetDescriptor::~RenderTargetDescriptor() {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    ReleaseSurfaces();
}

Result RenderTargetDescriptor::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_RenderTargetDescriptor || iid == IID_Unknown) {
        AddRef();
        *out = this;
        return S_OK;
    }
    if (iid == IID_Texture) {
        if (!texture_) return E_FAIL;
        // The count raised is the descriptor's although the texture is handed out, so this
        // reference goes back through the descriptor.
        AddRef();
        *out = texture_;
        return S_OK;
    }
    return E_NOTIMPL;
}

bool RenderTargetDescriptor::CreateSurfaces() {
    ReleaseSurfaces();
    Device* device = owner_ ? owner_->GetDevice() : nullptr;
    // After Detach there is no owner, so this fails without touching a device.
    if (!device || width_ <= 0 || height_ <= 0) return false;
    const PresentParams& params = owner_->GetActiveParams();
    // A back buffer without alpha still gets a target with an alpha channel.
    Format format = params.backBufferFormat == D3DFMT_X8R8G8B8 ? D3DFMT_A8R8G8B8 : params.backBufferFormat;
    const auto w = static_cast<uint32_t>(width_), h = static_cast<uint32_t>(height_);
    if (Failed(device->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture_))) {
        texture_ = nullptr;
        return false;
    }
    if (Failed(texture_->GetSurfaceLevel(0, &surface_))) {
        surface_ = nullptr;
        // The texture made above stays held until the next ReleaseSurfaces or the destructor.
        return false;
    }
    if (wantsDepth_ &&
        Failed(device->CreateDepthStencilSurface(w, h, params.autoDepthStencilFormat, D3DMULTISAMPLE_NONE, &depth_))) {
        depth_ = nullptr;
        return false;
    }
    return true;
}

void RenderTargetDescriptor::ReleaseSurfaces() {
    SafeRelease(surface_);
    SafeRelease(depth_);
    SafeRelease(texture_);
}

void RenderTargetDescriptor::Detach() {
    ReleaseSurfaces();
    owner_ = nullptr;
}
