// A render target behind a texture handle: a render-target texture, its level-0
// surface and a depth surface of the same size. Device resets drop and re-make
// the device objects of every live target (they live in the default pool); the
// descriptor itself, its handle and its size survive.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Com.h"
#include "platform/d3d/D3D.h"

class Gfx_DX8;

extern const platform::Guid IID_RenderTargetDescriptor;

class RenderTargetDescriptor final : public platform::Unknown {
public:
    // One reference for the creator; joins the list of live targets.
    RenderTargetDescriptor(Gfx_DX8* owner, int32_t width, int32_t height);

    // IID_RenderTargetDescriptor: the descriptor. IID_Texture: the render-target
    // texture (the reference added is the descriptor's; E_FAIL without a
    // texture). Anything else: E_NOTIMPL.
    platform::Result QueryInterface(const platform::Guid& iid, void** out) override;

    // Makes texture, surface and depth surface in the format of the presentation
    // parameters in use; false when any of them fails.
    bool CreateSurfaces();
    void ReleaseSurfaces();
    // The renderer is going away: drop the device objects and forget it.
    void Detach();

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    platform::d3d::Texture* GetTexture() const { return texture_; }
    platform::d3d::Surface* GetSurface() const { return surface_; }
    platform::d3d::Surface* GetDepthSurface() const { return depth_; }

    // Every descriptor from construction to destruction, in creation order.
    static const std::vector<RenderTargetDescriptor*>& LiveTargets();

private:
    ~RenderTargetDescriptor() override;

    Gfx_DX8* owner_;
    int32_t width_;
    int32_t height_;
    platform::d3d::Texture* texture_ = nullptr;
    platform::d3d::Surface* surface_ = nullptr;
    platform::d3d::Surface* depth_ = nullptr;
    bool wantsDepth_ = true;
};
