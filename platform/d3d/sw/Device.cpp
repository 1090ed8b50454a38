// The software device: the hooks, the adapter, and the device's creation,
// teardown and logging. Its other stages: presenting and resetting
// (DevicePresent.cpp), render and texture stage states (DeviceState.cpp),
// render targets and resources (DeviceResources.cpp), recording draw calls
// (DeviceDraw.cpp), replaying them in bands (DeviceReplay.cpp), the frames
// whose draws wait while raster is off (DeviceDefer.cpp) and the pick
// record of a replay (DevicePick.cpp).
#include "platform/d3d/sw/Device.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/base/Text.h"
#include "platform/d3d/sw/DeviceInternal.h"
#include "platform/sys/Diag.h"

namespace platform::d3d {

// ---- hooks ----

namespace {

// Guards g_adapter and g_present. Both are replaced and read whole under it, and readers get a
// copy, so no caller is left with a pointer that a later Set call deletes.
std::mutex g_hookMutex;
AdapterInfo* g_adapter = nullptr;  // null: the headless default
PresentCallback* g_present = nullptr;
std::atomic<int> g_defaultBands{0};  // 0: one per usable core
// Each switch on starts a new generation: a device forgets the flushes it
// kept to recognise repeats, since the back buffer missed the ones between.
std::atomic<bool> g_raster{true};
std::atomic<uint64_t> g_rasterGeneration{0};
// Ids of presented pictures, shared by every device: an id names one
// picture of one device, so that a window can tell a picture it shows already.
std::atomic<uint64_t> g_pictures{0};
// Pick recording (SetPickRecording): the tag of the next draws, and the last
// presented frame's tags.
std::atomic<bool> g_picking{false};
std::atomic<uint64_t> g_drawTag{0};
// Guards the tags, the watched groups and the last frame's planes and size below. The two atomics
// above do without it, so a draw can read its tag without waiting for a reader of the last frame.
std::mutex g_pickMutex;
std::vector<uint64_t> g_lastTags;
// Each watched tag with its group's number, sorted; the number of groups.
std::vector<std::pair<uint64_t, uint32_t>> g_watchedTags;
size_t g_watchedGroups = 1;
std::vector<std::vector<uint8_t>> g_lastWatched;
int32_t g_lastTagsWidth = 0, g_lastTagsHeight = 0;

}  // namespace

// Lists three fixed sizes, plus the desktop's when it is not among them, each in two formats. A
// 1280x720 desktop gives four sizes and eight modes; an 800x600 one gives three sizes and six
// modes.
AdapterInfo HeadlessAdapterInfo(uint32_t desktopWidth, uint32_t desktopHeight) {
    AdapterInfo info;
    info.desktop = {desktopWidth, desktopHeight, 60, D3DFMT_X8R8G8B8};
    std::vector<std::pair<uint32_t, uint32_t>> sizes = {{640, 480}, {800, 600}, {1024, 768}};
    if (std::find(sizes.begin(), sizes.end(), std::make_pair(desktopWidth, desktopHeight)) == sizes.end())
        sizes.emplace_back(desktopWidth, desktopHeight);
    // Orders by pixel count, then by width: 1024x768 (786432) comes before 1280x720 (921600). The
    // 64-bit product cannot wrap for 32-bit sides. EnumAdapterModes hands out indices in this
    // order.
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

// An empty callback removes the hook, and CurrentPresentCallback then answers an empty one, which
// its caller has to test for.
void SetPresentCallback(PresentCallback callback) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    delete g_present;
    g_present = callback ? new PresentCallback(std::move(callback)) : nullptr;
}

// Out-of-range counts are pulled in, not refused: 12 becomes 8, and -3 becomes 0, which means one
// per usable core.
void SetDefaultBandCount(int bands) { g_defaultBands.store(std::clamp(bands, 0, 8)); }

void SetRasterEnabled(bool on) {
    // exchange answers the old value, so only a real change from off to on counts. Starting on,
    // the calls on, off, on, on raise the generation once.
    if (on && !g_raster.exchange(true)) g_rasterGeneration.fetch_add(1);
    if (!on) g_raster.store(false);
}

bool IsRasterEnabled() { return g_raster.load(); }

void SetPickRecording(bool on) { g_picking.store(on); }

bool IsPickRecording() { return g_picking.load(); }

void SetDrawTag(uint64_t tag) { g_drawTag.store(tag); }

void SetWatchedGroups(const std::vector<std::vector<uint64_t>>& groups) {
    std::vector<std::pair<uint64_t, uint32_t>> tags;
    for (size_t g = 0; g < groups.size(); ++g)
        for (const uint64_t tag : groups[g]) tags.emplace_back(tag, static_cast<uint32_t>(g));
    // Sorting puts a tag's groups side by side, which the lookups by lower_bound need, and brings
    // repeats together for unique to drop. Groups {7, 5, 5} and {7} become (5,0), (7,0), (7,1).
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    // The list is built and sorted before the lock is taken, so draws asking about their tag wait
    // only for the exchange.
    std::lock_guard<std::mutex> lock(g_pickMutex);
    g_watchedTags = std::move(tags);
    g_watchedGroups = std::max<size_t>(1, groups.size());
}

std::vector<uint8_t> LastFrameWatched(size_t group) {
    std::lock_guard<std::mutex> lock(g_pickMutex);
    // The groups may have been changed since the last frame was kept, so a number without a plane
    // answers an empty vector.
    return group < g_lastWatched.size() ? g_lastWatched[group] : std::vector<uint8_t>();
}

// The tags and their size are read under one lock, so they belong to the same frame. Either
// pointer may be null.
std::vector<uint64_t> LastFrameTags(int32_t* width, int32_t* height) {
    std::lock_guard<std::mutex> lock(g_pickMutex);
    if (width) *width = g_lastTagsWidth;
    if (height) *height = g_lastTagsHeight;
    return g_lastTags;
}

namespace sw {

uint64_t CurrentDrawTag() { return g_drawTag.load(); }

bool IsWatchedTag(uint64_t tag) {
    std::lock_guard<std::mutex> lock(g_pickMutex);
    // Group 0 is the smallest second member, so the search lands on the tag's first pair whatever
    // its group is: looking for 7 finds (7,1) when 7 is in group 1 alone.
    const auto it = std::lower_bound(g_watchedTags.begin(), g_watchedTags.end(), std::make_pair(tag, uint32_t{0}));
    return it != g_watchedTags.end() && it->first == tag;
}

std::vector<uint32_t> WatchedGroupsOf(uint64_t tag) {
    std::vector<uint32_t> groups;
    if (tag == 0) return groups;
    std::lock_guard<std::mutex> lock(g_pickMutex);
    // Starts at the tag's first pair and walks while the tag stays the same, so the groups come
    // out ascending and without repeats.
    for (auto it = std::lower_bound(g_watchedTags.begin(), g_watchedTags.end(), std::make_pair(tag, uint32_t{0}));
         it != g_watchedTags.end() && it->first == tag; ++it)
        groups.push_back(it->second);
    return groups;
}

size_t WatchedGroupCount() {
    std::lock_guard<std::mutex> lock(g_pickMutex);
    return g_watchedGroups;
}

void KeepFrameTags(const PickTags& tags, const std::vector<std::vector<uint8_t>>& watched, int32_t width,
                   int32_t height) {
    std::lock_guard<std::mutex> lock(g_pickMutex);
    g_lastTags.assign(tags.begin(), tags.end());
    g_lastWatched = watched;
    g_lastTagsWidth = width;
    g_lastTagsHeight = height;
}

}  // namespace sw

Direct3D* Direct3DCreate8(uint32_t /*sdkVersion*/) { return new sw::SwDirect3D; }

namespace sw {

// Answers a copy, so the caller can run it after the lock is released, even if SetPresentCallback
// replaces the hook meanwhile.
PresentCallback CurrentPresentCallback() {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_present ? *g_present : PresentCallback();
}

// fetch_add answers the old value, so the first id is 1 and 0 stays free for a device that has
// presented nothing. Relaxed order is enough: the ids must only differ, and no other data is
// published through them.
uint64_t NextPictureId() { return g_pictures.fetch_add(1, std::memory_order_relaxed) + 1; }

int DefaultBandCount() { return g_defaultBands.load(); }

uint64_t RasterGeneration() { return g_rasterGeneration.load(); }

namespace {

Matrix IdentityMatrix() {
    Matrix m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

}  // namespace

// ---- Direct3D ----

Result SwDirect3D::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_Direct3D || iid == IID_Unknown) {
        // The reference taken here belongs to the caller, who has to release it.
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
    // Each word packs two 16-bit numbers, so the two together read as version 1.0.0.1.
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
    // One copy serves both the range check and the read, so a SetAdapterInfo on another thread
    // cannot change the list between the two.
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
    // One stream matches the device's single stream_ slot, as the index limit above matches the
    // 16-bit indices that Record takes.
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
    // Init may fill in fields of the caller's params, such as a back buffer count of 0.
    Result r = d->Init(params);
    if (Failed(r)) {
        // The device goes by its reference count even here, so its destructor also gives back the
        // reference to the Direct3D object that the constructor took.
        d->Release();
        return r;
    }
    *device = d;
    return S_OK;
}

// ---- device: creation and teardown ----

SwDevice::SwDevice(SwDirect3D* d3d, WindowHandle focus) : d3d_(d3d), focus_(focus) {
    // Keeps the Direct3D object alive as long as the device; the destructor's last step gives this
    // reference back.
    d3d_->AddRef();
    registry_ = std::make_shared<Registry>();
    // The registry is shared with the surfaces, which can outlive the device. It holds a plain
    // pointer back, not a reference, and the destructor clears it.
    registry_->device = this;
    registry_->deviceThread = std::this_thread::get_id();
    for (Matrix& m : transforms_) m = IdentityMatrix();
}

SwDevice::~SwDevice() {
    // Comes first, while the targets and bindings are still held: a caller may keep a surface that
    // the recorded draws write.
    Flush();
    ReleaseBindings();
    // A binding and the device's own pointer each hold a reference, so target_ and backBuffer_ are
    // both released even when they name the same surface.
    SafeRelease(target_);
    SafeRelease(depthTarget_);
    SafeRelease(backBuffer_);
    SafeRelease(autoDepth_);
    {
        // Under the registry's mutex, another thread that takes it sees either the device or null,
        // not a device halfway through its teardown.
        std::lock_guard<std::mutex> lock(registry_->mutex);
        registry_->device = nullptr;
    }
    // Moves listed after the flush above: no replay follows.
    registry_->TakeLayoutMoves();
    d3d_->Release();
}

Result SwDevice::Init(PresentParams* params) {
    Result r = ValidateParams(params);
    if (Failed(r)) return r;
    // Copied after validation, so params_ holds the filled-in values and not the caller's zeros.
    params_ = *params;
    r = CreateImplicitSurfaces(params_);
    if (Failed(r)) return r;
    // Has to follow the surfaces: the default of D3DRS_ZENABLE depends on whether autoDepth_
    // exists.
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

// Fills in defaults in the caller's struct, then reports the first rule broken. A windowed request
// with count 0 and an unknown format comes back with count 1 and the desktop's format, even if a
// later check refuses it.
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
        // Full screen needs a listed mode with the same width, height and format; the refresh rate
        // is not compared. A windowed back buffer skips this search.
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
    // Bind adds a reference of its own, so the back buffer survives when another target takes the
    // slot.
    Bind(target_, backBuffer_);
    if (p.enableAutoDepthStencil) {
        autoDepth_ = new SwSurface(SwSurface::Role::AutoDepth, MakeDepthStore(w, h), D3DUSAGE_DEPTHSTENCIL,
                                   D3DPOOL_DEFAULT, registry_);
        Bind(depthTarget_, autoDepth_);
    } else {
        Bind(depthTarget_, nullptr);
    }
    // The viewport starts as the whole back buffer with the full depth range, 0 to 1.
    viewport_ = Viewport{0, 0, p.backBufferWidth, p.backBufferHeight, 0.0f, 1.0f};
    return S_OK;
}

void SwDevice::Bind(SwSurface*& slot, SwSurface* surface) {
    // Taken before the old one is released: binding the surface already in the slot, when that is
    // its last reference, would otherwise destroy it first.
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
        // Only stage 0 starts active: it multiplies the texture by the current colour and takes
        // alpha from the texture. The later stages are disabled until the program sets them.
        t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number.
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

// Leaves the colour and depth targets alone; the destructor releases those itself.
void SwDevice::ReleaseBindings() {
    for (SwTexture*& t : textures_) SafeRelease(t);
    SafeRelease(stream_);
    stride_ = 0;
    SafeRelease(indices_);
    baseVertex_ = 0;
}

// ---- logging ----

void SwDevice::Log(Call call, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, const void* object) {
    // The log belongs to whoever called SetCallLog. The device only writes through the pointer, so
    // the log has to live until it is replaced or the device is gone.
    if (!log_) return;
    CallEntry entry;
    entry.call = call;
    entry.a = a;
    entry.b = b;
    entry.c = c;
    entry.d = d;
    entry.e = e;
    // A bare pointer without a reference: the object may be gone when the log is read, so it
    // serves to tell objects apart, not to be followed.
    entry.object = object;
    log_->entries.push_back(entry);
}

void SwDevice::LogInvalidOnce(uint32_t kind, uint32_t value, const char* what, const char* actsAs) {
    // Kind in the high half and value in the low half give each pair its own key: kind 2 with
    // value 5 is 0x200000005. A pair already in the set is not reported again by this device.
    uint64_t key = (uint64_t(kind) << 32) | value;
    if (!loggedInvalid_.insert(key).second) return;
    char text[200];
    ::platform::Format(text, sizeof text, "d3d: %s value %u is not valid; it acts as %s\n", what, value, actsAs);
    DebugOutput(text);
}

}  // namespace sw
}  // namespace platform::d3d
