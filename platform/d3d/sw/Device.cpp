#include "platform/d3d/sw/Device.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/base/Text.h"
#include "platform/d3d/sw/Pixel.h"
#include "platform/sys/Diag.h"

namespace platform::d3d {

// ---- hooks ----

namespace {

std::mutex g_hookMutex;
AdapterInfo* g_adapter = nullptr;  // null: the headless default
PresentCallback* g_present = nullptr;
std::atomic<int> g_defaultBands{0};  // 0: the hardware's
// Each switch on starts a new generation: a device forgets the flushes it
// kept to recognise repeats, since the back buffer missed the ones between.
std::atomic<bool> g_raster{true};
std::atomic<uint64_t> g_rasterGeneration{0};
// Ids of presented pictures, shared by every device: an id names one
// picture of one device, so that a window can tell a picture it shows already.
std::atomic<uint64_t> g_pictures{0};

}  // namespace

AdapterInfo HeadlessAdapterInfo(uint32_t desktopWidth, uint32_t desktopHeight) {
    AdapterInfo info;
    info.desktop = {desktopWidth, desktopHeight, 60, D3DFMT_X8R8G8B8};
    std::vector<std::pair<uint32_t, uint32_t>> sizes = {{640, 480}, {800, 600}, {1024, 768}};
    if (std::find(sizes.begin(), sizes.end(), std::make_pair(desktopWidth, desktopHeight)) == sizes.end())
        sizes.emplace_back(desktopWidth, desktopHeight);
    std::sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
        return a.first * uint64_t(a.second) < b.first * uint64_t(b.second) ||
               (a.first * uint64_t(a.second) == b.first * uint64_t(b.second) && a.first < b.first);
    });
    for (auto& s : sizes) {
        info.modes.push_back({s.first, s.second, 60, D3DFMT_X8R8G8B8});
        info.modes.push_back({s.first, s.second, 60, D3DFMT_R5G6B5});
    }
    return info;
}

void SetAdapterInfo(const AdapterInfo& info) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    delete g_adapter;
    g_adapter = new AdapterInfo(info);
}

AdapterInfo GetAdapterInfo() {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_adapter ? *g_adapter : HeadlessAdapterInfo();
}

void SetPresentCallback(PresentCallback callback) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    delete g_present;
    g_present = callback ? new PresentCallback(std::move(callback)) : nullptr;
}

void SetDefaultBandCount(int bands) { g_defaultBands.store(std::clamp(bands, 0, 8)); }

void SetRasterEnabled(bool on) {
    if (on && !g_raster.exchange(true)) g_rasterGeneration.fetch_add(1);
    if (!on) g_raster.store(false);
}

bool IsRasterEnabled() { return g_raster.load(); }

namespace {

PresentCallback CurrentPresentCallback() {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_present ? *g_present : PresentCallback();
}

}  // namespace

Direct3D* Direct3DCreate8(uint32_t /*sdkVersion*/) { return new sw::SwDirect3D; }

namespace sw {

namespace {

constexpr uint32_t kMaxSide = 16384;
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;
constexpr uint32_t kMaxBuffer = 256u << 20;
constexpr int64_t kCoordLimit = int64_t(1) << 28;  // 2^20 pixels in 1/256
constexpr int kBandRows = 32;                       // rows a band replays at a turn

int64_t FloorDiv256(int64_t v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

bool IsColourFormat(Format f) { return FormatBits(f) != 0; }

bool SizeOk(uint32_t w, uint32_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && uint64_t(w) * h <= kMaxPixels;
}

template <class T>
void SafeRelease(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

Matrix IdentityMatrix() {
    Matrix m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

void Mul(const double a[16], const double b[16], double out[16]) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = a[i * 4] * b[j];
            s += a[i * 4 + 1] * b[4 + j];
            s += a[i * 4 + 2] * b[8 + j];
            s += a[i * 4 + 3] * b[12 + j];
            out[i * 4 + j] = s;
        }
    }
}

void ToDouble(const Matrix& m, double out[16]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i * 4 + j] = m.m[i][j];
}

float ReadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool ValidBlend(uint32_t v) { return v >= D3DBLEND_ZERO && v <= D3DBLEND_BOTHINVSRCALPHA; }
bool ValidCmp(uint32_t v) { return v >= D3DCMP_NEVER && v <= D3DCMP_ALWAYS; }
bool ValidOp(uint32_t v) { return v >= D3DTOP_DISABLE && v <= D3DTOP_BLENDFACTORALPHA; }
bool ValidArg(uint32_t v) { return v <= D3DTA_TEMP; }
bool ValidAddress(uint32_t v) { return v >= D3DTADDRESS_WRAP && v <= D3DTADDRESS_CLAMP; }

}  // namespace

// ---- Direct3D ----

Result SwDirect3D::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_Direct3D || iid == IID_Unknown) {
        AddRef();
        *out = static_cast<Direct3D*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

Result SwDirect3D::GetAdapterIdentifier(uint32_t adapter, uint32_t /*flags*/, AdapterIdentifier* id) {
    if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
    *id = AdapterIdentifier{};
    std::strcpy(id->driver, "qh_swdevice");
    std::strcpy(id->description, "Quillhart software device");
    id->driverVersionHigh = (1u << 16) | 0u;
    id->driverVersionLow = (0u << 16) | 1u;
    return S_OK;
}

uint32_t SwDirect3D::GetAdapterModeCount(uint32_t adapter) {
    if (adapter != 0) return 0;
    return static_cast<uint32_t>(GetAdapterInfo().modes.size());
}

Result SwDirect3D::EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode* out) {
    if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
    AdapterInfo info = GetAdapterInfo();
    if (mode >= info.modes.size()) return D3DERR_INVALIDCALL;
    *out = info.modes[mode];
    return S_OK;
}

Result SwDirect3D::GetAdapterDisplayMode(uint32_t adapter, DisplayMode* out) {
    if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
    *out = GetAdapterInfo().desktop;
    return S_OK;
}

Result SwDirect3D::GetDeviceCaps(uint32_t adapter, DevType type, Caps* caps) {
    if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
    *caps = Caps{};
    caps->deviceType = type;
    caps->maxTextureWidth = kMaxSide;
    caps->maxTextureHeight = kMaxSide;
    caps->maxTextureBlendStages = kMaxStages;
    caps->maxSimultaneousTextures = kMaxStages;
    caps->maxPrimitiveCount = 0xFFFFF;
    caps->maxVertexIndex = 0xFFFF;
    caps->maxStreams = 1;
    caps->maxStreamStride = 255;
    return S_OK;
}

Result SwDirect3D::CreateDevice(uint32_t adapter, DevType /*type*/, WindowHandle focusWindow, uint32_t /*flags*/,
                                PresentParams* params, Device** device) {
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0 || !params) return D3DERR_INVALIDCALL;
    auto* d = new SwDevice(this, focusWindow);
    Result r = d->Init(params);
    if (Failed(r)) {
        d->Release();
        return r;
    }
    *device = d;
    return S_OK;
}

// ---- device: creation and teardown ----

struct SwDevice::XVertex {
    bool ok;
    int64_t X, Y;  // 1/256 pixel
    double attr[kMaxAttrs];
};

SwDevice::SwDevice(SwDirect3D* d3d, WindowHandle focus) : d3d_(d3d), focus_(focus) {
    d3d_->AddRef();
    registry_ = std::make_shared<Registry>();
    registry_->device = this;
    registry_->deviceThread = std::this_thread::get_id();
    for (Matrix& m : transforms_) m = IdentityMatrix();
}

SwDevice::~SwDevice() {
    Flush();
    ReleaseBindings();
    SafeRelease(target_);
    SafeRelease(depthTarget_);
    SafeRelease(backBuffer_);
    SafeRelease(autoDepth_);
    {
        std::lock_guard<std::mutex> lock(registry_->mutex);
        registry_->device = nullptr;
    }
    d3d_->Release();
}

Result SwDevice::Init(PresentParams* params) {
    Result r = ValidateParams(params);
    if (Failed(r)) return r;
    params_ = *params;
    r = CreateImplicitSurfaces(params_);
    if (Failed(r)) return r;
    SetDefaultStates();
    return S_OK;
}

Result SwDevice::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_Device || iid == IID_Unknown) {
        AddRef();
        *out = static_cast<Device*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

Result SwDevice::ValidateParams(PresentParams* p) {
    const char* why = nullptr;
    if (p->windowed && p->backBufferFormat == D3DFMT_UNKNOWN) p->backBufferFormat = GetAdapterInfo().desktop.format;
    if (p->backBufferCount == 0) p->backBufferCount = 1;
    if (!SizeOk(p->backBufferWidth, p->backBufferHeight)) {
        why = "back buffer size";
    } else if (!IsColourFormat(p->backBufferFormat)) {
        why = "back buffer format";
    } else if (p->multiSampleType != D3DMULTISAMPLE_NONE) {
        why = "multisampling";
    } else if (p->enableAutoDepthStencil && p->autoDepthStencilFormat != D3DFMT_D16) {
        why = "depth format";
    } else if (!p->windowed) {
        AdapterInfo info = GetAdapterInfo();
        bool listed = false;
        for (const DisplayMode& m : info.modes)
            listed |=
                m.width == p->backBufferWidth && m.height == p->backBufferHeight && m.format == p->backBufferFormat;
        if (!listed) why = "full-screen mode (not in the adapter's list)";
    }
    if (!why) return S_OK;
    char text[200];
    ::platform::Format(text, sizeof text, "d3d: presentation parameters refused: %s (%ux%u, format %u)\n", why,
                       p->backBufferWidth, p->backBufferHeight, static_cast<unsigned>(p->backBufferFormat));
    DebugOutput(text);
    return D3DERR_INVALIDCALL;
}

Result SwDevice::CreateImplicitSurfaces(const PresentParams& p) {
    int w = static_cast<int>(p.backBufferWidth), h = static_cast<int>(p.backBufferHeight);
    backBuffer_ = new SwSurface(SwSurface::Role::BackBuffer, MakeColourStore(w, h, p.backBufferFormat),
                                D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, registry_);
    Bind(target_, backBuffer_);
    if (p.enableAutoDepthStencil) {
        autoDepth_ = new SwSurface(SwSurface::Role::AutoDepth, MakeDepthStore(w, h), D3DUSAGE_DEPTHSTENCIL,
                                   D3DPOOL_DEFAULT, registry_);
        Bind(depthTarget_, autoDepth_);
    } else {
        Bind(depthTarget_, nullptr);
    }
    viewport_ = Viewport{0, 0, p.backBufferWidth, p.backBufferHeight, 0.0f, 1.0f};
    return S_OK;
}

void SwDevice::Bind(SwSurface*& slot, SwSurface* surface) {
    if (surface) surface->AddRef();
    SafeRelease(slot);
    slot = surface;
}

void SwDevice::SetDefaultStates() {
    std::fill(std::begin(rs_), std::end(rs_), 0u);
    rs_[D3DRS_ZENABLE] = autoDepth_ ? D3DZB_TRUE : D3DZB_FALSE;
    rs_[D3DRS_ZWRITEENABLE] = 1;
    rs_[D3DRS_ALPHATESTENABLE] = 0;
    rs_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs_[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs_[D3DRS_ALPHAREF] = 0;
    rs_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs_[D3DRS_ALPHABLENDENABLE] = 0;
    rs_[D3DRS_LIGHTING] = 1;
    rs_[D3DRS_COLORVERTEX] = 1;
    rs_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs_[D3DRS_SHADEMODE] = 2;  // Gouraud
    rs_[D3DRS_FILLMODE] = 3;   // solid
    for (uint32_t s = 0; s < kMaxStages; ++s) {
        uint32_t* t = tss_[s];
        t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = s;
        t[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    }
    for (Matrix& m : transforms_) m = IdentityMatrix();
    fvf_ = 0;
}

void SwDevice::ReleaseBindings() {
    for (SwTexture*& t : textures_) SafeRelease(t);
    SafeRelease(stream_);
    stride_ = 0;
    SafeRelease(indices_);
    baseVertex_ = 0;
}

// ---- logging ----

void SwDevice::Log(Call call, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, const void* object) {
    if (!log_) return;
    CallEntry entry;
    entry.call = call;
    entry.a = a;
    entry.b = b;
    entry.c = c;
    entry.d = d;
    entry.e = e;
    entry.object = object;
    log_->entries.push_back(entry);
}

void SwDevice::LogInvalidOnce(uint32_t kind, uint32_t value, const char* what, const char* actsAs) {
    uint64_t key = (uint64_t(kind) << 32) | value;
    if (!loggedInvalid_.insert(key).second) return;
    char text[200];
    ::platform::Format(text, sizeof text, "d3d: %s value %u is not valid; it acts as %s\n", what, value, actsAs);
    DebugOutput(text);
}

// ---- cooperative level, reset, present ----

Result SwDevice::TestCooperativeLevel() {
    switch (coop_) {
        case Coop::Ok: return S_OK;
        case Coop::Lost: return D3DERR_DEVICELOST;
        case Coop::NotReset: return D3DERR_DEVICENOTRESET;
    }
    return S_OK;
}

void SwDevice::SimulateLoss() { coop_ = Coop::Lost; }

void SwDevice::SimulateRestorable() { coop_ = Coop::NotReset; }

uint32_t SwDevice::InternalRefs(const Tracked* t) const {
    uint32_t n = 0;
    for (SwTexture* tex : textures_) n += tex && static_cast<const Tracked*>(tex) == t;
    n += stream_ && static_cast<const Tracked*>(stream_) == t;
    n += indices_ && static_cast<const Tracked*>(indices_) == t;
    for (SwSurface* s : {target_, depthTarget_}) {
        if (!s) continue;
        if (s->Owner() ? static_cast<const Tracked*>(s->Owner()) == t : static_cast<const Tracked*>(s) == t) ++n;
    }
    return n;
}

Result SwDevice::Reset(PresentParams* params) {
    Log(Call::Reset);
    Flush();
    if (!params) return D3DERR_INVALIDCALL;
    if (coop_ == Coop::Lost) return D3DERR_DEVICELOST;

    // Everything the application still holds in the DEFAULT pool blocks the reset.
    std::vector<std::string> culprits;
    {
        std::lock_guard<std::mutex> lock(registry_->mutex);
        for (const Tracked* t : registry_->resources) {
            if (t->TrackedPool() == D3DPOOL_DEFAULT && t->TrackedRefs() > InternalRefs(t))
                culprits.push_back(t->Describe());
        }
    }
    for (SwSurface* implicit : {backBuffer_, autoDepth_}) {
        if (!implicit) continue;
        uint32_t own = 1 + (implicit == target_) + (implicit == depthTarget_);
        if (implicit->Refs() > own) {
            char text[200];
            ::platform::Format(text, sizeof text, "%s, %u extra references", implicit->Describe().c_str(),
                               implicit->Refs() - own);
            culprits.push_back(text);
        }
    }
    if (!culprits.empty()) {
        for (const std::string& c : culprits) {
            std::string line = "d3d: Reset refused: still alive: " + c + "\n";
            DebugOutput(line.c_str());
        }
        return D3DERR_INVALIDCALL;
    }

    PresentParams p = *params;
    Result r = ValidateParams(&p);
    if (Failed(r)) return r;
    *params = p;

    KeepPresentedFrame();
    picture_ = 0;       // a new back buffer: its first present is a new picture
    replayed_.clear();  // their stores go, or are the application's to change
    ReleaseBindings();
    SafeRelease(target_);
    SafeRelease(depthTarget_);
    SafeRelease(backBuffer_);
    SafeRelease(autoDepth_);
    params_ = p;
    CreateImplicitSurfaces(params_);
    SetDefaultStates();
    inScene_ = false;
    coop_ = Coop::Ok;
    return S_OK;
}

Result SwDevice::Present(const Rect*, const Rect*, WindowHandle destWindowOverride, const void*) {
    Log(Call::Present);
    Flush();
    if (coop_ != Coop::Ok) return D3DERR_DEVICELOST;
    PixelStore& bb = *backBuffer_->Store();
    // The frame moves to bb.presented by a swap; with nothing drawn since the
    // last present it is there already, and keeps its id: no replay wrote the
    // back buffer (a repeat is not replayed) and no lock handed it out.
    win::Picture picture;
    if (!bb.colourStale) {
        // One change since the last present, made over it: the two frames
        // differ only in the rows it touched.
        const uint64_t version = bb.version.load(std::memory_order_acquire);
        const bool oneChange = bb.presented.size() == bb.colour.size() && version == bb.presentedVersion + 1 &&
                               bb.changedFrom.load(std::memory_order_acquire) == bb.presentedVersion;
        std::swap(bb.colour, bb.presented);
        bb.colourStale = true;
        bb.staleY0 = oneChange ? bb.changedY0 : 0;
        bb.staleY1 = oneChange ? bb.changedY1 : bb.height;
        bb.presentedVersion = version;
        if (oneChange) picture.since = picture_;
        picture.changedY0 = bb.staleY0;
        picture.changedY1 = bb.staleY1;
        picture_ = g_pictures.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    picture.id = picture_;
    backBufferPresented_ = true;
    lastStats_ = stats_;
    stats_ = FrameStats{};
    if (PresentCallback cb = CurrentPresentCallback()) {
        WindowHandle window = destWindowOverride     ? destWindowOverride
                              : params_.deviceWindow ? params_.deviceWindow
                                                     : focus_;
        // A window's presents are paced like the display's (a compositing desktop
        // does that too); full screen waits unless the interval is IMMEDIATE.
        uint32_t interval = params_.fullScreenPresentationInterval;
        bool vsync =
            params_.windowed || interval == D3DPRESENT_INTERVAL_ONE || interval == D3DPRESENT_INTERVAL_DEFAULT;
        cb(window, bb.presented.data(), bb.width, bb.height, bb.width * 4, vsync, picture);
    }
    return S_OK;
}

Result SwDevice::BeginScene() {
    Log(Call::BeginScene);
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return S_OK;
}

Result SwDevice::EndScene() {
    Log(Call::EndScene);
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    Flush();
    return S_OK;
}

Result SwDevice::Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float z, uint32_t) {
    Log(Call::Clear, flags, colour);
    if (count > 0 && !rects) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_ZBUFFER) && !depthTarget_) return D3DERR_INVALIDCALL;
    if (flags & D3DCLEAR_STENCIL) return D3DERR_INVALIDCALL;  // D16 has no stencil
    if (coop_ != Coop::Ok) return S_OK;
    Command cmd;
    cmd.kind = Command::Kind::Clear;
    if (flags & D3DCLEAR_TARGET) cmd.clearColour = target_->Store();
    if (flags & D3DCLEAR_ZBUFFER) cmd.clearDepth = depthTarget_->Store();
    if (!cmd.clearColour && !cmd.clearDepth) return S_OK;
    cmd.colour = colour;
    float zc = std::isnan(z) ? 1.0f : std::clamp(z, 0.0f, 1.0f);
    cmd.depthValue = static_cast<uint16_t>(std::floor(double(zc) * 65535.0 + 0.5));
    int vx0 = static_cast<int>(viewport_.x), vy0 = static_cast<int>(viewport_.y);
    int vx1 = vx0 + static_cast<int>(viewport_.width), vy1 = vy0 + static_cast<int>(viewport_.height);
    auto add = [&](int x0, int y0, int x1, int y1) {
        x0 = std::max(x0, vx0);
        y0 = std::max(y0, vy0);
        x1 = std::min(x1, vx1);
        y1 = std::min(y1, vy1);
        if (x0 < x1 && y0 < y1) cmd.rects.push_back({x0, y0, x1, y1});
    };
    if (count == 0) {
        add(vx0, vy0, vx1, vy1);
    } else {
        for (uint32_t i = 0; i < count; ++i) add(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    }
    if (cmd.rects.empty()) return S_OK;
    if (cmd.clearDepth) {
        // Track whether the depth store holds one value everywhere (see DrawState::depthUniform).
        PixelStore& d = *cmd.clearDepth;
        const ClearRect& r = cmd.rects.front();
        bool whole = cmd.rects.size() == 1 && r.x0 == 0 && r.y0 == 0 && r.x1 >= d.width && r.y1 >= d.height;
        if (whole) {
            d.depthUniform = true;
            d.uniformDepth = cmd.depthValue;
        } else if (d.uniformDepth != cmd.depthValue) {
            d.depthUniform = false;
        }
    }
    Enqueue(std::move(cmd));
    return S_OK;
}

// ---- states ----

Result SwDevice::SetRenderState(RenderState state, uint32_t value) {
    Log(Call::SetRenderState, state, value);
    ++stats_.stateChanges;
    if (state >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
    switch (state) {
        case D3DRS_SRCBLEND:
            if (!ValidBlend(value)) LogInvalidOnce(state, value, "SRCBLEND", "ONE");
            break;
        case D3DRS_DESTBLEND:
            if (!ValidBlend(value)) LogInvalidOnce(state, value, "DESTBLEND", "ZERO");
            break;
        case D3DRS_ZFUNC:
        case D3DRS_ALPHAFUNC:
            if (!ValidCmp(value)) LogInvalidOnce(state, value, state == D3DRS_ZFUNC ? "ZFUNC" : "ALPHAFUNC", "ALWAYS");
            break;
        case D3DRS_CULLMODE:
            if (value < D3DCULL_NONE || value > D3DCULL_CCW) LogInvalidOnce(state, value, "CULLMODE", "NONE");
            break;
        default: break;
    }
    rs_[state] = value;
    return S_OK;
}

Result SwDevice::GetRenderState(RenderState state, uint32_t* value) {
    if (state >= D3DRS_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = rs_[state];
    return S_OK;
}

Result SwDevice::SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) {
    Log(Call::SetTextureStageState, stage, type, value);
    ++stats_.stateChanges;
    if (stage >= kMaxStages || type >= D3DTSS_COUNT) return D3DERR_INVALIDCALL;
    uint32_t kind = 0x100 + type;
    switch (type) {
        case D3DTSS_COLOROP:
        case D3DTSS_ALPHAOP:
            if (!ValidOp(value)) LogInvalidOnce(kind, value, type == D3DTSS_COLOROP ? "COLOROP" : "ALPHAOP", "DISABLE");
            break;
        case D3DTSS_COLORARG1:
        case D3DTSS_COLORARG2:
        case D3DTSS_ALPHAARG1:
        case D3DTSS_ALPHAARG2:
            if (!ValidArg(value)) LogInvalidOnce(kind, value, "texture argument", "CURRENT");
            break;
        case D3DTSS_ADDRESSU:
        case D3DTSS_ADDRESSV:
            if (!ValidAddress(value)) LogInvalidOnce(kind, value, "texture address mode", "WRAP");
            break;
        case D3DTSS_MAGFILTER:
        case D3DTSS_MINFILTER:
        case D3DTSS_MIPFILTER:
            if (value > D3DTEXF_LINEAR) LogInvalidOnce(kind, value, "texture filter", "LINEAR");
            break;
        case D3DTSS_TEXCOORDINDEX:
            if (value >= kMaxStages) LogInvalidOnce(kind, value, "TEXCOORDINDEX", "0");
            break;
        default: break;
    }
    tss_[stage][type] = value;
    return S_OK;
}

Result SwDevice::GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) {
    if (stage >= kMaxStages || type >= D3DTSS_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = tss_[stage][type];
    return S_OK;
}

Result SwDevice::SetTexture(uint32_t stage, Texture* texture) {
    Log(Call::SetTexture, stage, 0, 0, 0, 0, texture);
    ++stats_.stateChanges;
    if (stage >= kMaxStages) return D3DERR_INVALIDCALL;
    SwTexture* t = nullptr;
    if (texture) {
        t = dynamic_cast<SwTexture*>(texture);
        if (!t) return D3DERR_INVALIDCALL;
        t->AddRef();
    }
    SafeRelease(textures_[stage]);
    textures_[stage] = t;
    return S_OK;
}

Result SwDevice::GetTexture(uint32_t stage, Texture** texture) {
    if (stage >= kMaxStages || !texture) return D3DERR_INVALIDCALL;
    *texture = textures_[stage];
    if (*texture) (*texture)->AddRef();
    return S_OK;
}

Result SwDevice::SetTransform(TransformState state, const Matrix* matrix) {
    Log(Call::SetTransform, state);
    if (state > D3DTS_PROJECTION || !matrix) return D3DERR_INVALIDCALL;
    transforms_[state] = *matrix;
    return S_OK;
}

Result SwDevice::GetTransform(TransformState state, Matrix* matrix) {
    if (state > D3DTS_PROJECTION || !matrix) return D3DERR_INVALIDCALL;
    *matrix = transforms_[state];
    return S_OK;
}

Result SwDevice::SetViewport(const Viewport* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    Log(Call::SetViewport, vp->x, vp->y, vp->width, vp->height);
    const PixelStore& t = *target_->Store();
    if (uint64_t(vp->x) + vp->width > uint64_t(t.width) || uint64_t(vp->y) + vp->height > uint64_t(t.height) ||
        vp->width == 0 || vp->height == 0)
        return D3DERR_INVALIDCALL;
    viewport_ = *vp;
    return S_OK;
}

Result SwDevice::GetViewport(Viewport* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    *vp = viewport_;
    return S_OK;
}

Result SwDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) {
    Log(Call::SetStreamSource, stream, stride, 0, 0, 0, buffer);
    if (stream != 0) return D3DERR_INVALIDCALL;
    SwVertexBuffer* b = nullptr;
    if (buffer) {
        b = dynamic_cast<SwVertexBuffer*>(buffer);
        if (!b) return D3DERR_INVALIDCALL;
        b->AddRef();
    }
    SafeRelease(stream_);
    stream_ = b;
    stride_ = stride;
    return S_OK;
}

Result SwDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) {
    Log(Call::SetIndices, baseVertexIndex, 0, 0, 0, 0, buffer);
    SwIndexBuffer* b = nullptr;
    if (buffer) {
        b = dynamic_cast<SwIndexBuffer*>(buffer);
        if (!b) return D3DERR_INVALIDCALL;
        b->AddRef();
    }
    SafeRelease(indices_);
    indices_ = b;
    baseVertex_ = baseVertexIndex;
    return S_OK;
}

Result SwDevice::SetVertexShader(uint32_t fvf) {
    Log(Call::SetVertexShader, fvf);
    fvf_ = fvf;
    return S_OK;
}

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
    // Draws recorded so far belong to the old target; a later draw may sample it.
    Flush();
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

Result SwDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t /*levels*/, uint32_t usage, Format format,
                               Pool pool, Texture** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!SizeOk(width, height) || !IsColourFormat(format) || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
    *texture = new SwTexture(MakeColourStore(static_cast<int>(width), static_cast<int>(height), format), usage, pool,
                             registry_);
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

// ---- drawing ----

bool SwDevice::BuildDrawState(DrawState* st) {
    const PixelStore& target = *target_->Store();
    st->target = target_->Store();
    bool z = rs_[D3DRS_ZENABLE] != D3DZB_FALSE && depthTarget_;
    st->zTest = z;
    st->zWrite = z && rs_[D3DRS_ZWRITEENABLE] != 0;
    st->zFunc = static_cast<uint8_t>(ValidCmp(rs_[D3DRS_ZFUNC]) ? rs_[D3DRS_ZFUNC] : D3DCMP_ALWAYS);
    st->depth = z ? depthTarget_->Store() : nullptr;
    if (st->depth) {
        st->depthUniform = st->depth->depthUniform && !st->zWrite;
        st->uniformDepth = st->depth->uniformDepth;
    }
    st->clipX0 = static_cast<int>(viewport_.x);
    st->clipY0 = static_cast<int>(viewport_.y);
    st->clipX1 = std::min<int>(st->clipX0 + static_cast<int>(viewport_.width), target.width);
    st->clipY1 = std::min<int>(st->clipY0 + static_cast<int>(viewport_.height), target.height);
    if (st->depth) {
        st->clipX1 = std::min(st->clipX1, st->depth->width);
        st->clipY1 = std::min(st->clipY1, st->depth->height);
    }
    if (st->clipX0 >= st->clipX1 || st->clipY0 >= st->clipY1) return false;

    st->alphaTest = rs_[D3DRS_ALPHATESTENABLE] != 0;
    st->alphaFunc = static_cast<uint8_t>(ValidCmp(rs_[D3DRS_ALPHAFUNC]) ? rs_[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS);
    st->alphaRef = static_cast<uint8_t>(rs_[D3DRS_ALPHAREF] & 0xFF);
    st->tfactor = rs_[D3DRS_TEXTUREFACTOR];

    st->blendEnable = rs_[D3DRS_ALPHABLENDENABLE] != 0;
    uint32_t src = ValidBlend(rs_[D3DRS_SRCBLEND]) ? rs_[D3DRS_SRCBLEND] : D3DBLEND_ONE;
    uint32_t dst = ValidBlend(rs_[D3DRS_DESTBLEND]) ? rs_[D3DRS_DESTBLEND] : D3DBLEND_ZERO;
    // BOTH* set both factors; as a destination factor they stand for their destination half.
    if (src == D3DBLEND_BOTHSRCALPHA) {
        src = D3DBLEND_SRCALPHA;
        dst = D3DBLEND_INVSRCALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
        src = D3DBLEND_INVSRCALPHA;
        dst = D3DBLEND_SRCALPHA;
    } else if (dst == D3DBLEND_BOTHSRCALPHA) {
        dst = D3DBLEND_INVSRCALPHA;
    } else if (dst == D3DBLEND_BOTHINVSRCALPHA) {
        dst = D3DBLEND_SRCALPHA;
    }
    st->srcBlend = static_cast<uint8_t>(src);
    st->dstBlend = static_cast<uint8_t>(dst);
    if (!st->blendEnable || (src == D3DBLEND_ONE && dst == D3DBLEND_ZERO))
        st->blendKind = BlendKind::Copy;
    else if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA)
        st->blendKind = BlendKind::Normal;
    else if (src == D3DBLEND_ONE && dst == D3DBLEND_ONE)
        st->blendKind = BlendKind::Add;
    else
        st->blendKind = BlendKind::General;

    st->numStages = 0;
    st->numAttrs = kAttrFirstCoord;
    for (int s = 0; s < kMaxStages; ++s) {
        const uint32_t* t = tss_[s];
        if (!ValidOp(t[D3DTSS_COLOROP]) || t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        StageSetup& g = st->stages[s];
        g = StageSetup{};
        auto arg = [](uint32_t v) { return static_cast<uint8_t>(ValidArg(v) ? v : D3DTA_CURRENT); };
        g.colorOp = static_cast<uint8_t>(t[D3DTSS_COLOROP]);
        g.colorArg1 = arg(t[D3DTSS_COLORARG1]);
        g.colorArg2 = arg(t[D3DTSS_COLORARG2]);
        g.alphaOp = static_cast<uint8_t>(ValidOp(t[D3DTSS_ALPHAOP]) ? t[D3DTSS_ALPHAOP] : D3DTOP_DISABLE);
        g.alphaArg1 = arg(t[D3DTSS_ALPHAARG1]);
        g.alphaArg2 = arg(t[D3DTSS_ALPHAARG2]);
        auto readsTexture = [](uint32_t op, uint32_t a1, uint32_t a2) {
            if (op == D3DTOP_DISABLE) return false;
            if (op == D3DTOP_BLENDTEXTUREALPHA) return true;
            return (op != D3DTOP_SELECTARG2 && a1 == D3DTA_TEXTURE) || (op != D3DTOP_SELECTARG1 && a2 == D3DTA_TEXTURE);
        };
        g.usesTexture =
            readsTexture(g.colorOp, g.colorArg1, g.colorArg2) || readsTexture(g.alphaOp, g.alphaArg1, g.alphaArg2);
        g.addressU = static_cast<uint8_t>(ValidAddress(t[D3DTSS_ADDRESSU]) ? t[D3DTSS_ADDRESSU] : D3DTADDRESS_WRAP);
        g.addressV = static_cast<uint8_t>(ValidAddress(t[D3DTSS_ADDRESSV]) ? t[D3DTSS_ADDRESSV] : D3DTADDRESS_WRAP);
        g.magLinear = t[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR;
        g.minLinear = t[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
        g.coordIndex = static_cast<uint8_t>(t[D3DTSS_TEXCOORDINDEX] < kMaxStages ? t[D3DTSS_TEXCOORDINDEX] : 0);
        if (g.usesTexture && textures_[s]) {
            g.texture = textures_[s]->Store();
            g.attr = st->numAttrs;
            st->numAttrs += 2;
        }
        st->numStages = s + 1;
    }

    st->program = Program::General;
    if (st->numStages == 1) {
        const StageSetup& g = st->stages[0];
        auto isDiffuse = [](uint32_t a) { return a == D3DTA_DIFFUSE || a == D3DTA_CURRENT; };
        auto texTimesDiffuse = [&](uint32_t op, uint32_t a1, uint32_t a2) {
            return op == D3DTOP_MODULATE &&
                   ((a1 == D3DTA_TEXTURE && isDiffuse(a2)) || (a2 == D3DTA_TEXTURE && isDiffuse(a1)));
        };
        auto texOnly = [](uint32_t op, uint32_t a1, uint32_t a2) {
            return (op == D3DTOP_SELECTARG1 && a1 == D3DTA_TEXTURE) || (op == D3DTOP_SELECTARG2 && a2 == D3DTA_TEXTURE);
        };
        bool colourMod = texTimesDiffuse(g.colorOp, g.colorArg1, g.colorArg2);
        bool alphaMod = texTimesDiffuse(g.alphaOp, g.alphaArg1, g.alphaArg2);
        bool colourTex = texOnly(g.colorOp, g.colorArg1, g.colorArg2);
        bool alphaTex = texOnly(g.alphaOp, g.alphaArg1, g.alphaArg2);
        if (colourMod && alphaMod)
            st->program = Program::Modulate;
        else if (colourMod && alphaTex)
            st->program = Program::ModulateRgb;
        else if (colourTex && alphaTex)
            st->program = Program::SelectTexture;
    }
    return true;
}

bool SwDevice::FetchVertex(const DrawState& st, const uint8_t* data, size_t size, uint32_t index, const double* mvp,
                           XVertex* out) {
    uint32_t vsize = FvfSize(fvf_);
    size_t offset = size_t(index) * stride_;
    if (offset + vsize > size) return false;
    const uint8_t* p = data + offset;
    bool rhw = (fvf_ & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    double x = ReadFloat(p), y = ReadFloat(p + 4), z = ReadFloat(p + 8);
    size_t at = rhw ? 16 : 12;
    if (fvf_ & D3DFVF_NORMAL) at += 12;
    if (fvf_ & D3DFVF_PSIZE) at += 4;
    uint32_t colour = 0xFFFFFFFFu;
    if (fvf_ & D3DFVF_DIFFUSE) {
        colour = ReadU32(p + at);
        at += 4;
    }
    if (fvf_ & D3DFVF_SPECULAR) at += 4;
    uint32_t sets = (fvf_ & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;

    double sx, sy, sz;
    if (rhw) {
        sx = x;
        sy = y;
        sz = z;
    } else {
        // Orthographic projections only: w is not divided.
        double cx = x * mvp[0] + y * mvp[4] + z * mvp[8] + mvp[12];
        double cy = x * mvp[1] + y * mvp[5] + z * mvp[9] + mvp[13];
        double cz = x * mvp[2] + y * mvp[6] + z * mvp[10] + mvp[14];
        sx = viewport_.x + (cx + 1.0) * (viewport_.width * 0.5);
        sy = viewport_.y + (1.0 - cy) * (viewport_.height * 0.5);
        sz = viewport_.minZ + cz * (double(viewport_.maxZ) - viewport_.minZ);
    }
    out->ok = std::isfinite(sx) && std::isfinite(sy) && std::isfinite(sz);
    if (!out->ok) return true;
    // Snap to 1/256 pixel.
    double lim = static_cast<double>(kCoordLimit);
    out->X = static_cast<int64_t>(std::floor(std::clamp(sx * 256.0, -lim, lim) + 0.5));
    out->Y = static_cast<int64_t>(std::floor(std::clamp(sy * 256.0, -lim, lim) + 0.5));
    out->attr[kAttrA] = A(colour);
    out->attr[kAttrR] = R(colour);
    out->attr[kAttrG] = G(colour);
    out->attr[kAttrB] = B(colour);
    out->attr[kAttrZ] = std::clamp(sz, -1e6, 1e6) * 65535.0;
    for (int s = 0; s < st.numStages; ++s) {
        const StageSetup& g = st.stages[s];
        if (g.attr < 0) continue;
        double u = 0.0, v = 0.0;
        if (g.coordIndex < sets) {
            u = ReadFloat(p + at + 8 * g.coordIndex);
            v = ReadFloat(p + at + 8 * g.coordIndex + 4);
        }
        out->attr[g.attr] = u * g.texture->width - 0.5;
        out->attr[g.attr + 1] = v * g.texture->height - 0.5;
    }
    return true;
}

Result SwDevice::Record(PrimitiveType type, uint32_t primitiveCount, const uint16_t* indices, uint32_t firstVertex,
                        uint32_t minIndex, uint32_t numVertices) {
    Command cmd;
    cmd.kind = type == D3DPT_TRIANGLELIST ? Command::Kind::Triangles : Command::Kind::Lines;
    if (!BuildDrawState(&cmd.state)) return S_OK;
    const DrawState& st = cmd.state;
    int na = st.numAttrs;

    double mvp[16];
    {
        double w[16], v[16], p[16], wv[16];
        ToDouble(transforms_[D3DTS_WORLD], w);
        ToDouble(transforms_[D3DTS_VIEW], v);
        ToDouble(transforms_[D3DTS_PROJECTION], p);
        Mul(w, v, wv);
        Mul(wv, p, mvp);
    }
    const std::vector<uint8_t>& vb = stream_->Data();
    // Indexed draws share vertices: each one in [minIndex, minIndex + numVertices) is transformed once.
    std::vector<XVertex> cache;
    std::vector<uint8_t> cached;
    if (indices && numVertices > 0 && numVertices <= 65536) {
        cache.resize(numVertices);
        cached.assign(numVertices, 0);
    }
    auto fetch = [&](uint32_t k, XVertex* out) -> bool {
        uint32_t index = indices ? baseVertex_ + indices[k] : firstVertex + k;
        if (indices && !cache.empty() && index >= baseVertex_ + minIndex &&
            index - baseVertex_ - minIndex < numVertices) {
            uint32_t slot = index - baseVertex_ - minIndex;
            if (!cached[slot]) {
                if (!FetchVertex(st, vb.data(), vb.size(), index, mvp, &cache[slot])) return false;
                cached[slot] = 1;
            }
            *out = cache[slot];
            return true;
        }
        return FetchVertex(st, vb.data(), vb.size(), index, mvp, out);
    };

    uint32_t cull = rs_[D3DRS_CULLMODE];
    auto stageLinear = [&](int s, double texelsPerPixel2) {
        const StageSetup& g = st.stages[s];
        return texelsPerPixel2 > 1.0 ? g.minLinear : g.magLinear;
    };
    auto depthOutside = [](const XVertex& v) { return !(v.attr[kAttrZ] >= 0.0 && v.attr[kAttrZ] <= 65535.0); };

    if (type == D3DPT_TRIANGLELIST) {
        cmd.tris.reserve(primitiveCount);
        cmd.attrs.reserve(size_t(primitiveCount) * 3 * na);
        XVertex v[3];
        for (uint32_t i = 0; i < primitiveCount; ++i) {
            for (int k = 0; k < 3; ++k)
                if (!fetch(3 * i + k, &v[k])) return D3DERR_INVALIDCALL;
            if (!v[0].ok || !v[1].ok || !v[2].ok) continue;
            int64_t area = (v[1].X - v[0].X) * (v[2].Y - v[0].Y) - (v[2].X - v[0].X) * (v[1].Y - v[0].Y);
            if (area == 0) continue;
            // Positive area: clockwise on screen (y down).
            if (cull == D3DCULL_CCW && area < 0) continue;
            if (cull == D3DCULL_CW && area > 0) continue;
            if (area < 0) {
                std::swap(v[1], v[2]);
                area = -area;
            }
            TriSetup t;
            int64_t minY = v[0].Y, maxY = v[0].Y;
            for (int k = 0; k < 3; ++k) {
                t.X[k] = v[k].X;
                t.Y[k] = v[k].Y;
                minY = std::min(minY, v[k].Y);
                maxY = std::max(maxY, v[k].Y);
                const XVertex& a = v[k];
                const XVertex& b = v[(k + 1) % 3];
                int64_t dx = b.X - a.X, dy = b.Y - a.Y;
                t.topLeft[k] = dy < 0 || (dy == 0 && dx > 0);
            }
            // Rows whose centres can be inside.
            t.rowMin = static_cast<int32_t>(-FloorDiv256(-minY));
            t.rowMax = static_cast<int32_t>(FloorDiv256(maxY));
            t.ox = v[0].X / 256.0;
            t.oy = v[0].Y / 256.0;
            double x1 = (v[1].X - v[0].X) / 256.0, y1 = (v[1].Y - v[0].Y) / 256.0;
            double x2 = (v[2].X - v[0].X) / 256.0, y2 = (v[2].Y - v[0].Y) / 256.0;
            double a2 = static_cast<double>(area) / 65536.0;
            t.attrBase = static_cast<uint32_t>(cmd.attrs.size());
            for (int k = 0; k < na; ++k) {
                double a0 = v[0].attr[k];
                double d1 = v[1].attr[k] - a0, d2 = v[2].attr[k] - a0;
                cmd.attrs.push_back(a0);
                cmd.attrs.push_back((d1 * y2 - d2 * y1) / a2);
                cmd.attrs.push_back((d2 * x1 - d1 * x2) / a2);
            }
            const double* plane = cmd.attrs.data() + t.attrBase;
            t.flatColour = true;
            for (int k = kAttrA; k <= kAttrB; ++k)
                t.flatColour &= v[0].attr[k] == v[1].attr[k] && v[0].attr[k] == v[2].attr[k];
            t.needZ = st.zTest || depthOutside(v[0]) || depthOutside(v[1]) || depthOutside(v[2]);
            t.linearMask = 0;
            for (int s = 0; s < st.numStages; ++s) {
                int a = st.stages[s].attr;
                if (a < 0) continue;
                double ux = plane[3 * a + 1], uy = plane[3 * a + 2];
                double vx = plane[3 * (a + 1) + 1], vy = plane[3 * (a + 1) + 2];
                double rho = std::max(ux * ux + vx * vx, uy * uy + vy * vy);
                if (stageLinear(s, rho)) t.linearMask |= static_cast<uint8_t>(1u << s);
            }
            cmd.tris.push_back(t);
        }
        if (cmd.tris.empty()) return S_OK;
        stats_.primitives += cmd.tris.size();
    } else {
        cmd.lines.reserve(primitiveCount);
        XVertex v[2];
        for (uint32_t i = 0; i < primitiveCount; ++i) {
            for (int k = 0; k < 2; ++k)
                if (!fetch(2 * i + k, &v[k])) return D3DERR_INVALIDCALL;
            if (!v[0].ok || !v[1].ok) continue;
            LineSetup l;
            l.X0 = v[0].X;
            l.Y0 = v[0].Y;
            l.X1 = v[1].X;
            l.Y1 = v[1].Y;
            l.attrBase = static_cast<uint32_t>(cmd.attrs.size());
            for (int k = 0; k < na; ++k) {
                cmd.attrs.push_back(v[0].attr[k]);
                cmd.attrs.push_back(v[1].attr[k]);
            }
            l.needZ = st.zTest || depthOutside(v[0]) || depthOutside(v[1]);
            double len = std::max(std::abs(double(l.X1 - l.X0)), std::abs(double(l.Y1 - l.Y0))) / 256.0;
            l.linearMask = 0;
            for (int s = 0; s < st.numStages; ++s) {
                int a = st.stages[s].attr;
                if (a < 0 || len <= 0.0) continue;
                double du = (v[1].attr[a] - v[0].attr[a]) / len, dv = (v[1].attr[a + 1] - v[0].attr[a + 1]) / len;
                if (stageLinear(s, du * du + dv * dv)) l.linearMask |= static_cast<uint8_t>(1u << s);
            }
            cmd.lines.push_back(l);
        }
        if (cmd.lines.empty()) return S_OK;
        stats_.primitives += cmd.lines.size();
    }
    if (cmd.state.zWrite) cmd.state.depth->depthUniform = false;
    Enqueue(std::move(cmd));
    return S_OK;
}

void SwDevice::Enqueue(Command&& cmd) {
    auto use = [](const StorePtr& s) {
        if (s) s->pendingUses.fetch_add(1, std::memory_order_acq_rel);
    };
    use(cmd.clearColour);
    use(cmd.clearDepth);
    use(cmd.state.target);
    use(cmd.state.depth);
    for (int s = 0; s < cmd.state.numStages; ++s) use(cmd.state.stages[s].texture);
    pending_.push_back(std::move(cmd));
}

Result SwDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    Log(Call::DrawPrimitive, type, startVertex, primitiveCount);
    ++stats_.drawCalls;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_LINELIST) return D3DERR_INVALIDCALL;
    if (!stream_ || FvfSize(fvf_) == 0 || stride_ < FvfSize(fvf_)) return D3DERR_INVALIDCALL;
    if (coop_ != Coop::Ok || primitiveCount == 0) return S_OK;
    uint32_t per = type == D3DPT_TRIANGLELIST ? 3 : 2;
    if (uint64_t(startVertex) + uint64_t(primitiveCount) * per > stream_->Data().size() / stride_)
        return D3DERR_INVALIDCALL;
    return Record(type, primitiveCount, nullptr, startVertex, 0, 0);
}

Result SwDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                      uint32_t primitiveCount) {
    Log(Call::DrawIndexedPrimitive, type, minIndex, numVertices, startIndex, primitiveCount);
    ++stats_.drawCalls;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_LINELIST) return D3DERR_INVALIDCALL;
    if (!stream_ || !indices_ || FvfSize(fvf_) == 0 || stride_ < FvfSize(fvf_)) return D3DERR_INVALIDCALL;
    if (coop_ != Coop::Ok || primitiveCount == 0) return S_OK;
    uint32_t per = type == D3DPT_TRIANGLELIST ? 3 : 2;
    uint64_t count = uint64_t(primitiveCount) * per;
    if (uint64_t(startIndex) + count > indices_->Data().size() / 2) return D3DERR_INVALIDCALL;
    std::vector<uint16_t> idx(count);
    std::memcpy(idx.data(), indices_->Data().data() + size_t(startIndex) * 2, count * 2);
    return Record(type, primitiveCount, idx.data(), 0, minIndex, numVertices);
}

// ---- replay ----

int SwDevice::GetBandCount() {
    if (bandSetting_ > 0) return bandSetting_;
    const int asked = g_defaultBands.load();
    return asked > 0 ? asked : BandPool::DefaultBands();
}

void SwDevice::SetBandCount(int bands) {
    Flush();
    bandSetting_ = std::clamp(bands, 0, 8);
}

void SwDevice::SetFastPaths(bool enabled) {
    Flush();
    fastPaths_ = enabled;
    replayed_.clear();
}

namespace {

// Where a flush uses a store: whether it writes it, and whether its first use
// overwrites all it holds (a whole clear of its colour or depth).
struct StoreUse {
    PixelStore* store;
    bool written, wholeFirst;
};

std::vector<StoreUse> UsesOf(const std::vector<Command>& commands) {
    std::vector<StoreUse> uses;
    auto use = [&uses](const StorePtr& s, bool writes, bool whole) {
        if (!s) return;
        for (StoreUse& u : uses) {
            if (u.store == s.get()) {
                u.written |= writes;
                return;
            }
        }
        uses.push_back({s.get(), writes, whole});
    };
    for (const Command& c : commands) {
        if (c.kind == Command::Kind::Clear) {
            const ClearRect& r = c.rects.front();
            for (const StorePtr* s : {&c.clearColour, &c.clearDepth}) {
                bool whole = *s && c.rects.size() == 1 && r.x0 <= 0 && r.y0 <= 0 && r.x1 >= (*s)->width &&
                             r.y1 >= (*s)->height;
                use(*s, true, whole);
            }
            continue;
        }
        for (int k = 0; k < c.state.numStages; ++k) use(c.state.stages[k].texture, false, false);
        use(c.state.target, true, false);
        // A test against a store of one value reads nothing of it (the value is in the state).
        if (c.state.zWrite || !c.state.depthUniform) use(c.state.depth, c.state.zWrite, false);
    }
    return uses;
}

// The rows of its stores a command may write.
Rows WrittenRows(const Command& c) {
    Rows rows;
    switch (c.kind) {
        case Command::Kind::Clear:
            for (const ClearRect& r : c.rects) rows.Add(Rows{r.y0, r.y1});
            return rows;
        case Command::Kind::Triangles:
            for (const TriSetup& t : c.tris) rows.Add(Rows{t.rowMin, t.rowMax + 1});
            break;
        case Command::Kind::Lines:
            if (!c.lines.empty()) rows = Rows{c.state.clipY0, c.state.clipY1};
            break;
    }
    return rows.Within(c.state.clipY0, c.state.clipY1);
}

// The texel row the addressing fetches for a row just outside the texture (-1 or h).
int AddressedRow(uint32_t mode, int row, int h) {
    if (mode == D3DTADDRESS_MIRROR || mode == D3DTADDRESS_CLAMP) return row < 0 ? 0 : h - 1;
    return row < 0 ? h - 1 : 0;  // WRAP, and the invalid values that act as it
}

// The rows of a draw's target where it may read texel rows `texels` of what
// stage s samples. A sample at v reads rows floor(v) and floor(v) + 1; a row
// more either side covers the fixed-point steps. A triangle whose v changes
// along a row, or that reaches past the texture's edge rows (the addressing
// repeats it), may read them anywhere.
Rows SampledRows(const Command& c, int s, Rows texels) {
    const StageSetup& stage = c.state.stages[s];
    if (stage.attr < 0 || !stage.texture || texels.Empty()) return {};
    if (c.kind != Command::Kind::Triangles) return WrittenRows(c);
    const int h = stage.texture->height;
    double lo = texels.y0, hi = texels.y1 - 1;
    if (texels.Holds(AddressedRow(stage.addressV, -1, h))) lo = -1;
    if (texels.Holds(AddressedRow(stage.addressV, h, h))) hi = h;
    const double vLo = lo - 2.0, vHi = hi + 2.0;
    Rows rows;
    for (const TriSetup& t : c.tris) {
        const Rows tri = Rows{t.rowMin, t.rowMax + 1}.Within(c.state.clipY0, c.state.clipY1);
        if (tri.Empty()) continue;
        const double* v = c.attrs.data() + t.attrBase + 3 * (stage.attr + 1);  // at (ox, oy), d/dx, d/dy
        const double top = v[0] + v[2] * (tri.y0 - t.oy), bottom = v[0] + v[2] * (tri.y1 - 1 - t.oy);
        if (!(v[1] == 0.0 && std::isfinite(top) && std::isfinite(bottom) && std::min(top, bottom) >= -1.0 &&
              std::max(top, bottom) <= h)) {
            rows.Add(tri);
            continue;
        }
        if (v[2] == 0.0) {
            if (top >= vLo && top <= vHi) rows.Add(tri);
            continue;
        }
        // The rows whose centres y have v(y) in [vLo, vHi], and one more either side.
        double ya = t.oy + (vLo - v[0]) / v[2], yb = t.oy + (vHi - v[0]) / v[2];
        if (ya > yb) std::swap(ya, yb);
        ya = std::clamp(ya, tri.y0 - 2.0, tri.y1 + 2.0);
        yb = std::clamp(yb, tri.y0 - 2.0, tri.y1 + 2.0);
        rows.Add(Rows{static_cast<int>(std::floor(ya)) - 1, static_cast<int>(std::ceil(yb)) + 2}.Within(tri.y0, tri.y1));
    }
    return rows;
}

}  // namespace

bool SwDevice::DamageSince(const Replayed& base, Rows* damage) const {
    if (base.commands.size() != pending_.size()) return false;
    auto versionIn = [&base](const PixelStore* store, uint64_t* version) {
        for (const auto& [s, v] : base.versions) {
            if (s != store) continue;
            *version = v;
            return true;
        }
        return false;
    };
    const std::vector<StoreUse> uses = UsesOf(pending_), baseUses = UsesOf(base.commands);
    for (const StoreUse& u : uses) {
        if (!u.written) continue;
        // Rows left alone must hold what the base left, and nothing that came before it.
        uint64_t version = 0;
        const bool baseWrote = std::any_of(baseUses.begin(), baseUses.end(),
                                           [&u](const StoreUse& b) { return b.store == u.store && b.written; });
        if (!u.wholeFirst || !baseWrote || !versionIn(u.store, &version) ||
            version != u.store->version.load(std::memory_order_acquire))
            return false;
    }
    // A draw that samples what the flush writes may read rows that change anywhere.
    for (const Command& c : pending_)
        for (int s = 0; s < c.state.numStages; ++s)
            for (const StoreUse& u : uses)
                if (u.written && u.store == c.state.stages[s].texture.get()) return false;
    Rows rows;
    for (size_t i = 0; i < pending_.size(); ++i) {
        const Command& c = pending_[i];
        if (!SameCommand(c, base.commands[i])) {
            rows.Add(WrittenRows(c));
            rows.Add(WrittenRows(base.commands[i]));
            continue;
        }
        // The same draw over a store that changed since: the rows that read the change.
        for (int s = 0; s < c.state.numStages; ++s) {
            const PixelStore* texture = c.state.stages[s].texture.get();
            uint64_t version = 0;
            if (!texture || !versionIn(texture, &version)) continue;
            const uint64_t now = texture->version.load(std::memory_order_acquire);
            if (now == version) continue;
            if (now == version + 1 && texture->changedFrom.load(std::memory_order_acquire) == version)
                rows.Add(SampledRows(c, s, Rows{texture->changedY0, texture->changedY1}));
            else
                rows.Add(WrittenRows(c));
        }
        const PixelStore* depth = c.state.depth.get();
        uint64_t version = 0;
        if (depth && !c.state.zWrite && versionIn(depth, &version) &&
            version != depth->version.load(std::memory_order_acquire))
            rows.Add(WrittenRows(c));
    }
    *damage = rows;
    return true;
}

bool SwDevice::SkipRepeat() {
    for (Replayed& r : replayed_) {
        if (r.commands.size() != pending_.size()) continue;
        bool same = true;
        for (const auto& [store, version] : r.versions)
            same = same && store->version.load(std::memory_order_acquire) == version;
        for (size_t i = 0; same && i < pending_.size(); ++i) same = SameCommand(pending_[i], r.commands[i]);
        if (!same) continue;
        r.lastUse = ++flushes_;
        stats_.pixels += r.pixels;
        return true;
    }
    return false;
}

void SwDevice::KeepReplayed(std::vector<Command>&& commands, uint64_t pixels) {
    const std::vector<StoreUse> uses = UsesOf(commands);
    Replayed kept;
    for (const StoreUse& u : uses) {
        // A store read before the flush overwrote it: what it held before is not known.
        if (u.written && !u.wholeFirst) return;
        kept.versions.emplace_back(u.store, u.store->version.load(std::memory_order_acquire));
    }
    kept.commands = std::move(commands);
    kept.pixels = pixels;
    kept.lastUse = ++flushes_;
    if (replayed_.size() < kReplayedKept) {
        replayed_.push_back(std::move(kept));
        return;
    }
    auto oldest = std::min_element(replayed_.begin(), replayed_.end(),
                                   [](const Replayed& a, const Replayed& b) { return a.lastUse < b.lastUse; });
    *oldest = std::move(kept);
}

bool SwDevice::OnlyFrameStores() const {
    // A depth buffer is never sampled: what a skipped frame leaves in one
    // matters only to a frame that tests against it without clearing it.
    const PixelStore* colour = backBuffer_ ? backBuffer_->Store().get() : nullptr;
    for (const StoreUse& u : UsesOf(pending_))
        if (u.written && u.store != colour && !u.store->IsDepth()) return false;
    return true;
}

void SwDevice::Flush() {
    if (pending_.empty()) return;
    auto done = [](const StorePtr& s) {
        if (s) s->pendingUses.fetch_sub(1, std::memory_order_acq_rel);
    };
    auto release = [&done](const std::vector<Command>& commands) {
        for (const Command& c : commands) {
            done(c.clearColour);
            done(c.clearDepth);
            done(c.state.target);
            done(c.state.depth);
            for (int s = 0; s < c.state.numStages; ++s) done(c.state.stages[s].texture);
        }
    };
    if (const uint64_t generation = g_rasterGeneration.load(); generation != rasterGeneration_) {
        rasterGeneration_ = generation;
        replayed_.clear();
    }
    if ((!g_raster.load() && OnlyFrameStores()) || (fastPaths_ && SkipRepeat())) {
        release(pending_);
        pending_.clear();
        return;
    }
    int height = 0, width = 0;
    for (const Command& c : pending_) {
        for (const StorePtr* s : {&c.clearColour, &c.clearDepth, &c.state.target}) {
            if (!*s) continue;
            height = std::max(height, (*s)->height);
            width = std::max(width, (*s)->width);
        }
    }
    // A flush like one replayed before, over what that one left, replays
    // only the rows where the two can differ (the rest already hold what it
    // would write there): those of the commands that differ and those that
    // read what changed in a store since.
    Rows replay{0, height};
    bool partial = false;
    if (fastPaths_) {
        Replayed* base = nullptr;
        Rows damage;
        for (Replayed& r : replayed_) {
            Rows d;
            if (DamageSince(r, &d) && (!base || d.Size() < damage.Size())) {
                base = &r;
                damage = d;
            }
        }
        damage = damage.Within(0, height);
        if (base && damage.Empty()) {
            // Nothing it writes would change: a repeat, kept over the stores' new versions.
            const uint64_t pixels = base->pixels;
            stats_.pixels += pixels;
            replayed_.erase(replayed_.begin() + (base - replayed_.data()));
            release(pending_);
            KeepReplayed(std::move(pending_), pixels);
            pending_.clear();
            return;
        }
        if (base) {
            partial = true;
            replay = damage;
        }
    }
    Rows footprint;  // what the flush may change
    for (const Command& c : pending_) footprint.Add(WrittenRows(c));
    if (partial) footprint = replay;
    // A back buffer whose colour went to its presented frame gets it back,
    // unless the first command that uses it clears it whole (and is replayed whole).
    for (const Command& c : pending_) {
        auto use = [&c, partial](const StorePtr& s) {
            if (!s || !s->colourStale) return;
            const ClearRect* r = c.rects.empty() ? nullptr : &c.rects.front();
            bool whole = c.kind == Command::Kind::Clear && c.clearColour == s && c.rects.size() == 1 && r->x0 <= 0 &&
                         r->y0 <= 0 && r->x1 >= s->width && r->y1 >= s->height;
            if (whole && !partial)
                s->FreshColour();
            else
                s->RefreshColour();
        };
        use(c.clearColour);
        use(c.state.target);
        for (int s = 0; s < c.state.numStages; ++s) use(c.state.stages[s].texture);
    }
    // A colour clear that the next command using its store overwrites whole,
    // without reading it, is dead (the general path fills it all the same).
    for (size_t i = 0; fastPaths_ && i < pending_.size(); ++i) {
        Command& c = pending_[i];
        if (c.kind != Command::Kind::Clear || !c.clearColour) continue;
        const PixelStore* s = c.clearColour.get();
        for (size_t j = i + 1; j < pending_.size(); ++j) {
            const Command& next = pending_[j];
            bool uses = next.clearColour.get() == s || next.state.target.get() == s;
            for (int k = 0; k < next.state.numStages; ++k) uses |= next.state.stages[k].texture.get() == s;
            if (!uses) continue;
            if (next.state.target.get() == s) {
                c.colourDead = true;
                for (const ClearRect& r : c.rects) c.colourDead = c.colourDead && OverwritesRect(next, r);
            }
            break;
        }
    }
    // A whole depth clear that is the only use of its store's values in this
    // flush waits in the store; the first later command that reads or writes
    // them fills it first (nothing before that command in its flush touches
    // them). A draw that tests against a store of one value reads none.
    std::vector<std::pair<const PixelStore*, int>> depthUses;
    auto countUse = [&depthUses](const StorePtr& s) {
        if (!s) return;
        for (auto& u : depthUses)
            if (u.first == s.get()) {
                ++u.second;
                return;
            }
        depthUses.emplace_back(s.get(), 1);
    };
    for (const Command& c : pending_) {
        countUse(c.clearDepth);
        if (!c.state.depthUniform) countUse(c.state.depth);
    }
    for (Command& c : pending_) {
        if (c.state.depth && !c.state.depthUniform) c.state.depth->FillPendingDepth();
        if (!c.clearDepth) continue;
        PixelStore& d = *c.clearDepth;
        const ClearRect& r = c.rects.front();
        bool whole = c.rects.size() == 1 && r.x0 <= 0 && r.y0 <= 0 && r.x1 >= d.width && r.y1 >= d.height;
        int uses = 0;
        for (auto& u : depthUses)
            if (u.first == &d) uses = u.second;
        if (whole && uses == 1) {
            c.deferDepth = true;
            d.depthFillPending = true;
            d.depthFillValue = c.depthValue;
        } else {
            d.FillPendingDepth();
        }
    }
    // Bands share runs of kBandRows rows: no more bands than runs.
    int bands = std::max(1, std::min(GetBandCount(), (replay.Size() + kBandRows - 1) / kBandRows));
    // A draw that samples a store this flush writes reads rows other bands
    // are writing at the same time: such a flush runs as one band, so its
    // picture is the same whatever the band count.
    std::vector<const PixelStore*> written;  // a flush writes one target or very few
    for (const Command& c : pending_)
        for (const PixelStore* w : {c.state.target.get(), c.clearColour.get()})
            if (w && std::find(written.begin(), written.end(), w) == written.end()) written.push_back(w);
    bool samplesWritten = false;
    for (const Command& c : pending_)
        for (int s = 0; s < c.state.numStages; ++s)
            if (std::find(written.begin(), written.end(), c.state.stages[s].texture.get()) != written.end())
                samplesWritten = true;
    if (samplesWritten) bands = 1;
    if (static_cast<int>(scratch_.size()) < bands) scratch_.resize(bands);
    for (int b = 0; b < bands; ++b) {
        if (static_cast<int>(scratch_[b].src.size()) < width) {
            scratch_[b].src.resize(width);
            scratch_[b].mask.resize(width);
        }
        // Nothing this flush samples changes while it replays: copies made
        // from texels serve every command of it (not those of an earlier flush).
        scratch_[b].texelsFixed = !samplesWritten;
        scratch_[b].rows.Reset();
        scratch_[b].padded.Reset();
    }
    std::vector<uint64_t> pixels(bands, 0);
    const bool fast = fastPaths_;
    // Bands take turns at runs of kBandRows rows, so that a frame whose work
    // sits in one part of the target still shares it out evenly. A pixel's
    // value depends only on the commands and what they left there, so the
    // order in which the runs replay does not change it.
    pool_.Run(bands, [&](int b) {
        if (bands == 1) {
            for (const Command& c : pending_) pixels[b] += RunCommand(c, replay.y0, replay.y1, fast, scratch_[b]);
            return;
        }
        for (int y0 = replay.y0 + b * kBandRows; y0 < replay.y1; y0 += bands * kBandRows) {
            const int y1 = std::min(replay.y1, y0 + kBandRows);
            for (const Command& c : pending_) pixels[b] += RunCommand(c, y0, y1, fast, scratch_[b]);
        }
    });
    uint64_t total = 0;
    for (uint64_t p : pixels) total += p;
    stats_.pixels += total;
    for (const StoreUse& u : UsesOf(pending_)) {
        if (!u.written) continue;
        const Rows changed = footprint.Within(0, u.store->height);
        u.store->changedY0 = changed.y0;
        u.store->changedY1 = changed.y1;
        u.store->changedFrom.store(u.store->version.load(std::memory_order_acquire), std::memory_order_release);
        u.store->version.fetch_add(1, std::memory_order_acq_rel);
    }
    release(pending_);
    if (fastPaths_) KeepReplayed(std::move(pending_), total);
    pending_.clear();
}

// ---- diagnostics ----

Image SwDevice::ReadSurface(Surface* surface) {
    Image image;
    auto* s = dynamic_cast<SwSurface*>(surface);
    if (!s || s->Store()->IsDepth()) return image;
    Flush();
    PixelStore& store = *s->Store();
    store.RefreshColour();
    image.width = store.width;
    image.height = store.height;
    image.pixels = store.colour;
    return image;
}

Image SwDevice::LastPresented() {
    if (!backBufferPresented_) return lastPresented_;
    const PixelStore& bb = *backBuffer_->Store();
    Image image;
    image.width = bb.width;
    image.height = bb.height;
    image.pixels = bb.presented;
    return image;
}

void SwDevice::KeepPresentedFrame() {
    if (!backBufferPresented_ || !backBuffer_) return;
    PixelStore& bb = *backBuffer_->Store();
    lastPresented_.width = bb.width;
    lastPresented_.height = bb.height;
    bb.RefreshColour();
    lastPresented_.pixels = std::move(bb.presented);
    bb.presented.clear();
    backBufferPresented_ = false;
}

}  // namespace sw
}  // namespace platform::d3d
