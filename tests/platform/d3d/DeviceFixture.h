// Shared helpers of the device tests: a device on a small back buffer, textures
// from pictures, render targets and quads drawn the way the renderer draws them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d/D3D.h"
#include "platform/sys/Diag.h"
#include "platform/testing/Golden.h"
#include "platform/testing/Image.h"
#include "tests/common/DebugCapture.h"

namespace d3dtest {

using namespace platform::d3d;
using platform::Result;
using platform::testing::Image;

// Holds one reference; releases it at the end of the scope.
template <class T>
class Ptr {
public:
    Ptr() = default;
    explicit Ptr(T* p) : p_(p) {}
    ~Ptr() { Reset(); }
    Ptr(const Ptr&) = delete;
    Ptr& operator=(const Ptr&) = delete;
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ptr& operator=(Ptr&& o) noexcept {
        Reset();
        p_ = std::exchange(o.p_, nullptr);
        return *this;
    }
    void Reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    T** Out() {
        Reset();
        return &p_;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// Pre-transformed vertex with colour and one or two coordinate sets.
struct TVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
    float u2, v2;
};
constexpr uint32_t kTVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// The renderer's quad vertex (format 0x142).
struct QuadVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kQuadFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The renderer's line vertex (format 0x44).
struct LineVertex {
    float x, y, z, rhw;
    uint32_t colour;
};
constexpr uint32_t kLineFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// A quad in pixels: edges given as the renderer gives them (x0 = left edge).
struct Quad {
    float x0, y0, x1, y1;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    uint32_t colours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};  // TL, TR, BL, BR
    float z = 0.5f;
};

// Blend settings as the renderer applies a blend word.
struct BlendSetup {
    const char* name;
    uint32_t src, dst;
    bool alphaTest = false;
    uint32_t alphaRef = 0;
};

inline Image MakeImage(int w, int h, uint32_t (*f)(int x, int y)) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.At(x, y) = f(x, y);
    return img;
}

using testutil::DebugCapture;

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { CreateDevice(128, 128); }
    void TearDown() override { DestroyDevice(); }

    void CreateDevice(uint32_t w, uint32_t h, Format format = D3DFMT_X8R8G8B8, bool depth = true) {
        d3d_ = Ptr<Direct3D>(Direct3DCreate8(D3D_SDK_VERSION));
        ASSERT_TRUE(d3d_);
        params_ = PresentParams{};
        params_.backBufferWidth = w;
        params_.backBufferHeight = h;
        params_.backBufferFormat = format;
        params_.backBufferCount = 1;
        params_.swapEffect = D3DSWAPEFFECT_DISCARD;
        params_.windowed = true;
        params_.enableAutoDepthStencil = depth;
        params_.autoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params_,
                                     device_.Out()),
                  platform::S_OK);
        ASSERT_EQ(device_->CreateVertexBuffer(64 * 1024, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                              vb_.Out()),
                  platform::S_OK);
    }

    void DestroyDevice() {
        vb_.Reset();
        device_.Reset();
        d3d_.Reset();
    }

    Device* dev() { return device_.get(); }

    Ptr<Texture> MakeTexture(const Image& img, Pool pool = D3DPOOL_MANAGED) {
        Ptr<Texture> t;
        EXPECT_EQ(dev()->CreateTexture(img.width, img.height, 1, 0, D3DFMT_A8R8G8B8, pool, t.Out()), platform::S_OK);
        LockedRect lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), platform::S_OK);
        for (int y = 0; y < img.height; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, &img.pixels[size_t(y) * img.width],
                        size_t(img.width) * 4);
        t->UnlockRect(0);
        return t;
    }

    // A render-target texture with its own depth surface, made the current target.
    struct Target {
        Ptr<Texture> texture;
        Ptr<Surface> surface;
        Ptr<Surface> depth;
    };
    Target MakeTarget(int w, int h, Format format = D3DFMT_A8R8G8B8) {
        Target t;
        EXPECT_EQ(dev()->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, t.texture.Out()),
                  platform::S_OK);
        EXPECT_EQ(t.texture->GetSurfaceLevel(0, t.surface.Out()), platform::S_OK);
        EXPECT_EQ(dev()->CreateDepthStencilSurface(w, h, D3DFMT_D16, D3DMULTISAMPLE_NONE, t.depth.Out()),
                  platform::S_OK);
        EXPECT_EQ(dev()->SetRenderTarget(t.surface.get(), t.depth.get()), platform::S_OK);
        return t;
    }

    // A w x h target, made current, with one draw over it that samples
    // texture: a texture draws have sampled, as the renderer leaves one.
    Target DrawSampling(Texture* texture, int w, int h) {
        Target t = MakeTarget(w, h);
        RendererStates();
        dev()->BeginScene();
        dev()->SetTexture(0, texture);
        DrawQuad(AlignedQuad(0, 0, w, h));
        dev()->SetTexture(0, nullptr);
        dev()->EndScene();
        return t;
    }

    // The states the renderer sets at every reset, with depth off as in its frames.
    void RendererStates() {
        dev()->SetRenderState(D3DRS_LIGHTING, 0);
        dev()->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        dev()->SetRenderState(D3DRS_COLORVERTEX, 1);
        dev()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev()->SetRenderState(D3DRS_ZENABLE, 0);
        dev()->SetRenderState(D3DRS_ZWRITEENABLE, 0);
        for (uint32_t s = 0; s < 2; ++s) {
            dev()->SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR);
            dev()->SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
        }
        dev()->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        dev()->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        StandardProgram();
    }

    // Stage 0: colour and alpha texture * diffuse.
    void StandardProgram() {
        dev()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        dev()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        dev()->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        dev()->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        dev()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        dev()->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }

    void ApplyBlend(const BlendSetup& b) {
        dev()->SetRenderState(D3DRS_SRCBLEND, b.src);
        dev()->SetRenderState(D3DRS_DESTBLEND, b.dst);
        dev()->SetRenderState(D3DRS_ALPHATESTENABLE, b.alphaTest ? 1 : 0);
        if (b.alphaTest) {
            dev()->SetRenderState(D3DRS_ALPHAREF, b.alphaRef);
            dev()->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
        }
    }

    void SetFilter(uint32_t stage, uint32_t filter) {
        dev()->SetTextureStageState(stage, D3DTSS_MAGFILTER, filter);
        dev()->SetTextureStageState(stage, D3DTSS_MINFILTER, filter);
    }

    void SetAddress(uint32_t stage, uint32_t mode) {
        dev()->SetTextureStageState(stage, D3DTSS_ADDRESSU, mode);
        dev()->SetTextureStageState(stage, D3DTSS_ADDRESSV, mode);
    }

    // Pre-transformed triangles from the scratch stream.
    void DrawTVertices(const std::vector<TVertex>& v, PrimitiveType type = D3DPT_TRIANGLELIST) {
        ASSERT_LE(v.size() * sizeof(TVertex), 64u * 1024u);
        uint8_t* data = nullptr;
        ASSERT_EQ(vb_->Lock(0, 0, &data, D3DLOCK_DISCARD), platform::S_OK);
        std::memcpy(data, v.data(), v.size() * sizeof(TVertex));
        vb_->Unlock();
        dev()->SetStreamSource(0, vb_.get(), sizeof(TVertex));
        dev()->SetVertexShader(kTVertexFvf);
        uint32_t per = type == D3DPT_TRIANGLELIST ? 3 : 2;
        ASSERT_EQ(dev()->DrawPrimitive(type, 0, static_cast<uint32_t>(v.size() / per)), platform::S_OK);
    }

    // A quad as the triangles (0, 1, 2) and (1, 3, 2) of its corners.
    static void AppendQuad(std::vector<TVertex>* out, const Quad& q) {
        TVertex c[4] = {
            {q.x0, q.y0, q.z, 1.0f, q.colours[0], q.u0, q.v0, q.u0, q.v0},
            {q.x1, q.y0, q.z, 1.0f, q.colours[1], q.u1, q.v0, q.u1, q.v0},
            {q.x0, q.y1, q.z, 1.0f, q.colours[2], q.u0, q.v1, q.u0, q.v1},
            {q.x1, q.y1, q.z, 1.0f, q.colours[3], q.u1, q.v1, q.u1, q.v1},
        };
        for (int i : {0, 1, 2, 1, 3, 2}) out->push_back(c[i]);
    }

    void DrawQuad(const Quad& q) {
        std::vector<TVertex> v;
        AppendQuad(&v, q);
        DrawTVertices(v);
    }

    // A texel-aligned quad showing a w x h texture 1:1 with its top-left pixel at (x, y).
    static Quad AlignedQuad(int x, int y, int w, int h) {
        Quad q{x - 0.5f, y - 0.5f, x + w - 0.5f, y + h - 0.5f};
        return q;
    }

    Image Read(Surface* s) { return dev()->ReadSurface(s); }
    Image ReadTarget(const Target& t) { return dev()->ReadSurface(t.surface.get()); }

    Ptr<Direct3D> d3d_;
    Ptr<Device> device_;
    Ptr<VertexBuffer> vb_;
    PresentParams params_;
};

}  // namespace d3dtest
