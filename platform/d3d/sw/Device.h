// The software device: state, recording of draws and their banded replay.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/d3d/D3D.h"
#include "platform/d3d/sw/Objects.h"
#include "platform/d3d/sw/Raster.h"
#include "platform/sys/WorkerPool.h"

namespace platform::d3d::sw {

class SwDirect3D final : public Direct3D {
public:
    Result QueryInterface(const Guid& iid, void** out) override;
    uint32_t GetAdapterCount() override { return 1; }
    Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* identifier) override;
    uint32_t GetAdapterModeCount(uint32_t adapter) override;
    Result EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode* out) override;
    Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode* out) override;
    Result GetDeviceCaps(uint32_t adapter, DevType type, Caps* caps) override;
    Result CreateDevice(uint32_t adapter, DevType type, WindowHandle focusWindow, uint32_t flags, PresentParams* params,
                        Device** device) override;
};

class SwDevice final : public Device {
public:
    SwDevice(SwDirect3D* d3d, WindowHandle focus);
    ~SwDevice() override;

    // Sets up the implicit surfaces for validated parameters.
    Result Init(PresentParams* params);
    // Replays every recorded draw into its target.
    void Flush();
    // The end of a frame's drawing (EndScene, Present, a change of target):
    // with raster off, the draws wait (see waiting_); else as Flush.
    void FlushFrame();
    // Raster off, a lock of a store the recorded draws only sample (a
    // movie's texture, written every frame, that the waiting frame drew):
    // they get a copy of its pixels as they stand, which is what a replay
    // before the lock would have read, and nothing is replayed. False when
    // a recorded draw writes the store or none samples it: then they replay.
    bool GiveSampledCopy(const PixelStore& store);
    // Drops the replays kept to recognise a repeat that use the store (its
    // texture or depth surface is gone: Registry::Forget).
    void ForgetReplayed(const PixelStore* store);

    Result QueryInterface(const Guid& iid, void** out) override;

    Result TestCooperativeLevel() override;
    Result Reset(PresentParams* params) override;
    Result Present(const Rect* source, const Rect* dest, WindowHandle destWindowOverride, const void* dirty) override;
    Result BeginScene() override;
    Result EndScene() override;
    Result Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                 uint32_t stencil) override;

    Result SetRenderState(RenderState state, uint32_t value) override;
    Result GetRenderState(RenderState state, uint32_t* value) override;
    Result SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) override;
    Result GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) override;
    Result SetTexture(uint32_t stage, Texture* texture) override;
    Result GetTexture(uint32_t stage, Texture** texture) override;
    Result SetTransform(TransformState state, const Matrix* matrix) override;
    Result GetTransform(TransformState state, Matrix* matrix) override;
    Result SetViewport(const Viewport* viewport) override;
    Result GetViewport(Viewport* viewport) override;

    Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) override;
    Result SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) override;
    Result SetVertexShader(uint32_t fvf) override;
    Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    Result DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                uint32_t primitiveCount) override;

    Result SetRenderTarget(Surface* colour, Surface* depth) override;
    Result GetRenderTarget(Surface** surface) override;
    Result GetDepthStencilSurface(Surface** surface) override;
    Result GetBackBuffer(uint32_t index, BackBufferType type, Surface** surface) override;

    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                         Texture** texture) override;
    Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** buffer) override;
    Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** buffer) override;
    Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                                     Surface** surface) override;

    Image ReadSurface(Surface* surface) override;
    Image LastPresented() override;
    void SimulateLoss() override;
    void SimulateRestorable() override;
    void SetCallLog(CallLog* log) override { log_ = log; }
    FrameStats GetStats() override { return stats_; }
    FrameStats GetLastFrameStats() override { return lastStats_; }
    void SetFastPaths(bool enabled) override;
    void SetBandCount(int bands) override;
    int GetBandCount() override;

private:
    enum class Coop { Ok, Lost, NotReset };

    void Log(Call call, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0, uint32_t e = 0,
             const void* object = nullptr);
    void LogInvalidOnce(uint32_t kind, uint32_t value, const char* what, const char* actsAs);
    void SetDefaultStates();
    Result ValidateParams(PresentParams* params);
    Result CreateImplicitSurfaces(const PresentParams& params);
    void ReleaseBindings();
    uint32_t InternalRefs(const Tracked* t) const;
    void Bind(SwSurface*& slot, SwSurface* surface);

    // Recording.
    struct XVertex {
        bool ok;
        int64_t X, Y;  // 1/256 pixel
        double attr[kMaxAttrs];
    };
    bool BuildDrawState(DrawState* st);
    bool FetchVertex(const DrawState& st, const uint8_t* data, size_t size, uint32_t index, const double* mvp,
                     XVertex* out);
    Result Record(PrimitiveType type, uint32_t primitiveCount, const uint16_t* indices, uint32_t firstVertex,
                  uint32_t minIndex, uint32_t numVertices);
    void Enqueue(Command&& cmd);
    // An indexed draw's vertices, each transformed once (Record): kept from
    // draw to draw, a frame of draws allocates them once, not once a draw.
    std::vector<XVertex> vertexCache_;
    std::vector<uint8_t> vertexCached_;
    // Moves the back buffer's presented frame to lastPresented_ (before the back buffer goes).
    void KeepPresentedFrame();

    SwDirect3D* d3d_;
    WindowHandle focus_;
    RegistryPtr registry_;
    PresentParams params_;
    Coop coop_ = Coop::Ok;
    bool inScene_ = false;

    SwSurface* backBuffer_ = nullptr;  // the device's own references
    SwSurface* autoDepth_ = nullptr;
    SwSurface* target_ = nullptr;  // bindings hold a reference
    SwSurface* depthTarget_ = nullptr;
    SwTexture* textures_[kMaxStages] = {};
    SwVertexBuffer* stream_ = nullptr;
    uint32_t stride_ = 0;
    SwIndexBuffer* indices_ = nullptr;
    uint32_t baseVertex_ = 0;
    uint32_t fvf_ = 0;
    Viewport viewport_;
    uint32_t rs_[D3DRS_COUNT] = {};
    uint32_t tss_[kMaxStages][D3DTSS_COUNT] = {};
    Matrix transforms_[3];

    // A replayed flush kept to recognise its repeat: a flush that overwrites
    // whole every store it writes before reading it depends only on its
    // commands and on the stores it reads; recorded again over the same
    // versions of every store it uses, it would write what they hold already.
    struct Replayed {
        std::vector<Command> commands;
        std::vector<std::pair<const PixelStore*, uint64_t>> versions;  // every store used, after the replay
        uint64_t pixels = 0;
        uint64_t lastUse = 0;
    };
    static constexpr size_t kReplayedKept = 4;
    bool SkipRepeat();
    // Whether the pending flush may replay only some rows over what `base`
    // left: every store it writes still holds base's result and is
    // overwritten whole first, and it samples none of them. Answers the rows
    // where the two flushes' results may differ (empty: nowhere).
    bool DamageSince(const Replayed& base, Rows* damage) const;
    void KeepReplayed(std::vector<Command>&& commands, uint64_t pixels);

    // Every store the pending draws write is the back buffer or a depth buffer.
    bool OnlyFrameStores() const;
    // Raster off, a replay forced by a lock or a read: takes out of the
    // pending draws those that only the back buffer would show (a picture
    // drawn offscreen in the same flush still is), unless a draw kept reads
    // what they write; returns them.
    std::vector<Command> TakeFrameOnlyCommands();
    // Replays pending_ (Flush without the waiting draws).
    void Replay();
    // Whether a waiting draw writes the back buffer.
    bool WaitingDrawsFrame() const;
    bool WaitingEmpty() const { return waiting_.empty(); }
    // The waiting draws that a later draw makes dead, replayed before pending_.
    void ReplayWaiting();
    // With raster off, a frame's draws (into the renderer's offscreen
    // picture, then onto the back buffer) wait here instead of being
    // replayed at the end of the frame: the next frame's, which clear those
    // whole first, make them dead and they are dropped then. Anything that
    // needs their pixels (a lock, a read, a draw replayed that samples what
    // they write) replays the living ones first: their stores keep counting
    // them (pendingUses); a present with raster on and nothing recorded
    // since draws the last frame from them.
    std::vector<Command> waiting_;

    std::vector<Command> pending_;
    // Pick recording: each pending command's draw tag, and per store written
    // while recording: the tag of the draw that last changed each pixel and
    // when (the command's number in the frame), when a draw of each watched
    // group last
    // covered it (0: never), and the store an untagged draw copied into it
    // (the renderer's picture stretched onto the back buffer).
    struct PickRecord {
        PickTags tags;
        PickWords changed;
        // A plane for each watched group; empty until a draw of the group
        // covers this target (then zero where none did).
        std::vector<PickWords> watched;
        uint32_t sequence = 0;
        const PixelStore* copiedFrom = nullptr;
    };
    std::vector<uint64_t> pendingTags_;
    std::map<const PixelStore*, PickRecord> picks_;
    void ReplayPicking(const std::vector<uint64_t>& tags, int y0, int y1, bool fast);
    // The weighing's copies of the pixels a draw covers (as they were, over
    // black, over white), kept from draw to draw.
    std::vector<uint32_t> pickBefore_, pickOverBlack_, pickOverWhite_;
    std::vector<Replayed> replayed_;
    uint64_t rasterGeneration_ = 0;  // SetRasterEnabled's, when replayed_ was last valid
    uint64_t flushes_ = 0;
    std::vector<Scratch> scratch_;
    WorkerPool pool_{"bands"};  // replays a flush band by band
    int bandSetting_ = 0;
    bool fastPaths_ = true;

    CallLog* log_ = nullptr;
    FrameStats stats_, lastStats_;
    std::set<uint64_t> loggedInvalid_;
    Image lastPresented_;             // the last frame of a back buffer that is gone
    uint64_t picture_ = 0;            // the id of the back buffer's presented frame (0: none yet)
    bool backBufferPresented_ = false;  // the back buffer's presented frame is the last one
};

// Pick recording's shared state (Device.cpp).
uint64_t CurrentDrawTag();
bool IsWatchedTag(uint64_t tag);
// The watched groups a tag is in (none for 0), and how many groups there are
// (at least one: the last frame always has a first plane).
std::vector<uint32_t> WatchedGroupsOf(uint64_t tag);
size_t WatchedGroupCount();
// Each store the commands use counts one use less (they were replayed or dropped).
void ReleaseUses(const std::vector<Command>& commands);
void KeepFrameTags(const PickTags& tags, const std::vector<std::vector<uint8_t>>& watched, int32_t width,
                   int32_t height);

}  // namespace platform::d3d::sw
