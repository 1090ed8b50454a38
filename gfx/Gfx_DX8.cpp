/*
 * Draws the game's frames through a Direct3D 8 device. Render draws the scene into an off-screen
 * target when there is one, then stretches that picture over the back buffer. Quads, custom draws
 * and lines are queued first: quads are copied into a locked vertex stream with one batch entry
 * per block, and FlushBatch draws them run by run, with one call for neighbours that share texture
 * and blend. ResetDevice builds the buffers, matrices and default states, so it must succeed
 * before anything can be queued. Textures are known by integer handles, with -1 for none.
 */
#include "gfx/Gfx_DX8.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "core/Mouse.h"
#include "gfx/GfxHost.h"
#include "gfx/RenderTarget.h"
#include "platform/d3dx/Math.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Diag.h"
#include "platform/win/Backend.h"
#include "platform/win/Headless.h"

using namespace platform::d3d;
using platform::E_FAIL;
using platform::Failed;
using platform::HandleTable;
using platform::Result;
using platform::S_OK;
using platform::Succeeded;
using platform::Unknown;
using platform::win::WindowHandle;
namespace win = platform::win;
namespace d3dx = platform::d3dx;

Gfx* CreateGfxDX8() { return new Gfx_DX8(); }

namespace {

// Depth range of both projections. ViewDepth puts the picture about 724 units from the camera,
// well inside 1 to 2500, which leaves room for meshes in front of it and behind.
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 2500.0f;
constexpr float kPi = 3.14159265358979323846f;
constexpr uint32_t kQuadFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142
constexpr uint32_t kLineFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;             // 0x44
// A flush holds at most kBatchEntries quad blocks (ReserveQuad, AddQuad), so
// the quad stream and its indices need no more: a larger stream's tail was
// never drawn, yet its blank fill kept it resident (2.5 MiB of 3.4).
constexpr int32_t kStreamQuads = Gfx::kBatchEntries;
// Four corners of 24 bytes make 96 bytes a quad, so 786,432 bytes hold 8,192 quads. Their 32,768
// vertices fit 16-bit indices; more than 16,384 quads would not.
constexpr uint32_t kQuadStreamBytes = kStreamQuads * 4 * sizeof(GfxVertex);  // 786,432
constexpr uint32_t kIndexBytes = kStreamQuads * 6 * sizeof(uint16_t);        // 98,304
constexpr uint32_t kLineStreamVertices = 8192;
constexpr uint32_t kLockBufferUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_DONOTCLIP | D3DUSAGE_WRITEONLY;
constexpr uint32_t kLostSleepMs = 100;

template <class T>
void SafeRelease(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Distance of the camera from the picture: 300 / tan(pi / 8), from our own
// sine so that every build computes the same float.
float ViewDepth() {
    static const float depth = [] {
        // cos / sin stands in for 1 / tan: 300 * 0.92388 / 0.38268 is about 724.26. It is computed
        // once, on the first call.
        double s = 0.0, c = 0.0;
        d3dx::SinCos(3.14159265358979323846 / 8.0, &s, &c);
        return static_cast<float>(300.0 * c / s);
    }();
    return depth;
}

Matrix Identity() {
    Matrix m;
    d3dx::MatrixIdentity(&m);
    return m;
}

Format FromDisplayFormat(win::DisplayFormat f) {
    switch (f) {
        case win::DisplayFormat::X8R8G8B8: return D3DFMT_X8R8G8B8;
        case win::DisplayFormat::R5G6B5: return D3DFMT_R5G6B5;
        default: return D3DFMT_UNKNOWN;
    }
}

// The device's adapter takes its modes from the window backend, and presents
// go to the backend's window.
void ConnectDeviceToWindows() {
    win::IWindowBackend* backend = win::GetBackend();
    const win::DisplayMode desktop = backend->DesktopMode();
    AdapterInfo info;
    if (win::Headless()) {
        info = HeadlessAdapterInfo(static_cast<uint32_t>(std::max(desktop.width, 1)),
                                   static_cast<uint32_t>(std::max(desktop.height, 1)));
    } else {
        auto mode = [](const win::DisplayMode& m) {
            return DisplayMode{static_cast<uint32_t>(m.width), static_cast<uint32_t>(m.height), 60,
                               FromDisplayFormat(m.format)};
        };
        info.desktop = mode(desktop);
        for (const win::DisplayMode& m : backend->Modes()) info.modes.push_back(mode(m));
        if (info.modes.empty()) info.modes.push_back(info.desktop);
    }
    SetAdapterInfo(info);
    SetPresentCallback([](WindowHandle window, const uint32_t* argb, int width, int height, int pitch, bool vsync,
                          const win::Picture& picture) {
        win::PresentPixels(window, argb, width, height, pitch, vsync, picture);
    });
}

// Returns false so that Init can report and leave in one statement; without a host the text is
// dropped.
bool FailInit(const char* text) {
    if (IGfxHost* host = GetGfxHost()) host->SetErrorText(text);
    return false;
}

}  // namespace

Gfx_DX8::Gfx_DX8()
    : sceneProjection_(Identity()), sceneView_(Identity()), backProjection_(Identity()), backView_(Identity()) {}

// The order matters. ReleaseTexture does nothing once device_ is null, and ReleaseBuffers uses the
// device to unbind the indices, so textures, targets, surfaces and buffers go first, then the
// device, then the Direct3D object that made it.
Gfx_DX8::~Gfx_DX8() {
    Shutdown();
    ReleaseAllTextures();
    if (offscreenTarget_ != -1) ReleaseTexture(offscreenTarget_);
    offscreenTarget_ = -1;
    // Targets still held elsewhere lose their device objects with the device.
    const std::vector<RenderTargetDescriptor*> live = RenderTargetDescriptor::LiveTargets();
    for (RenderTargetDescriptor* target : live) target->Detach();
    SafeRelease(savedBackBuffer_);
    SafeRelease(savedDepth_);
    ReleaseBuffers();
    SafeRelease(device_);
    SafeRelease(d3d_);
}

// ---- initialisation and mode ----

bool Gfx_DX8::Init(int32_t width, int32_t height, bool windowed, int32_t bits, bool verticalSync, bool depthBuffer) {
    InitCommon(width, height, windowed, bits, verticalSync, depthBuffer);
    ConnectDeviceToWindows();

    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d_) return FailInit("Can't create DirectX 8.1");

    Caps caps;
    d3d_->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    AdapterIdentifier id;
    if (Succeeded(d3d_->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &id))) {
        LogPrintf("D3D Driver: %s", id.driver);
        LogPrintf("Description: %s", id.description);
        LogPrintf("Version: %d.%d.%d.%d", static_cast<int>(id.driverVersionHigh >> 16),
                  static_cast<int>(id.driverVersionHigh & 0xFFFF), static_cast<int>(id.driverVersionLow >> 16),
                  static_cast<int>(id.driverVersionLow & 0xFFFF));
    }

    DisplayMode desktop;
    if (Failed(d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop)) || desktop.format == D3DFMT_UNKNOWN) {
        LogPrintf("Can't determine desktop video mode");
        // Only a windowed start needs the desktop's format, for its back buffer; a full-screen one
        // takes the format of the mode it finds.
        if (windowed) return FailInit("Can't determine desktop video mode");
    }

    const WindowHandle window = GetWindowHandle();
    windowedParams_ = PresentParams{};
    windowedParams_.backBufferWidth = static_cast<uint32_t>(screenWidth_);
    windowedParams_.backBufferHeight = static_cast<uint32_t>(screenHeight_);
    windowedParams_.backBufferFormat = desktop.format;
    windowedParams_.backBufferCount = 1;
    windowedParams_.multiSampleType = D3DMULTISAMPLE_NONE;
    windowedParams_.swapEffect = D3DSWAPEFFECT_DISCARD;
    windowedParams_.deviceWindow = window;
    windowedParams_.windowed = true;
    if (depthBuffer) {
        windowedParams_.enableAutoDepthStencil = true;
        windowedParams_.autoDepthStencilFormat = D3DFMT_D16;
    }

    fullscreenParams_ = PresentParams{};
    if (fullscreenRect_) {
        const int32_t w = fullscreenRect_->right, h = fullscreenRect_->bottom;
        int32_t modeW = 0, modeH = 0;
        // An exact size is tried first, then the largest mode that is not bigger in both
        // directions. When neither search gives a format, fullscreenAvailable_ goes false and
        // GetActiveParams keeps to the window, so the start still goes on.
        Format format = FindFullscreenMode(w, h, bits, &modeW, &modeH, true);
        if (format == D3DFMT_UNKNOWN) format = FindFullscreenMode(w, h, bits, &modeW, &modeH, false);
        if (format == D3DFMT_UNKNOWN) {
            LogPrintf("Can't find appropriate full screen video mode");
            fullscreenAvailable_ = false;
        }
        fullscreenParams_.backBufferWidth = static_cast<uint32_t>(modeW);
        fullscreenParams_.backBufferHeight = static_cast<uint32_t>(modeH);
        fullscreenParams_.backBufferFormat = format;
        fullscreenParams_.backBufferCount = 1;
        fullscreenParams_.multiSampleType = D3DMULTISAMPLE_NONE;
        fullscreenParams_.swapEffect = D3DSWAPEFFECT_FLIP;
        fullscreenParams_.deviceWindow = window;
        fullscreenParams_.windowed = false;
        fullscreenParams_.fullScreenRefreshRate = 0;
        fullscreenParams_.fullScreenPresentationInterval =
            verticalSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
        if (depthBuffer) {
            fullscreenParams_.enableAutoDepthStencil = true;
            fullscreenParams_.autoDepthStencilFormat = D3DFMT_D16;
        }
    } else {
        fullscreenAvailable_ = false;
    }

    // A copy, because CreateDevice takes the parameters through a writable pointer and the stored
    // set must stay as filled for later resets.
    PresentParams params = GetActiveParams();
    if (Failed(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                  &params, &device_))) {
        device_ = nullptr;
        return FailInit("Can't create DirectX 8.1 device");
    }

    // The renderer also runs without this target: at -1, Render draws the scene straight to the
    // back buffer and skips the stretching step.
    offscreenTarget_ = CreateRenderTarget(screenWidth_, screenHeight_, true);
    if (offscreenTarget_ != -1) SetupFullscreenQuad();
    // A failed reset does not fail the start: it leaves deviceLost_ set, and Render tries again.
    ResetDevice();
    return true;
}

// Full screen applies only when it is asked for and a mode was found. ResetDevice places the
// window by the same test, so the window's style and the device's parameters agree.
const PresentParams& Gfx_DX8::GetActiveParams() const {
    return windowed_ || !fullscreenAvailable_ ? windowedParams_ : fullscreenParams_;
}

int Gfx_DX8::FormatRank(Format format) {
    switch (format) {
        case D3DFMT_A8R8G8B8: return 5;
        case D3DFMT_X8R8G8B8: return 4;
        case D3DFMT_A1R5G5B5: return 3;
        case D3DFMT_X1R5G5B5: return 2;
        case D3DFMT_R5G6B5: return 1;
        default: return 0;
    }
}

// Walks the adapter's modes and keeps the best so far. A later mode replaces it when its format
// ranks at least as high and, in the inexact search, it is no smaller in either direction. Asked
// for 800x600 with 640x480, 1024x768 and 800x600 of one format, the inexact search takes 640x480,
// drops 1024x768 and ends at 800x600. With no match the sizes stay 0 and the format unknown.
Format Gfx_DX8::FindFullscreenMode(int32_t width, int32_t height, int32_t, int32_t* outWidth, int32_t* outHeight,
                                   bool exact) {
    *outWidth = *outHeight = 0;
    Format result = D3DFMT_UNKNOWN;
    if (!d3d_) return result;
    const uint32_t count = d3d_->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    for (uint32_t i = 0; i < count; ++i) {
        DisplayMode mode;
        if (Failed(d3d_->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode))) continue;
        const auto w = static_cast<int32_t>(mode.width), h = static_cast<int32_t>(mode.height);
        // Larger in both directions is out; larger in one direction only is a candidate.
        if (w > width && h > height) continue;
        const bool qualifies = exact ? (w == width && h == height) : (w >= *outWidth && h >= *outHeight);
        if (qualifies && FormatRank(mode.format) >= FormatRank(result)) {
            *outWidth = w;
            *outHeight = h;
            result = mode.format;
        }
    }
    return result;
}

void Gfx_DX8::SetWideScreen(bool wide) { Gfx::SetWideScreen(wide); }

// Only the windowed set follows the new size; the full-screen set keeps the mode found by Init.
// The device sees the change at its next reset.
void Gfx_DX8::SetScreenSize(int32_t width, int32_t height) {
    windowedParams_.backBufferWidth = static_cast<uint32_t>(width);
    windowedParams_.backBufferHeight = static_cast<uint32_t>(height);
    Gfx::SetScreenSize(width, height);
}

void Gfx_DX8::SetViewMatrix(Matrix* view, float width, float height, float originX) {
    // y points down in the game's space: turned half round about x, then moved
    // so that (0, 0) is the top-left corner.
    d3dx::MatrixRotationX(view, -kPi);
    // For 800 by 600 and no origin, (0, 0) goes to (-400, 300) and (800, 600) to (400, -300), the
    // corners of a centred orthographic view. z is turned as well, so a larger z lies nearer to
    // the camera.
    view->m[3][0] = -width / 2.0f - originX;
    view->m[3][1] = height / 2.0f;
    view->m[3][2] = ViewDepth();
}

void Gfx_DX8::SetupView() {
    // The game's space is the render size: the off-screen picture of that
    // size is scaled into the screen, as the pointer's mapping assumes.
    float w = static_cast<float>(renderWidth_), h = static_cast<float>(renderHeight_), ox = 0.0f, oy = 0.0f;
    IGfxHost* host = GetGfxHost();
    if (host) host->AdjustViewSize(&w, &h, &ox, &oy);
    float sx = 1.0f, sy = 1.0f, tx = 0.0f, ty = 0.0f;
    if (host) host->AdjustViewScale(&sx, &sy, &tx, &ty);
    d3dx::MatrixOrthoLH(&sceneProjection_, w, h, kNearPlane, kFarPlane);
    SetViewMatrix(&sceneView_, w, h, ox);  // the vertical origin is not applied
    // ResetDevice and SetRenderSize go on to ClipCursorToScreen, which sets the mouse transform
    // again, so after those two the mapping made there holds.
    GetWinMouse()->SetScreenTransform(sx, sy, tx, ty);
}

void Gfx_DX8::SetupFullscreenQuad() {
    fullscreenQuad_.texture = offscreenTarget_;
    fullscreenQuad_.blend = BLEND_COPY;
    fullscreenQuad_.SetUV(0.0f, 0.0f, 1.0f, 1.0f);
    // The quad covers the screen while its texture has the target's size, so drawing it scales the
    // picture: a 400 by 300 target on an 800 by 600 screen is doubled in both directions.
    fullscreenQuad_.SetRect(
        math::rect(0.0f, 0.0f, static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)));
    fullscreenQuad_.SetZ(0.5f);
}

void Gfx_DX8::SetRenderSize(int32_t width, int32_t height) {
    Gfx::SetRenderSize(width, height);
    // The old target's reference is given back before its handle is overwritten, or the target
    // would never be freed. If the new one cannot be made the handle is -1, and Render draws
    // directly to the back buffer.
    if (offscreenTarget_ != -1) ReleaseTexture(offscreenTarget_);
    offscreenTarget_ = CreateRenderTarget(width, height, true);
    if (offscreenTarget_ != -1) SetupFullscreenQuad();
    SetupView();
    WinMouse* mouse = GetWinMouse();
    mouse->SetScreenTransform(static_cast<float>(width) / static_cast<float>(screenWidth_),
                              static_cast<float>(height) / static_cast<float>(screenHeight_), 0.0f, 0.0f);
    ClipCursorToScreen();
    mouse->SetPosition(mouse->GetRawPosition());
}

void Gfx_DX8::ReleaseCursorClip() { win::ClipCursor(nullptr); }

void Gfx_DX8::ClipCursorToScreen() {
    WinMouse* mouse = GetWinMouse();
    if (windowed_) {
        mouse->SetScreenTransform(static_cast<float>(renderWidth_) / static_cast<float>(screenWidth_),
                                  static_cast<float>(renderHeight_) / static_cast<float>(screenHeight_), 0.0f, 0.0f);
        win::ClipCursor(nullptr);
        return;
    }
    win::Rect desktop;
    win::GetWindowRect(win::GetDesktopWindow(), &desktop);
    win::ClipCursor(&desktop);
    // In full screen the pointer moves over the whole desktop, so the scale is game size over
    // desktop size: 800 over 1600 gives 0.5.
    const auto dw = static_cast<float>(desktop.right - desktop.left);
    const auto dh = static_cast<float>(desktop.bottom - desktop.top);
    // The desktop maps onto the game's space, which is the render size.
    float w = static_cast<float>(renderWidth_), h = static_cast<float>(renderHeight_), ox = 0.0f, oy = 0.0f;
    if (IGfxHost* host = GetGfxHost()) {
        host->AdjustViewSize(&w, &h, &ox, &oy);
        float unusedX = 0.0f, unusedY = 0.0f;
        host->AdjustViewScale(&unusedX, &unusedY, &ox, &oy);
    }
    mouse->SetScreenTransform(w / dw, h / dh, dw / w * ox, oy);
}

// ---- device reset ----

void Gfx_DX8::ReleaseBuffers() {
    if (device_) device_->SetIndices(nullptr, 0);
    SafeRelease(quadStream_);
    SafeRelease(quadIndices_);
    SafeRelease(lineStream_);
    // Whatever was queued lived in those buffers.
    quadData_ = nullptr;
    lineData_ = nullptr;
    quadBlocks_ = 0;
    frameEntries_ = 0;
    lineVertices_ = 0;
    runs_.clear();
    run_ = RunState{};
}

namespace {
// count copies of the item's bytes from out on: the filled part doubles with
// every copy (a renderer is made per test case and per fuzz input, and the
// quad stream holds 32,768 vertices).
void FillRepeated(uint8_t* out, size_t count, const void* item, size_t size) {
    if (count == 0) return;
    std::memcpy(out, item, size);
    size_t done = 1;
    while (done < count) {
        // For 5 items the filled count goes 1, 2, 4, 5. n never exceeds done, so source and
        // destination do not overlap, as memcpy requires.
        const size_t n = std::min(done, count - done);
        std::memcpy(out + done * size, out, n * size);
        done += n;
    }
}
}  // namespace

// Makes and fills the three buffers, stopping at the first failure. The queueing methods check for
// a stream that was not made: ReserveQuad gives -1 and AddLine returns without drawing.
Result Gfx_DX8::CreateBuffers() {
    uint8_t* data = nullptr;
    if (Failed(
            device_->CreateVertexBuffer(kQuadStreamBytes, kLockBufferUsage, kQuadFvf, D3DPOOL_DEFAULT, &quadStream_))) {
        quadStream_ = nullptr;
        LogPrintf("Can't create VB");
        return E_FAIL;
    }
    if (Failed(quadStream_->Lock(0, 0, &data, 0))) {
        LogPrintf("Can't lock VB");
        return E_FAIL;
    }
    const GfxVertex blank{10.0f, 10.0f, 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f};
    FillRepeated(data, kStreamQuads * 4, &blank, sizeof blank);
    quadStream_->Unlock();

    if (Failed(device_->CreateIndexBuffer(kIndexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                          &quadIndices_))) {
        quadIndices_ = nullptr;
        LogPrintf("Can't create IB");
        return E_FAIL;
    }
    if (Failed(quadIndices_->Lock(0, 0, &data, D3DLOCK_NOSYSLOCK))) {
        LogPrintf("Can't lock IB");
        return E_FAIL;
    }
    for (int32_t q = 0; q < kStreamQuads; ++q) {
        const auto b = static_cast<uint16_t>(q * 4);
        // Two triangles over corners 0, 1, 2 and 1, 3, 2; quad 1 gives 4, 5, 6 and 5, 7, 6. The
        // pattern does not depend on what is drawn, so this one fill serves every batch.
        const uint16_t six[6] = {
            b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3), uint16_t(b + 2)};
        std::memcpy(data + q * sizeof six, six, sizeof six);
    }
    quadIndices_->Unlock();

    if (Failed(device_->CreateVertexBuffer(kLineStreamVertices * sizeof(LineVertex), kLockBufferUsage, kLineFvf,
                                           D3DPOOL_DEFAULT, &lineStream_))) {
        lineStream_ = nullptr;
        LogPrintf("Can't create VB lines");
        return E_FAIL;
    }
    if (Failed(lineStream_->Lock(0, 0, &data, 0))) {
        LogPrintf("Can't lock VB lines");
        return E_FAIL;
    }
    // AddLine writes only x, y and colour, so the z of 0 and the reciprocal w of 1 set here are
    // the ones the lines are drawn with.
    const LineVertex blankLine{10.0f, 10.0f, 0.0f, 1.0f, 0xFFFFFFFFu};
    FillRepeated(data, kLineStreamVertices, &blankLine, sizeof blankLine);
    lineStream_->Unlock();
    return S_OK;
}

// Releases what lives in device memory, resets the device and builds everything again. deviceLost_
// is set before the first attempt and cleared only at the end, so a return in between leaves the
// renderer marked as lost and Render tries again.
bool Gfx_DX8::ResetDevice() {
    if (!device_) return false;
    deviceLost_ = true;
    if (device_->TestCooperativeLevel() == D3DERR_DEVICELOST) return false;

    // Everything in device memory goes before the reset.
    ReleaseBuffers();
    const std::vector<RenderTargetDescriptor*> targets = RenderTargetDescriptor::LiveTargets();
    for (RenderTargetDescriptor* target : targets) target->ReleaseSurfaces();
    // These references were taken after the last reset, by GetRenderTarget and
    // GetDepthStencilSurface. Direct3D 8 refuses to reset while the back buffer or a default-pool
    // resource is still held.
    SafeRelease(savedBackBuffer_);
    SafeRelease(savedDepth_);
    // A copy, so that an object may register or unregister itself during the callback without
    // upsetting the loop.
    const std::vector<GfxCustomDraw*> meshes = sprites3D_;
    for (GfxCustomDraw* mesh : meshes) mesh->OnDeviceLost(this);

    PresentParams params = GetActiveParams();
    const Result r = device_->Reset(&params);
    if (r == D3DERR_DEVICELOST) {
        LogPrintf("can't reset device");
        return false;
    }
    if (Failed(r)) {
        LogPrintf("can't reset device:%i", static_cast<int>(r));
        return false;
    }

    const auto w = static_cast<float>(screenWidth_), h = static_cast<float>(screenHeight_);
    d3dx::MatrixOrthoLH(&backProjection_, w, h, kNearPlane, kFarPlane);
    sceneProjection_ = backProjection_;
    SetViewMatrix(&backView_, w, h, 0.0f);
    SetupView();
    device_->SetTransform(D3DTS_PROJECTION, &backProjection_);

    device_->SetRenderState(D3DRS_LIGHTING, 0);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(D3DRS_COLORVERTEX, 1);
    for (uint32_t stage = 0; stage < 2; ++stage) {
        device_->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR);
        device_->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
    }
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    SetDefaultStageProgram();
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // A reset returns the device to its default states, with the alpha test off. These two flags
    // mirror device state for SetBlendMode; if they did not match it, the next blend change would
    // skip a call it needs.
    alphaTestOn_ = false;
    stage0Default_ = true;

    PlaceWindow(windowed_ || !fullscreenAvailable_);
    CreateBuffers();

    if (Failed(device_->GetRenderTarget(&savedBackBuffer_))) savedBackBuffer_ = nullptr;
    if (Failed(device_->GetDepthStencilSurface(&savedDepth_))) savedDepth_ = nullptr;
    for (RenderTargetDescriptor* target : RenderTargetDescriptor::LiveTargets()) target->CreateSurfaces();
    const std::vector<GfxCustomDraw*> restored = sprites3D_;
    for (GfxCustomDraw* mesh : restored) mesh->OnDeviceReset(this);

    ClipCursorToScreen();
    if (IGfxHost* host = GetGfxHost()) host->OnDeviceReset();
    if (FullscreenCheckHook hook = GetFullscreenCheckHook()) hook(root_, !windowed_);

    if (offscreenTarget_ != -1) fullscreenQuad_.texture = offscreenTarget_;
    deviceLost_ = false;
    return true;
}

// Windowed: a captioned window with the screen size as client area, centred on
// the desktop, then moved to the application's windowed rectangle. Full screen:
// a topmost popup over the desktop.
void Gfx_DX8::PlaceWindow(bool useWindowed) {
    const WindowHandle window = GetWindowHandle();
    if (!window || !fullscreenRect_) return;
    const win::Rect rect = useWindowed ? (windowedRect_ ? *windowedRect_ : win::Rect{}) : *fullscreenRect_;
    const uint32_t style = useWindowed ? windowedStyle_ : fullscreenStyle_;
    win::SetWindowLong(window, win::GWL_STYLE, static_cast<int32_t>(style | win::WS_VISIBLE));
    const int32_t exStyle = win::GetWindowLong(window, win::GWL_EXSTYLE);
    if (useWindowed) {
        // The outer size adds the frame on both sides and the caption. A client area of 800 by 600
        // with 3-pixel frames and a 19-pixel caption gives 806 by 625, centred on 1600 by 1200 at
        // (397, 287).
        const int outerW = screenWidth_ + 2 * win::GetSystemMetrics(win::SM_CXDLGFRAME);
        const int outerH =
            screenHeight_ + 2 * win::GetSystemMetrics(win::SM_CYDLGFRAME) + win::GetSystemMetrics(win::SM_CYCAPTION);
        const int x = (win::GetSystemMetrics(win::SM_CXSCREEN) - outerW) / 2;
        const int y = (win::GetSystemMetrics(win::SM_CYSCREEN) - outerH) / 2;
        win::SetWindowLong(window, win::GWL_EXSTYLE, exStyle & ~static_cast<int32_t>(win::WS_EX_TOPMOST));
        win::SetWindowPos(window, win::HWND_NOTOPMOST, x, y, outerW, outerH, win::SWP_FRAMECHANGED);
        win::SetWindowPos(window, win::HWND_NOTOPMOST, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, win::SWP_FRAMECHANGED);
    } else {
        win::SetWindowLong(window, win::GWL_EXSTYLE, exStyle | static_cast<int32_t>(win::WS_EX_TOPMOST));
        // The right and bottom edges serve as width and height, which holds for a rectangle that
        // starts at (0, 0).
        win::SetWindowPos(window, win::HWND_TOPMOST, 0, 0, rect.right, rect.bottom, win::SWP_NOCOPYBITS);
        win::SetForegroundWindow(window);
    }
}

// ---- the frame ----

bool Gfx_DX8::BeginScene() { return device_ && Succeeded(device_->BeginScene()); }

void Gfx_DX8::EndScene() {
    if (device_) device_->EndScene();
}

bool Gfx_DX8::BeginRenderTarget(int32_t target) {
    RenderTargetDescriptor* t = GetRenderTarget(target);
    if (!t || !device_) return false;
    return Succeeded(device_->SetRenderTarget(t->GetSurface(), t->GetDepthSurface()));
}

void Gfx_DX8::RestoreBackBuffer() {
    if (device_) device_->SetRenderTarget(savedBackBuffer_, savedDepth_);
}

void Gfx_DX8::Render() {
    if (!device_) return;
    if (deviceLost_) {
        platform::Sleep(kLostSleepMs);
        const Result level = device_->TestCooperativeLevel();
        if (level == D3DERR_DEVICENOTRESET)
            ResetDevice();
        else if (level == D3DERR_DEVICELOST)
            return;
    }
    // Still lost here means either that the device answers normally but has not been through
    // ResetDevice, or that the reset above failed. Both get a try now.
    if (deviceLost_ && !ResetDevice()) return;

    const bool offscreen = offscreenTarget_ != -1;
    if (offscreen) BeginRenderTarget(offscreenTarget_);
    device_->SetTransform(D3DTS_PROJECTION, &sceneProjection_);
    device_->SetTransform(D3DTS_VIEW, &sceneView_);
    AdvanceDim();
    if (Failed(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clearColour_, 1.0f, 0))) {
        LogPrintf("Can' t clear");
        return;
    }
    // Quads are layered by their order in the queue, so depth writes stay off; BeginCustomDraw
    // turns them on for its object and EndCustomDraw off again.
    device_->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    if (cursorNode_) GetGfxScene()->SetNodePosition(cursorNode_, Mouse::Instance()->GetRawPosition());
    TraverseScene();
    // The scene has to be flushed while the off-screen target is still set, or its quads would
    // land on the back buffer.
    FlushBatch();

    if (offscreen) {
        RestoreBackBuffer();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clearColour_, 1.0f, 0);
        fullscreenQuad_.blend = BLEND_COPY;
        SetDrawTag(0);  // the picture itself, no node's draw
        device_->SetTransform(D3DTS_PROJECTION, &backProjection_);
        device_->SetTransform(D3DTS_VIEW, &backView_);
        // A completed flush leaves the queue empty, so the second one draws just the stretched
        // picture, with the back buffer's own matrices.
        AddQuad(&fullscreenQuad_);
        FlushBatch();
    }

    const Result level = device_->TestCooperativeLevel();
    if (level == S_OK) {
        device_->Present(nullptr, nullptr, nullptr, nullptr);
    } else if (level == D3DERR_DEVICENOTRESET) {
        LogPrintf("device lost");
        deviceLost_ = true;
    } else if (level == D3DERR_DEVICELOST) {
        deviceLost_ = true;
    }
    drawList_.clear();
    if (deviceLost_) return;
    ProcessLoadingQueue();
    ClearDebugText();
}

// ---- textures and render targets ----

int32_t Gfx_DX8::CreateTexture(int32_t width, int32_t height, int32_t) {
    if (!device_ || width <= 0 || height <= 0) return -1;
    Texture* texture = nullptr;
    // One level, so no mipmaps. Direct3D restores managed textures by itself after a reset, which
    // is why ResetDevice does not touch them.
    if (Failed(device_->CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, 0,
                                      D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
        return -1;
    return HandleTable::IdOf(texture);
}

// Null for an unknown handle and for an object that is no render target, so other methods use it
// as a test. The pointer is borrowed: it holds only while someone keeps a reference to the target.
RenderTargetDescriptor* Gfx_DX8::GetRenderTarget(int32_t handle) const {
    Unknown* object = HandleTable::Lookup(handle);
    if (!object) return nullptr;
    void* out = nullptr;
    if (Failed(object->QueryInterface(IID_RenderTargetDescriptor, &out))) return nullptr;
    object->Release();  // the query's reference
    return static_cast<RenderTargetDescriptor*>(static_cast<Unknown*>(out));
}

// False only for an id the handle table does not know. -1 and an object that is no texture give
// true with a null texture, so callers that need one test both; FlushBatch draws such a run
// without a texture.
bool Gfx_DX8::TextureForHandle(int32_t handle, Texture** texture) {
    *texture = nullptr;
    if (handle == -1) return true;
    Unknown* object = HandleTable::Lookup(handle);
    if (!object) return false;
    void* out = nullptr;
    if (Succeeded(object->QueryInterface(IID_Texture, &out))) {
        object->Release();  // the query's reference; the handle's holder keeps the object alive
        *texture = static_cast<Texture*>(out);
    }
    return true;
}

math::vector2 Gfx_DX8::GetTextureSize(int32_t handle) {
    Texture* texture = nullptr;
    SurfaceDesc desc;
    if (!TextureForHandle(handle, &texture) || !texture || Failed(texture->GetLevelDesc(0, &desc)))
        return math::vector2(-1.0f, -1.0f);
    return math::vector2(static_cast<float>(desc.width), static_cast<float>(desc.height));
}

void* Gfx_DX8::LockTexture(int32_t handle, int32_t* pitch) {
    if (GetRenderTarget(handle)) return nullptr;
    Texture* texture = nullptr;
    if (!TextureForHandle(handle, &texture) || !texture) return nullptr;
    LockedRect locked;
    if (Failed(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
    if (pitch) *pitch = locked.pitch;
    return locked.bits;
}

void* Gfx_DX8::LockTexturePart(int32_t handle, int32_t width, int32_t height, int32_t* pitch) {
    if (GetRenderTarget(handle)) return nullptr;
    Texture* texture = nullptr;
    if (!TextureForHandle(handle, &texture) || !texture) return nullptr;
    SurfaceDesc desc;
    if (Failed(texture->GetLevelDesc(0, &desc))) return nullptr;
    // On a 256 by 128 texture, a request for 300 by 0 becomes 256 by 1, so the locked part is
    // never empty and never leaves the texture.
    const platform::d3d::Rect part{0, 0, std::clamp<int32_t>(width, 1, static_cast<int32_t>(desc.width)),
                                   std::clamp<int32_t>(height, 1, static_cast<int32_t>(desc.height))};
    LockedRect locked;
    if (Failed(texture->LockRect(0, &locked, &part, 0))) return nullptr;
    if (pitch) *pitch = locked.pitch;
    return locked.bits;
}

void Gfx_DX8::UnlockTexture(int32_t handle) {
    if (GetRenderTarget(handle)) return;
    Texture* texture = nullptr;
    if (TextureForHandle(handle, &texture) && texture) texture->UnlockRect(0);
}

int32_t Gfx_DX8::AddTextureRef(int32_t handle) {
    if (handle == -1) return 0;
    // ReleaseTexture holds the same lock from its count test to its release, so a reference taken
    // here cannot slip in between the two.
    platform::CsLock lock(textureLock_);
    Unknown* object = HandleTable::Lookup(handle);
    return object ? static_cast<int32_t>(object->AddRef()) : 0;
}

int32_t Gfx_DX8::ReleaseTexture(int32_t handle) {
    if (handle == -1 || !device_) return 0;
    platform::CsLock lock(textureLock_);
    Unknown* object = HandleTable::Lookup(handle);
    if (!object) {
        LogPrintf("Invalid texture operation");
        return 0;
    }
    if (GetRenderTarget(handle)) return static_cast<int32_t>(object->Release());

    // The hash is read before the release, since the texture may be gone afterwards. 0 stands for
    // a texture without one.
    uint32_t hash = 0;
    Texture* texture = nullptr;
    if (TextureForHandle(handle, &texture) && texture) {
        uint32_t size = sizeof hash;
        if (Failed(texture->GetPrivateData(GUID_TextureNameHash, &hash, &size)) || size != sizeof hash) hash = 0;
    }
    // The last reference of a named texture stays with the keep (a scene change).
    if (textureKeepDepth_ > 0 && hash != 0) {
        // AddRef returns the raised count, so taking 1 off gives the present one. With a single
        // holder it returns 2, held is 1, and Release brings the count back.
        const uint32_t held = object->AddRef() - 1;
        object->Release();
        auto entry = textureTable_.find(hash);
        // Kept only when this is the last reference and the table still maps the hash to this very
        // handle. The reference passes to keptTextures_, so it must not be released here as well.
        if (held == 1 && entry != textureTable_.end() && entry->second == handle) {
            keptTextures_.push_back(handle);
            return 0;
        }
    }
    const auto left = static_cast<int32_t>(object->Release());
    if (left == 0) {
        // The entry may have been given to another texture of the same name since.
        auto entry = textureTable_.find(hash);
        if (entry == textureTable_.end()) {
            if (hash != 0) platform::DebugOutput(DebugFormat("No hash:%x\n", hash));
        } else if (entry->second == handle) {
            textureTable_.erase(entry);
        }
    }
    return left;
}

int32_t Gfx_DX8::CreateRenderTarget(int32_t width, int32_t height, bool) {
    if (!device_) return -1;
    auto* target = new RenderTargetDescriptor(this, width, height);
    if (!target->CreateSurfaces()) {
        target->Release();
        return -1;
    }
    return HandleTable::IdOf(target);
}

// ---- quads, lines and custom draws ----

int32_t Gfx_DX8::ReserveQuad() {
    auto lock = [this] {
        if (!quadStream_) return false;
        if (quadData_) quadStream_->Unlock();
        quadData_ = nullptr;
        uint8_t* data = nullptr;
        // Discard gives fresh memory while the device may still be reading the last batch. The old
        // contents are lost, which quads can bear because AddQuad writes whole blocks.
        if (Failed(quadStream_->Lock(0, 0, &data, D3DLOCK_DISCARD))) return false;
        quadData_ = reinterpret_cast<GfxVertex*>(data);
        return true;
    };
    if (quadBlocks_ == 0 && !lock()) return -1;
    // The entry limit in AddQuad and AddCustomDraw stops a batch before this wrap: with 8,192
    // entries, the last one accepted gets block 8,190.
    if (quadBlocks_ + 1 >= kBatchEntries) {
        quadBlocks_ = 0;
        if (!lock()) return -1;
    }
    return quadBlocks_++;
}

GfxVertex* Gfx_DX8::AddQuad(const GfxQuad* quad) {
    // Past the limit the quad is dropped and the caller gets null. The count starts again from 0
    // when a flush completes or the buffers are released.
    if (++frameEntries_ >= kBatchEntries) return nullptr;
    const int32_t i = ReserveQuad();
    if (i < 0) return nullptr;
    // The batch entry and the vertex block share the number i, which lets FlushBatch turn a run's
    // offset into vertex and index positions.
    batch_[static_cast<size_t>(i)] = BatchEntry{quad->texture, quad->blend, nullptr, drawTag_};
    GfxVertex* block = quadData_ + static_cast<ptrdiff_t>(i) * 4;
    std::memcpy(block, quad->v, sizeof quad->v);
    ExtendBatchRun(quad->texture, quad->blend, nullptr);
    return block;
}

GfxVertex* Gfx_DX8::AddQuadFaded(const GfxQuad* quad) {
    GfxVertex* block = AddQuad(quad);
    if (!block) return nullptr;
    // Each colour channel is multiplied by b and divided by 256, and alpha is kept. Brightness 128
    // turns 0xFF804020 into 0xFF402010. Only the low eight bits of the brightness count, so 255 is
    // the brightest. All four corners get the first corner's faded colour.
    const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(brightness_)) & 0xFF;
    const uint32_t c = block[0].colour;
    const uint32_t faded = (c & 0xFF000000u) | ((((c >> 16) & 0xFF) * b) >> 8) << 16 |
                           ((((c >> 8) & 0xFF) * b) >> 8) << 8 | (((c & 0xFF) * b) >> 8);
    for (int k = 0; k < 4; ++k) block[k].colour = faded;
    return block;
}

void Gfx_DX8::AddCustomDraw(GfxCustomDraw* object) {
    // Custom draws share the quads' entry limit: each takes a vertex block.
    if (++frameEntries_ >= kBatchEntries) return;
    // The block's vertices stay unwritten; reserving it keeps entry and block numbers in step for
    // the quads that follow.
    const int32_t i = ReserveQuad();
    if (i < 0) return;
    batch_[static_cast<size_t>(i)] = BatchEntry{-1, 0, object, drawTag_};
    ExtendBatchRun(-1, 0, object);
}

void Gfx_DX8::AddLine(const math::vector2& from, const math::vector2& to, uint32_t argb) {
    if (lineVertices_ == 0 && !lineData_) {
        uint8_t* data = nullptr;
        // Locked without discard, because the z and reciprocal w filled in by CreateBuffers must
        // survive: only x, y and colour are written below.
        if (!lineStream_ || Failed(lineStream_->Lock(0, 0, &data, 0))) return;
        lineData_ = reinterpret_cast<LineVertex*>(data);
    }
    if (lineVertices_ >= kMaxLineVertices) return;
    LineVertex* v = lineData_ + lineVertices_;
    v[0].x = from.x, v[0].y = from.y, v[0].colour = argb;
    v[1].x = to.x, v[1].y = to.y, v[1].colour = argb;
    lineVertices_ += 2;
}

void Gfx_DX8::SortAndDrawSprites() {
    if (drawList_.empty()) return;
    SortDrawList();
    IGfxScene* scene = GetGfxScene();
    for (Sprite* sprite : drawList_) scene->DrawSprite(sprite);
}

// FlushBatch calls this again after each custom draw, which may have changed the world matrix, the
// stream, the vertex format or the indices.
void Gfx_DX8::BindQuadStream() {
    const Matrix identity = Identity();
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetStreamSource(0, quadStream_, sizeof(GfxVertex));
    device_->SetVertexShader(kQuadFvf);
    device_->SetIndices(quadIndices_, 0);
}

// Custom draws are tested against the depth buffer and have their back faces culled. Quads use
// neither, so EndCustomDraw takes both away again.
void Gfx_DX8::BeginCustomDraw() {
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

void Gfx_DX8::EndCustomDraw() {
    device_->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
}

void Gfx_DX8::FlushBatch() {
    if (!BeginScene()) {
        LogPrintf("Can' t begin");
        return;
    }
    // Sprites queue their quads here, so this has to come before the last run is closed and the
    // stream unlocked.
    SortAndDrawSprites();
    runs_.push_back(run_.length);

    // The texture bound to stage 0 as far as this flush knows; after a custom
    // draw it is unknown and the next run binds its own.
    Texture* lastTexture = nullptr;
    bool lastTextureKnown = true;
    uint32_t lastBlend = 0;
    SetBlendMode(BLEND_NORMAL);
    device_->SetTexture(0, nullptr);

    // The stream has been locked since the batch's first block, and Direct3D cannot draw from a
    // locked buffer.
    if (quadData_) quadStream_->Unlock();
    quadData_ = nullptr;
    BindQuadStream();

    const bool picking = platform::d3d::IsPickRecording();
    int32_t offset = 0;
    // A run is drawn with the values of its first entry, since its entries share texture, blend
    // and custom object. offset is the sum of the lengths before it: runs of 3 and 2 start at
    // entries 0 and 3.
    for (const int32_t n : runs_) {
        if (n <= 0) continue;
        const BatchEntry& entry = batch_[static_cast<size_t>(offset)];
        if (picking) platform::d3d::SetDrawTag(entry.tag);
        if (entry.custom) {
            BeginCustomDraw();
            entry.custom->DrawCustom(this);
            BindQuadStream();
            EndCustomDraw();
            lastTextureKnown = false;
            lastBlend = 0;
            SetBlendMode(BLEND_NORMAL);
        } else {
            Texture* texture = nullptr;
            // An id the handle table does not know skips its run.
            if (TextureForHandle(entry.texture, &texture)) {
                if (!lastTextureKnown || texture != lastTexture) {
                    device_->SetTexture(0, texture);
                    lastTexture = texture;
                    lastTextureKnown = true;
                }
                if (entry.blend != lastBlend) {
                    SetBlendMode(entry.blend);
                    lastBlend = entry.blend;
                }
                // At offset 3 with length 2 this draws 8 vertices from number 12 on, as 4
                // triangles from index 18 on.
                device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<uint32_t>(offset * 4),
                                              static_cast<uint32_t>(n * 4), static_cast<uint32_t>(offset * 6),
                                              static_cast<uint32_t>(n * 2));
            }
        }
        // Moves on even when the run's handle was unknown, or every later run would read the wrong
        // blocks.
        offset += n;
    }

    if (picking) platform::d3d::SetDrawTag(0);
    device_->SetIndices(nullptr, 0);
    // Lines come after all runs and so lie over the quads of this flush. Their vertices are
    // already in screen coordinates, so the matrices do not apply to them.
    if (lineVertices_ > 0) {
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        SetBlendMode(BLEND_NORMAL);
        device_->SetTexture(0, nullptr);
        if (lineData_) lineStream_->Unlock();
        lineData_ = nullptr;
        device_->SetStreamSource(0, lineStream_, sizeof(LineVertex));
        device_->SetVertexShader(kLineFvf);
        device_->DrawPrimitive(D3DPT_LINELIST, 0, static_cast<uint32_t>(lineVertices_ / 2));
    }

    lineVertices_ = 0;
    drawList_.clear();
    quadBlocks_ = 0;
    frameEntries_ = 0;
    run_ = RunState{};
    runs_.clear();
    EndScene();
}

// ---- blend words ----

void Gfx_DX8::SetDefaultStageProgram() {
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// Plain words are matched whole. Words that carry parameters have further bits set, so they miss
// those cases and are taken apart in the default branch.
void Gfx_DX8::SetBlendMode(uint32_t word) {
    if (!device_) return;
    auto factors = [this](uint32_t source, uint32_t destination) {
        device_->SetRenderState(D3DRS_SRCBLEND, source);
        device_->SetRenderState(D3DRS_DESTBLEND, destination);
    };
    auto alphaRef = [this, &factors](uint32_t reference) {
        factors(D3DBLEND_ONE, D3DBLEND_ZERO);
        device_->SetRenderState(D3DRS_ALPHAREF, reference);
        device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);  // passes alpha <= reference
    };
    bool alphaTest = false;
    bool program = false;
    switch (word) {
        case BLEND_NORMAL: factors(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA); break;
        case BLEND_ADDITIVE: factors(D3DBLEND_ONE, D3DBLEND_ONE); break;
        case BLEND_WHITECOLOR: factors(D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR); break;
        case BLEND_COLOR: factors(D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR); break;
        case BLEND_BLACKCOLOR: factors(D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR); break;
        case BLEND_ALPHAREF:
            alphaRef(0);
            alphaTest = true;
            break;
        case BLEND_LINE: factors(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA); break;
        case BLEND_SRCALPHA_ONE: factors(D3DBLEND_SRCALPHA, D3DBLEND_ONE); break;
        case BLEND_COMMON: factors(D3DBLEND_ONE, D3DBLEND_ONE); break;  // COMMON 0 0 adds
        case BLEND_COPY: factors(D3DBLEND_ONE, D3DBLEND_ZERO); break;
        default:
            if ((word & 0xFF) == BLEND_ALPHAREF) {
                // 0x80000005 gives a reference of 128. With reference 0 the word equals
                // BLEND_ALPHAREF and is handled above, to the same effect.
                alphaRef(word >> 24);
                alphaTest = true;
            } else if ((word & 0xFF) == BLEND_COMMON) {
                // 0x05060008 gives source factor 5 and destination factor 6, the same source-alpha
                // pair that BLEND_NORMAL sets.
                factors(word >> 24, (word >> 16) & 0xFF);
            } else if ((word & 0xF) == 9) {
                // A texture-stage program: every non-zero four-bit field sets one state to field - 1.
                program = true;
                const uint32_t stage = (word >> 5) & 7;
                const TextureStageState states[6] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                                     D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
                for (int k = 0; k < 6; ++k) {
                    // The fields run from the top four bits down to bits 8 to 11. 0x50000009 has 5
                    // in the first, so it sets COLOROP to 4 on stage 0 and leaves the other five
                    // states alone. Taking 1 off lets a field ask for state value 0 while 0 itself
                    // means no change.
                    const uint32_t field = (word >> (28 - 4 * k)) & 0xF;
                    if (field != 0) device_->SetTextureStageState(stage, states[k], field - 1);
                }
                if (word & 0x10)
                    factors(D3DBLEND_ONE, D3DBLEND_ONE);
                else
                    factors(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
            }
            // Any other word leaves the factors as they are.
            break;
    }
    if (alphaTest != alphaTestOn_) {
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest ? 1 : 0);
        alphaTestOn_ = alphaTest;
    }
    if (!program) {
        // Programs change stage 0 (or another stage); only stage 0 is restored.
        if (!stage0Default_) SetDefaultStageProgram();
        stage0Default_ = true;
    } else {
        // Cleared for a program on any stage, so the next ordinary word restores stage 0 either
        // way. Between two programs nothing is restored: on the same stage, fields that are 0 in
        // the second keep the first one's values.
        stage0Default_ = false;
    }
}
