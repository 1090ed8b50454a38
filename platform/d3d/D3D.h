// A Direct3D-8-shaped device with our own software rasterizer behind it.
//
// The renderer is written against Direct3D 8; this header offers the calls it
// makes with the argument meanings and failure results it relies on. Values that
// data files store (blend factors, texture ops and arguments, compare and cull
// values, vertex format bits) keep their documented numbers; every other id is
// our own.
//
// Pixel rules (the same bytes on every machine, build type and thread count):
// - pixel centres sit at integer coordinates; the top-left fill rule decides
//   pixels on an edge; positions snap to 1/256 pixel after the viewport
//   transform, so quad edges at -0.5 land exactly on pixel edges;
// - projections are orthographic: attributes interpolate linearly in screen space;
// - texel centres are at (i + 0.5) / size; bilinear filtering uses 8-bit
//   fractions (a fraction of 0 fetches the texel exactly); an empty stage samples
//   opaque white; a vertex without colour is white;
// - a product of two 8-bit values is round(x * y / 255), sums saturate; the blend
//   applies to RGB and alpha alike; X8R8G8B8 surfaces store alpha 0xFF;
// - lines are one pixel wide and leave out their last pixel; no lighting.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Com.h"
#include "platform/win/Window.h"

namespace platform::d3d {

using win::WindowHandle;

// ---- result codes (our values) ----
constexpr Result D3DERR_INVALIDCALL = -0x8760;
constexpr Result D3DERR_DEVICELOST = -0x8761;
constexpr Result D3DERR_DEVICENOTRESET = -0x8762;
constexpr Result D3DERR_NOTAVAILABLE = -0x8763;
constexpr Result D3DERR_OUTOFVIDEOMEMORY = -0x8764;
constexpr Result D3DERR_NOTFOUND = -0x8765;
constexpr Result D3DERR_MOREDATA = -0x8766;

constexpr uint32_t D3D_SDK_VERSION = 220;
constexpr uint32_t D3DADAPTER_DEFAULT = 0;

// ---- formats and pools ----
enum Format : uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 1,
    D3DFMT_X8R8G8B8 = 2,
    D3DFMT_R5G6B5 = 3,
    D3DFMT_X1R5G5B5 = 4,
    D3DFMT_A1R5G5B5 = 5,
    D3DFMT_D16 = 6,
    D3DFMT_INDEX16 = 7,
};
// Bits per pixel of a display format (0 for the others).
int FormatBits(Format format);

enum Pool : uint32_t {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
};

enum : uint32_t {
    D3DUSAGE_RENDERTARGET = 0x1,
    D3DUSAGE_DEPTHSTENCIL = 0x2,
    D3DUSAGE_WRITEONLY = 0x8,
    D3DUSAGE_DONOTCLIP = 0x20,
    D3DUSAGE_DYNAMIC = 0x200,
};

enum : uint32_t {
    D3DLOCK_READONLY = 0x10,
    D3DLOCK_NOSYSLOCK = 0x800,
    D3DLOCK_NOOVERWRITE = 0x1000,
    D3DLOCK_DISCARD = 0x2000,
};

enum ResourceType : uint32_t {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

// ---- device creation and presentation ----
enum DevType : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };
enum : uint32_t {
    D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    D3DCREATE_MIXED_VERTEXPROCESSING = 0x80,
};
enum : uint32_t { D3DENUM_NO_WHQL_LEVEL = 0x2 };
enum SwapEffect : uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
enum : uint32_t {
    D3DPRESENT_INTERVAL_DEFAULT = 0,
    D3DPRESENT_INTERVAL_ONE = 1,
    D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u,
};
enum : uint32_t { D3DMULTISAMPLE_NONE = 0 };
enum BackBufferType : uint32_t { D3DBACKBUFFER_TYPE_MONO = 0 };

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    Format format = D3DFMT_UNKNOWN;
};

struct PresentParams {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    Format backBufferFormat = D3DFMT_UNKNOWN;
    uint32_t backBufferCount = 0;  // 0 counts as 1
    uint32_t multiSampleType = D3DMULTISAMPLE_NONE;
    SwapEffect swapEffect = D3DSWAPEFFECT_DISCARD;
    WindowHandle deviceWindow = nullptr;
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    Format autoDepthStencilFormat = D3DFMT_UNKNOWN;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t fullScreenPresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
};

struct AdapterIdentifier {
    char driver[512] = {};
    char description[512] = {};
    uint32_t driverVersionHigh = 0;  // product << 16 | version
    uint32_t driverVersionLow = 0;   // subversion << 16 | build
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subSysId = 0;
    uint32_t revision = 0;
    Guid deviceIdentifier;
    uint32_t whqlLevel = 0;
};

struct Caps {
    DevType deviceType = D3DDEVTYPE_HAL;
    uint32_t adapterOrdinal = 0;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    uint32_t maxTextureBlendStages = 0;
    uint32_t maxSimultaneousTextures = 0;
    uint32_t maxPrimitiveCount = 0;
    uint32_t maxVertexIndex = 0;
    uint32_t maxStreams = 0;
    uint32_t maxStreamStride = 0;
};

struct SurfaceDesc {
    Format format = D3DFMT_UNKNOWN;
    ResourceType type = D3DRTYPE_SURFACE;
    uint32_t usage = 0;
    Pool pool = D3DPOOL_DEFAULT;
    uint32_t size = 0;  // bytes of the memory behind the surface
    uint32_t multiSampleType = D3DMULTISAMPLE_NONE;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct BufferDesc {
    Format format = D3DFMT_UNKNOWN;  // vertex buffers: D3DFMT_UNKNOWN
    ResourceType type = D3DRTYPE_VERTEXBUFFER;
    uint32_t usage = 0;
    Pool pool = D3DPOOL_DEFAULT;
    uint32_t size = 0;
    uint32_t fvf = 0;  // vertex buffers
};

// Colour surfaces are 32-bit ARGB words in memory whatever their format
// (16-bit formats quantize what is written to them), so the pitch is always
// width * 4. Depth surfaces cannot be locked.
struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

// Row vectors: a point is transformed as v * M.
struct Matrix {
    float m[4][4] = {};
};

// ---- states ----
enum TransformState : uint32_t { D3DTS_WORLD = 0, D3DTS_VIEW = 1, D3DTS_PROJECTION = 2 };

enum RenderState : uint32_t {
    D3DRS_ZENABLE = 0,
    D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_CULLMODE,
    D3DRS_ZFUNC,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_LIGHTING,
    D3DRS_COLORVERTEX,
    D3DRS_TEXTUREFACTOR,
    D3DRS_DITHERENABLE,
    D3DRS_SPECULARENABLE,
    D3DRS_FOGENABLE,
    D3DRS_AMBIENT,
    D3DRS_NORMALIZENORMALS,
    D3DRS_SHADEMODE,
    D3DRS_FILLMODE,
    D3DRS_COUNT  // not a state
};

enum : uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };

// Blend factors keep their documented values (data names them).
enum Blend : uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
};

enum Cmp : uint32_t {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

enum Cull : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

enum TextureStageState : uint32_t {
    D3DTSS_COLOROP = 0,
    D3DTSS_COLORARG1,
    D3DTSS_COLORARG2,
    D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,
    D3DTSS_ALPHAARG2,
    D3DTSS_TEXCOORDINDEX,
    D3DTSS_ADDRESSU,
    D3DTSS_ADDRESSV,
    D3DTSS_MAGFILTER,
    D3DTSS_MINFILTER,
    D3DTSS_MIPFILTER,
    D3DTSS_COUNT  // not a state
};

// Texture ops keep their documented values (texture-stage programs in data).
enum TextureOp : uint32_t {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
};

// Texture arguments keep their documented values. SPECULAR reads black
// (there is no lighting) and TEMP reads 0.
enum : uint32_t {
    D3DTA_DIFFUSE = 0,
    D3DTA_CURRENT = 1,
    D3DTA_TEXTURE = 2,
    D3DTA_TFACTOR = 3,
    D3DTA_SPECULAR = 4,
    D3DTA_TEMP = 5,
};

enum TextureAddress : uint32_t { D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3 };
enum TextureFilter : uint32_t { D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2 };

// ---- vertex formats (documented bits) ----
enum : uint32_t {
    D3DFVF_XYZ = 0x002,
    D3DFVF_XYZRHW = 0x004,
    D3DFVF_POSITION_MASK = 0x00E,
    D3DFVF_NORMAL = 0x010,
    D3DFVF_PSIZE = 0x020,
    D3DFVF_DIFFUSE = 0x040,
    D3DFVF_SPECULAR = 0x080,
    D3DFVF_TEX1 = 0x100,
    D3DFVF_TEX2 = 0x200,
    D3DFVF_TEXCOUNT_MASK = 0xF00,
    D3DFVF_TEXCOUNT_SHIFT = 8,
};
// Bytes of one vertex of this format (0 when the format is not supported).
uint32_t FvfSize(uint32_t fvf);

enum PrimitiveType : uint32_t { D3DPT_LINELIST = 2, D3DPT_TRIANGLELIST = 4 };

enum : uint32_t { D3DCLEAR_TARGET = 0x1, D3DCLEAR_ZBUFFER = 0x2, D3DCLEAR_STENCIL = 0x4 };

// ---- objects ----
class Device;
class Surface;

// Interface ids answered by QueryInterface.
extern const Guid IID_Direct3D;
extern const Guid IID_Device;
extern const Guid IID_Texture;
extern const Guid IID_Surface;
extern const Guid IID_VertexBuffer;
extern const Guid IID_IndexBuffer;

// A texture with one level. A texture's level surface shares the texture's
// reference count (taking the surface keeps the texture alive).
class Texture : public Unknown {
public:
    virtual uint32_t GetLevelCount() = 0;
    virtual Result GetLevelDesc(uint32_t level, SurfaceDesc* desc) = 0;
    virtual Result GetSurfaceLevel(uint32_t level, Surface** surface) = 0;  // adds a reference
    // Whole surface for a null rect. The pitch is width * 4.
    virtual Result LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) = 0;
    virtual Result UnlockRect(uint32_t level) = 0;
    // Data of any size under an id; GetPrivateData answers D3DERR_NOTFOUND for an
    // unknown id and D3DERR_MOREDATA (with the needed size) when the buffer is too small.
    virtual Result SetPrivateData(const Guid& id, const void* data, uint32_t size, uint32_t flags) = 0;
    virtual Result GetPrivateData(const Guid& id, void* data, uint32_t* size) = 0;
    virtual Result FreePrivateData(const Guid& id) = 0;
};

class Surface : public Unknown {
public:
    virtual Result GetDesc(SurfaceDesc* desc) = 0;
    virtual Result LockRect(LockedRect* locked, const Rect* rect, uint32_t flags) = 0;
    virtual Result UnlockRect() = 0;
};

class VertexBuffer : public Unknown {
public:
    virtual Result GetDesc(BufferDesc* desc) = 0;
    // size 0 locks from offset to the end. A DISCARD lock answers the same memory.
    virtual Result Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
};

class IndexBuffer : public Unknown {
public:
    virtual Result GetDesc(BufferDesc* desc) = 0;
    virtual Result Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
};

// An ARGB picture read back from the device (tests).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // row-major, 0xAARRGGBB
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Test diagnostics: the calls the device received.
enum class Call : uint8_t {
    SetRenderState,        // a = state, b = value
    SetTextureStageState,  // a = stage, b = type, c = value
    SetTexture,            // a = stage, object = texture
    SetTransform,          // a = transform state
    SetStreamSource,       // a = stream, b = stride, object = buffer
    SetIndices,            // a = base vertex, object = buffer
    SetVertexShader,       // a = vertex format
    SetRenderTarget,       // object = colour surface
    SetViewport,           // a, b, c, d = x, y, width, height
    DrawPrimitive,         // a = type, b = start vertex, c = count
    DrawIndexedPrimitive,  // a = type, b = min index, c = vertices, d = start index, e = count
    Clear,                 // a = flags, b = colour
    BeginScene,
    EndScene,
    Present,
    Reset,
};
const char* CallName(Call call);

struct CallEntry {
    Call call;
    uint32_t a = 0, b = 0, c = 0, d = 0, e = 0;
    const void* object = nullptr;
};

struct CallLog {
    std::vector<CallEntry> entries;
    size_t Count(Call call) const;
    void Clear() { entries.clear(); }
};

// Per-frame counts (a frame ends at Present).
struct FrameStats {
    uint64_t drawCalls = 0;     // DrawPrimitive and DrawIndexedPrimitive calls
    uint64_t stateChanges = 0;  // SetRenderState, SetTextureStageState and SetTexture calls
    uint64_t primitives = 0;    // triangles and lines drawn
    uint64_t pixels = 0;        // pixels written (after the alpha and depth tests); a repeated flush counts
                                // the pixels of the one it repeats, a flush replayed in part those it replays
};

class Device : public Unknown {
public:
    // Loss never happens by itself; SimulateLoss / SimulateRestorable drive it.
    virtual Result TestCooperativeLevel() = 0;
    // Fails with D3DERR_INVALIDCALL (logging the culprits to the debug output)
    // while a DEFAULT-pool resource or an extra reference to the implicit back
    // buffer or depth surface is alive. Restores the documented default states.
    virtual Result Reset(PresentParams* params) = 0;
    // Rects and the dirty region are ignored: the whole back buffer is shown.
    virtual Result Present(const Rect* source, const Rect* dest, WindowHandle destWindowOverride,
                           const void* dirty) = 0;
    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    virtual Result Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                         uint32_t stencil) = 0;

    virtual Result SetRenderState(RenderState state, uint32_t value) = 0;
    virtual Result GetRenderState(RenderState state, uint32_t* value) = 0;
    virtual Result SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) = 0;
    virtual Result GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) = 0;
    virtual Result SetTexture(uint32_t stage, Texture* texture) = 0;
    virtual Result GetTexture(uint32_t stage, Texture** texture) = 0;  // adds a reference
    virtual Result SetTransform(TransformState state, const Matrix* matrix) = 0;
    virtual Result GetTransform(TransformState state, Matrix* matrix) = 0;
    virtual Result SetViewport(const Viewport* viewport) = 0;
    virtual Result GetViewport(Viewport* viewport) = 0;

    virtual Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) = 0;
    virtual Result SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) = 0;
    virtual Result SetVertexShader(uint32_t fvf) = 0;  // a vertex format code
    virtual Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual Result DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                        uint32_t startIndex, uint32_t primitiveCount) = 0;

    // Resets the viewport to the whole target. A null depth surface leaves the
    // target without one.
    virtual Result SetRenderTarget(Surface* colour, Surface* depth) = 0;
    virtual Result GetRenderTarget(Surface** surface) = 0;         // adds a reference
    virtual Result GetDepthStencilSurface(Surface** surface) = 0;  // adds a reference
    virtual Result GetBackBuffer(uint32_t index, BackBufferType type, Surface** surface) = 0;

    // Render-target textures may have any size (DEFAULT pool); other textures any
    // pool. Levels other than 1 give one level.
    virtual Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                 Pool pool, Texture** texture) = 0;
    virtual Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                      VertexBuffer** buffer) = 0;
    virtual Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                     IndexBuffer** buffer) = 0;
    virtual Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                                             Surface** surface) = 0;

    // ---- test diagnostics ----
    virtual Image ReadSurface(Surface* surface) = 0;  // colour surfaces; empty for others
    virtual Image LastPresented() = 0;                // empty before the first Present
    virtual void SimulateLoss() = 0;                  // TestCooperativeLevel answers DEVICELOST
    virtual void SimulateRestorable() = 0;            // ... then DEVICENOTRESET until a Reset
    virtual void SetCallLog(CallLog* log) = 0;        // null stops logging
    virtual FrameStats GetStats() = 0;                // the frame in progress
    virtual FrameStats GetLastFrameStats() = 0;       // the frame ended by the last Present
    // Fast paths give the general path's bytes; turning them off is for tests.
    virtual void SetFastPaths(bool enabled) = 0;
    // Horizontal bands a flush is split into (0: the default, one per core the process may use, at most 8).
    virtual void SetBandCount(int bands) = 0;
    virtual int GetBandCount() = 0;
};

// Bytes of colour words the software device's stores hold now, of every
// device and resource (textures, render targets, back buffers): a released
// texture's are given back once no recorded draw holds it. For tests.
size_t StoreBytes();

class Direct3D : public Unknown {
public:
    virtual uint32_t GetAdapterCount() = 0;
    virtual Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* identifier) = 0;
    virtual uint32_t GetAdapterModeCount(uint32_t adapter) = 0;
    virtual Result EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode* out) = 0;
    virtual Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode* out) = 0;
    virtual Result GetDeviceCaps(uint32_t adapter, DevType type, Caps* caps) = 0;
    virtual Result CreateDevice(uint32_t adapter, DevType type, WindowHandle focusWindow, uint32_t flags,
                                PresentParams* params, Device** device) = 0;
};

// Any SDK version is accepted.
Direct3D* Direct3DCreate8(uint32_t sdkVersion);

// ---- hooks the window layer fills ----

// The adapter's desktop mode and mode list. The default is the headless one.
struct AdapterInfo {
    DisplayMode desktop;
    std::vector<DisplayMode> modes;  // in enumeration order
};
// Desktop w x h in X8R8G8B8; modes 640x480, 800x600, 1024x768 and the desktop
// size, each in X8R8G8B8 and R5G6B5 (ascending sizes, duplicates once).
AdapterInfo HeadlessAdapterInfo(uint32_t desktopWidth = 1024, uint32_t desktopHeight = 768);
void SetAdapterInfo(const AdapterInfo& info);
AdapterInfo GetAdapterInfo();

// Present hands the back buffer (ARGB rows, pitch in bytes) to this callback;
// vsync is true in a window, and in full screen with a presentation interval of
// ONE or DEFAULT: the present then waits for the display's refresh.
// The window is the Present override, else the device window, else the focus window.
// picture.id names the pixels (never 0, unique among every device's): a
// present with nothing drawn into the back buffer since the one before (a
// repeated flush is not replayed) hands over that present's id again, and
// whatever may have changed a pixel (a replay into the back buffer, a lock of
// it, a Reset) gives a new one. A new picture made by one replay over the
// picture before says so (picture.since) with the rows that replay touched.
using PresentCallback = std::function<void(WindowHandle window, const uint32_t* argb, int width, int height,
                                           int pitchBytes, bool vsync, const win::Picture& picture)>;
void SetPresentCallback(PresentCallback callback);  // empty: presents are only kept for LastPresented

// The band count of every device whose own count is 0 (Device::SetBandCount):
// 0 is one per core the process may use. Tests set 1, so that a test that
// only draws starts no band thread; the band tests set their counts on the
// device.
void SetDefaultBandCount(int bands);

// Off: every device drops the draws of a flush that writes only its back
// buffer and depth buffers instead of replaying them; a flush into another
// render target still runs, since a later frame may sample it. Recording,
// validation and Present are unchanged, so a program runs alike; only the back
// buffer's pixels (and the skipped pixel counts) stay behind until drawing is
// on again (a present of such a frame hands over the picture before it, with
// its id). A program that clears and redraws its frame whole (the game does)
// then shows the frame it would have shown. For tools that need only some
// frames' pixels.
void SetRasterEnabled(bool on);
bool IsRasterEnabled();

// Which draw shows at each pixel, for tools that ask what a frame shows
// where (the walk driver's by-sight clicks). While recording is on, every
// draw carries the tag set last (SetDrawTag; the renderer sets the node it
// draws), a flush replays as one band without skipping repeats, and each
// pixel a draw's triangles cover and whose value it changes takes its tag
// (a clear's pixels take 0; a draw that leaves a pixel as it was, a
// transparent texel, does not take it). When the back buffer holds only a
// copy of another picture (the renderer draws offscreen, then stretches it),
// that picture's tags are the frame's. Present keeps them as the last frame's.
// Off by default: no cost then.
void SetPickRecording(bool on);
bool IsPickRecording();
void SetDrawTag(uint64_t tag);
// The last presented frame's tags, width * height of them row by row; empty
// when no frame was presented while recording.
std::vector<uint64_t> LastFrameTags(int32_t* width, int32_t* height);
// Groups of tags whose draws' footprints are kept, transparent or not, a
// plane for each group: the last frame's pixels (as LastFrameTags) are 0
// where no draw of the group covered them, 1 where one did and nothing
// changed them after, 2 where a later draw of another tag changed them
// (drawn over). Several groups are looked at in one frame (a tag may be in
// more than one); no group: one plane of zeros.
void SetWatchedGroups(const std::vector<std::vector<uint64_t>>& groups);
// The group's plane of the last frame (empty for a group it had not).
std::vector<uint8_t> LastFrameWatched(size_t group = 0);

}  // namespace platform::d3d
