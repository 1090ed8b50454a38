// The renderer on the Direct3D-8-shaped device: creates the device for the
// game window, chooses the full-screen mode, draws each frame into an
// off-screen target and copies it onto the back buffer with one full-screen
// quad, survives a lost device, switches windowed / full screen, and keeps
// view, projection and mouse mapping in step with the screen and render sizes.
// Drawing is batched: sorted draw list, runs of quads sharing texture and blend
// word, one draw call per run, lines after the quads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "gfx/Gfx.h"
#include "platform/d3d/D3D.h"

class RenderTargetDescriptor;

// Private data of a named plain texture: its 4-byte name hash, so that its last
// release can remove its table entry.
extern const platform::Guid GUID_TextureNameHash;

class Gfx_DX8 : public Gfx {
public:
    // Per flush: queued entries (quads and custom draws) and line vertices.
    static constexpr int32_t kMaxEntries = kBatchEntries - 1;
    static constexpr int32_t kMaxLineVertices = 4094;

    Gfx_DX8();
    ~Gfx_DX8() override;

    bool Init(int32_t width, int32_t height, bool windowed, int32_t bits, bool verticalSync, bool depthBuffer) override;
    void SetupView() override;
    void Render() override;
    void SetWideScreen(bool wide) override;
    void SetScreenSize(int32_t width, int32_t height) override;
    // Re-makes the off-screen target at the new size.
    void SetRenderSize(int32_t width, int32_t height) override;

    int32_t CreateTexture(int32_t width, int32_t height, int32_t unused) override;
    math::vector2 GetTextureSize(int32_t handle) override;
    int32_t ReleaseTexture(int32_t handle) override;
    int32_t AddTextureRef(int32_t handle) override;
    void* LockTexture(int32_t handle, int32_t* pitch) override;
    void* LockTexturePart(int32_t handle, int32_t width, int32_t height, int32_t* pitch) override;
    void UnlockTexture(int32_t handle) override;
    int32_t CreateRenderTarget(int32_t width, int32_t height, bool depth) override;

    void AddCustomDraw(GfxCustomDraw* object) override;
    GfxVertex* AddQuad(const GfxQuad* quad) override;
    GfxVertex* AddQuadFaded(const GfxQuad* quad) override;
    void AddLine(const math::vector2& from, const math::vector2& to, uint32_t argb) override;

    void ReleaseCursorClip() override;
    void ClipCursorToScreen() override;
    void FlushBatch() override;
    bool ResetDevice() override;

    // ---- texture table, tiles, screen copies and saving ----
    int32_t LoadImageTile(const char* path, int32_t column, int32_t row, math::rect* rect) override;
    bool SaveTexture(int32_t handle, const char* path) override;
    void ReleaseAllTextures() override;
    int32_t CaptureScreen() override;
    void SetTextureName(int32_t handle, const char* name) override;
    int32_t FindTexture(const char* name) override;
    // Stores the hash as the plain texture's private data and enters the
    // texture under it (replacing an older entry); render targets are not entered.
    void SetTextureHash(int32_t handle, uint32_t hash);
    // Entries in the texture table.
    size_t GetTextureTableSize() const;

    // ---- meshes (gfx/Gfx_DX8Mesh.cpp) ----
    int32_t CreateMesh(GfxMeshSource* sprite, const std::vector<GfxMeshVertex>& vertices,
                       const std::vector<GfxMeshFace>& faces) override;
    void ReleaseMesh(int32_t mesh) override;
    void* LockMeshVertices(int32_t mesh, int32_t* stride, int32_t* colourOffset) override;
    void UnlockMeshVertices(int32_t mesh) override;
    void SetMeshTexture(int32_t stage, int32_t texture) override;
    void DrawMeshSubset(int32_t subset, int32_t mesh) override;
    void SetWorldMatrix(const math::matrix4& matrix) override;
    math::matrix4 GetWorldMatrix() override;
    void SetProjectionMatrix(const math::matrix4& matrix) override;
    math::matrix4 GetProjectionMatrix() override;

    // ---- device and frame ----
    platform::d3d::Device* GetDevice() const { return device_; }
    bool BeginScene();
    void EndScene();
    // The target's surface and depth surface become the device's render target.
    bool BeginRenderTarget(int32_t target);
    // The device's own back buffer and depth surface become the render target again.
    void RestoreBackBuffer();
    // The best mode no larger than (width, height) in both directions (exactly
    // that size when exact): the format of highest rank, ties to the later mode.
    // 0 (D3DFMT_UNKNOWN) when none qualifies. bits is not consulted.
    platform::d3d::Format FindFullscreenMode(int32_t width, int32_t height, int32_t bits, int32_t* outWidth,
                                             int32_t* outHeight, bool exact);
    // A8R8G8B8 5, X8R8G8B8 4, A1R5G5B5 3, X1R5G5B5 2, R5G6B5 1, others 0.
    static int FormatRank(platform::d3d::Format format);
    // Applies a blend word (factors, alpha test, texture-stage programs) to the device.
    void SetBlendMode(uint32_t word);

    // The presentation parameters of the current mode.
    const platform::d3d::PresentParams& GetActiveParams() const;
    const platform::d3d::PresentParams& GetWindowedParams() const { return windowedParams_; }
    const platform::d3d::PresentParams& GetFullscreenParams() const { return fullscreenParams_; }
    bool IsFullscreenAvailable() const { return fullscreenAvailable_; }
    bool IsDeviceLost() const { return deviceLost_; }
    // The picture the scene is drawn into (-1 when none could be made) and the quad that copies it.
    int32_t GetOffscreenTarget() const { return offscreenTarget_; }
    const GfxQuad& GetFullscreenQuad() const { return fullscreenQuad_; }
    // The render target behind a handle (no reference added), or null.
    RenderTargetDescriptor* GetRenderTarget(int32_t handle) const;

private:
    struct LineVertex {
        float x, y, z, rhw;
        uint32_t colour;
    };

    int32_t ReserveQuad();
    void SortAndDrawSprites();
    void BindQuadStream();
    void BeginCustomDraw();
    void EndCustomDraw();
    platform::Result CreateBuffers();
    void ReleaseBuffers();
    void PlaceWindow(bool useWindowed);
    void SetupFullscreenQuad();
    void SetViewMatrix(platform::d3d::Matrix* view, float width, float height, float originX);
    void SetDefaultStageProgram();
    // The texture to bind for a handle: null for -1 or an object without one.
    // False for an id the handle table does not know.
    bool TextureForHandle(int32_t handle, platform::d3d::Texture** texture);

    platform::d3d::Direct3D* d3d_ = nullptr;
    platform::d3d::Device* device_ = nullptr;
    platform::d3d::VertexBuffer* quadStream_ = nullptr;
    platform::d3d::IndexBuffer* quadIndices_ = nullptr;
    platform::d3d::VertexBuffer* lineStream_ = nullptr;
    platform::d3d::PresentParams windowedParams_;
    platform::d3d::PresentParams fullscreenParams_;
    bool deviceLost_ = false;
    platform::d3d::Surface* savedBackBuffer_ = nullptr;
    platform::d3d::Surface* savedDepth_ = nullptr;
    int32_t offscreenTarget_ = -1;
    GfxQuad fullscreenQuad_;
    platform::d3d::Matrix sceneProjection_;
    platform::d3d::Matrix sceneView_;
    platform::d3d::Matrix backProjection_;
    platform::d3d::Matrix backView_;
    bool fullscreenAvailable_ = true;

    // Blend state known to be on the device; a reset leaves alpha testing off
    // and stage 0 on its texture-times-diffuse program.
    bool alphaTestOn_ = false;
    bool stage0Default_ = true;

    // Queue of the flush in progress.
    int32_t frameEntries_ = 0;
    int32_t quadBlocks_ = 0;
    GfxVertex* quadData_ = nullptr;  // the locked quad stream
    int32_t lineVertices_ = 0;
    LineVertex* lineData_ = nullptr;  // the locked line stream

    // Name hash -> handle (no reference of its own), under the texture lock.
    std::map<uint32_t, int32_t> textureTable_;
};
