#include "platform/d3d/sw/Objects.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#ifdef QH_GUARDED_STORES
#include <sanitizer/asan_interface.h>
#endif

#include "platform/base/Text.h"
#include "platform/d3d/sw/Device.h"
#include "platform/sys/Pages.h"

namespace platform::d3d {

const Guid IID_Direct3D = {0x5B0C2E71, 0x8D1A, 0x4F3C, {0xA2, 0x55, 0x0C, 0x6E, 0x91, 0x3B, 0x7D, 0x02}};
const Guid IID_Device = {0x5B0C2E72, 0x8D1A, 0x4F3C, {0xA2, 0x55, 0x0C, 0x6E, 0x91, 0x3B, 0x7D, 0x02}};
const Guid IID_Texture = {0x5B0C2E73, 0x8D1A, 0x4F3C, {0xA2, 0x55, 0x0C, 0x6E, 0x91, 0x3B, 0x7D, 0x02}};
const Guid IID_Surface = {0x5B0C2E74, 0x8D1A, 0x4F3C, {0xA2, 0x55, 0x0C, 0x6E, 0x91, 0x3B, 0x7D, 0x02}};
const Guid IID_VertexBuffer = {0x5B0C2E75, 0x8D1A, 0x4F3C, {0xA2, 0x55, 0x0C, 0x6E, 0x91, 0x3B, 0x7D, 0x02}};
const Guid IID_IndexBuffer = {0x5B0C2E76, 0x8D1A, 0x4F3C, {0xA2, 0x55, 0x0C, 0x6E, 0x91, 0x3B, 0x7D, 0x02}};

int FormatBits(Format format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: return 32;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: return 16;
        default: return 0;
    }
}

uint32_t FvfSize(uint32_t fvf) {
    uint32_t size;
    switch (fvf & D3DFVF_POSITION_MASK) {
        case D3DFVF_XYZ: size = 12; break;
        case D3DFVF_XYZRHW: size = 16; break;
        default: return 0;
    }
    if (fvf & 0xFFFF0000u) return 0;  // only two-component texture coordinates
    if (fvf & ~(D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                D3DFVF_TEXCOUNT_MASK))
        return 0;
    uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (sets > 8) return 0;
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_PSIZE) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    return size + sets * 8;
}

const char* CallName(Call call) {
    switch (call) {
        case Call::SetRenderState: return "SetRenderState";
        case Call::SetTextureStageState: return "SetTextureStageState";
        case Call::SetTexture: return "SetTexture";
        case Call::SetTransform: return "SetTransform";
        case Call::SetStreamSource: return "SetStreamSource";
        case Call::SetIndices: return "SetIndices";
        case Call::SetVertexShader: return "SetVertexShader";
        case Call::SetRenderTarget: return "SetRenderTarget";
        case Call::SetViewport: return "SetViewport";
        case Call::DrawPrimitive: return "DrawPrimitive";
        case Call::DrawIndexedPrimitive: return "DrawIndexedPrimitive";
        case Call::Clear: return "Clear";
        case Call::BeginScene: return "BeginScene";
        case Call::EndScene: return "EndScene";
        case Call::Present: return "Present";
        case Call::Reset: return "Reset";
    }
    return "?";
}

size_t StoreBytes() { return sw::HeldStoreBytes(); }

size_t CallLog::Count(Call call) const {
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [call](const CallEntry& e) { return e.call == call; }));
}

namespace sw {

// ---- stores ----

namespace {

// Blocks from this size on get a mapping of their own (a 128x128 texture's).
constexpr size_t kMappedBytes = size_t{64} << 10;
std::atomic<size_t> g_storeBytes{0};

size_t Page() {
    static const size_t page = PageSize();
    return page;
}

// The readable and writable pages of a block's mapping.
size_t MappedLength(size_t bytes) { return (bytes + Page() - 1) / Page() * Page(); }

#ifdef QH_GUARDED_STORES
// The page after them, which nothing may touch.
size_t GuardLength() { return Page(); }
// The block's place in its pages: as near their end as the heap's alignment lets it.
size_t BlockOffset(size_t bytes) {
    constexpr size_t align = alignof(std::max_align_t);
    return (MappedLength(bytes) - bytes) / align * align;
}
#else
size_t GuardLength() { return 0; }
size_t BlockOffset(size_t) { return 0; }
#endif

void* MapBlock(size_t bytes) {
    const size_t length = MappedLength(bytes), guard = GuardLength();
    void* mapping = mmap(nullptr, length + guard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    // Pages become resident one at a time, as they are written. Only a hint:
    // a system without huge pages refuses it and needs none.
    madvise(mapping, length + guard, MADV_NOHUGEPAGE);
    auto* base = static_cast<uint8_t*>(mapping);
    if (guard && mprotect(base + length, guard, PROT_NONE) != 0) {
        munmap(mapping, length + guard);
        return nullptr;
    }
    uint8_t* block = base + BlockOffset(bytes);
#ifdef QH_GUARDED_STORES
    ASAN_POISON_MEMORY_REGION(base, BlockOffset(bytes));
    ASAN_POISON_MEMORY_REGION(block + bytes, length - BlockOffset(bytes) - bytes);
#endif
    return block;
}

void UnmapBlock(void* memory, size_t bytes) {
    uint8_t* base = static_cast<uint8_t*>(memory) - BlockOffset(bytes);
    const size_t length = MappedLength(bytes);
#ifdef QH_GUARDED_STORES
    // The next mapping at these addresses starts addressable.
    ASAN_UNPOISON_MEMORY_REGION(base, length);
#endif
    munmap(base, length + GuardLength());
}

}  // namespace

void* AllocateZeroMemory(size_t bytes) {
    if (bytes == 0) bytes = 1;
    return bytes >= kMappedBytes ? MapBlock(bytes) : std::calloc(bytes, 1);
}

void FreeZeroMemory(void* memory, size_t bytes) {
    if (!memory) return;
    if (bytes == 0) bytes = 1;
    if (bytes >= kMappedBytes) UnmapBlock(memory, bytes);
    else std::free(memory);
}

void* AllocateStoreMemory(size_t bytes) {
    void* memory = AllocateZeroMemory(bytes);
    if (!memory) return nullptr;
    g_storeBytes.fetch_add(std::max<size_t>(bytes, 1), std::memory_order_relaxed);
    return memory;
}

void FreeStoreMemory(void* memory, size_t bytes) {
    if (!memory) return;
    FreeZeroMemory(memory, bytes);
    g_storeBytes.fetch_sub(std::max<size_t>(bytes, 1), std::memory_order_relaxed);
}

size_t HeldStoreBytes() { return g_storeBytes.load(std::memory_order_relaxed); }

StorePtr MakeColourStore(int width, int height, Format format, bool keepPart) {
    auto s = std::make_shared<PixelStore>();
    s->width = width;
    s->height = height;
    s->format = format;
    const uint32_t fill = Quantize(0, format);
    if (keepPart) {
        // One texel standing for all: nothing is written yet.
        s->partWidth = 1;
        s->partHeight = 1;
    }
    const size_t words = static_cast<size_t>(s->Columns()) * s->Rows();
    // Zero needs no writing: the new block is zero, and its pages stay
    // untouched until something writes them.
    if (fill == 0) s->colour.resize(words);
    else s->colour.assign(words, fill);
    return s;
}

void ReadWhole(const PixelStore& store, uint32_t* out) {
    const int columns = store.Columns(), rows = store.Rows();
    const int kept = std::min(columns, store.width);
    for (int y = 0; y < store.height; ++y) {
        const uint32_t* from = store.colour.data() + static_cast<size_t>(std::min(y, rows - 1)) * columns;
        uint32_t* to = out + static_cast<size_t>(y) * store.width;
        std::copy(from, from + kept, to);
        std::fill(to + kept, to + store.width, from[columns - 1]);
    }
}

void GrowPart(PixelStore& store, int width, int height) {
    width = std::clamp(std::max(width, store.WritableWidth()), 1, store.width);
    height = std::clamp(std::max(height, store.WritableHeight()), 1, store.height);
    if (width <= store.WritableWidth() && height <= store.WritableHeight()) return;
    // A column and a row more for the texels past the part, when there are any.
    const int columns = width + (width < store.width ? 1 : 0), rows = height + (height < store.height ? 1 : 0);
    const int oldColumns = store.Columns(), oldRows = store.Rows();
    ColourWords grown(static_cast<size_t>(columns) * rows);
    const uint32_t* lastRow = store.colour.data() + static_cast<size_t>(oldRows - 1) * oldColumns;
    const bool lastRowZero = std::all_of(lastRow, lastRow + oldColumns, [](uint32_t w) { return w == 0; });
    for (int y = 0; y < rows; ++y) {
        // The new block is zero: the last row when zero and the rows it stands
        // for need no writing.
        if (y >= oldRows - 1 && lastRowZero) break;
        const uint32_t* from = y < oldRows ? store.colour.data() + static_cast<size_t>(y) * oldColumns : lastRow;
        uint32_t* to = grown.data() + static_cast<size_t>(y) * columns;
        std::copy(from, from + oldColumns, to);
        if (from[oldColumns - 1] != 0) std::fill(to + oldColumns, to + columns, from[oldColumns - 1]);
    }
    store.colour.swap(grown);
    store.partWidth = columns < store.width ? columns : 0;
    store.partHeight = rows < store.height ? rows : 0;
}

void TakePendingWhole(PixelStore& store) {
    if (store.pendingWhole.empty()) return;
    store.colour.swap(store.pendingWhole);
    store.partWidth = store.partHeight = 0;
    store.pendingWhole = ColourWords();
}

StorePtr MakeDepthStore(int width, int height) {
    auto s = std::make_shared<PixelStore>();
    s->width = width;
    s->height = height;
    s->format = D3DFMT_D16;
    // Farthest everywhere, as a whole clear would leave it: the value goes in
    // when a draw first needs the values, so a store that only ever tests
    // against one value (or is never used) keeps its pages untouched.
    s->depth.resize(static_cast<size_t>(width) * height);
    s->depthUniform = true;
    s->uniformDepth = 0xFFFF;
    s->depthFillPending = true;
    s->depthFillValue = 0xFFFF;
    return s;
}

namespace {

// n-bit channel from 8 bits (rounded), widened back to 8 bits by repeating its top bits.
inline uint32_t Requantize(uint32_t c, int bits) {
    uint32_t maxv = (1u << bits) - 1;
    uint32_t q = (c * maxv + 127) / 255;
    return (q << (8 - bits)) | (q >> (2 * bits - 8));
}

}  // namespace

uint32_t Quantize(uint32_t argb, Format format) {
    switch (format) {
        case D3DFMT_A8R8G8B8: return argb;
        case D3DFMT_X8R8G8B8: return argb | 0xFF000000u;
        case D3DFMT_R5G6B5:
            return 0xFF000000u | Requantize((argb >> 16) & 0xFF, 5) << 16 | Requantize((argb >> 8) & 0xFF, 6) << 8 |
                   Requantize(argb & 0xFF, 5);
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: {
            uint32_t a = format == D3DFMT_X1R5G5B5 || (argb >> 24) >= 128 ? 0xFF000000u : 0u;
            return a | Requantize((argb >> 16) & 0xFF, 5) << 16 | Requantize((argb >> 8) & 0xFF, 5) << 8 |
                   Requantize(argb & 0xFF, 5);
        }
        default: return argb;
    }
}

void QuantizeWords(uint32_t* words, int columns, Format format, int x0, int y0, int x1, int y1) {
    if (format == D3DFMT_A8R8G8B8) return;
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = words + static_cast<size_t>(y) * columns;
        for (int x = x0; x < x1; ++x) row[x] = Quantize(row[x], format);
    }
}

void QuantizeRect(PixelStore& store, int x0, int y0, int x1, int y1) {
    if (store.IsDepth()) return;
    QuantizeWords(store.colour.data(), store.Columns(), store.format, x0, y0, std::min(x1, store.Columns()),
                  std::min(y1, store.Rows()));
}

// ---- registry ----

void Registry::Add(Tracked* t) {
    std::lock_guard<std::mutex> lock(mutex);
    resources.push_back(t);
}

void Registry::Remove(Tracked* t) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = std::find(resources.begin(), resources.end(), t);
    if (it != resources.end()) resources.erase(it);
}

void Registry::FlushIfPending(const PixelStore& store) {
    if (store.pendingUses.load(std::memory_order_acquire) == 0) return;
    if (std::this_thread::get_id() != deviceThread) return;  // only the device's thread replays
    SwDevice* d;
    {
        std::lock_guard<std::mutex> lock(mutex);
        d = device;
    }
    if (d && !d->GiveSampledCopy(store)) d->Flush();
}

bool Registry::QueueLayoutMove(StorePtr store) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!device) return false;
    layoutMoves.push_back(std::move(store));
    return true;
}

void Registry::TakeLayoutMoves() {
    std::vector<StorePtr> moves;
    {
        std::lock_guard<std::mutex> lock(mutex);
        moves.swap(layoutMoves);
    }
    for (const StorePtr& store : moves) {
        std::lock_guard<std::mutex> hold(store->layoutMutex);
        TakePendingWhole(*store);
    }
}

void Registry::Forget(const PixelStore& store) {
    if (std::this_thread::get_id() != deviceThread) return;  // the kept replays are the device thread's
    SwDevice* d;
    {
        std::lock_guard<std::mutex> lock(mutex);
        d = device;
    }
    if (d) d->ForgetReplayed(&store);
}

bool BufferRange(size_t length, uint32_t offset, uint32_t size) {
    if (offset > length) return false;
    return size == 0 || size <= length - offset;
}

namespace {

const char* PoolName(Pool pool) {
    switch (pool) {
        case D3DPOOL_DEFAULT: return "DEFAULT";
        case D3DPOOL_MANAGED: return "MANAGED";
        case D3DPOOL_SYSTEMMEM: return "SYSTEMMEM";
    }
    return "?";
}

const char* FormatName(Format format) {
    switch (format) {
        case D3DFMT_A8R8G8B8: return "A8R8G8B8";
        case D3DFMT_X8R8G8B8: return "X8R8G8B8";
        case D3DFMT_R5G6B5: return "R5G6B5";
        case D3DFMT_X1R5G5B5: return "X1R5G5B5";
        case D3DFMT_A1R5G5B5: return "A1R5G5B5";
        case D3DFMT_D16: return "D16";
        case D3DFMT_INDEX16: return "INDEX16";
        default: return "UNKNOWN";
    }
}

// The rectangle a lock names (the whole store for none); false when it is not
// one of the store's.
bool LockedArea(const PixelStore& store, const Rect* rect, Rect* r) {
    *r = Rect{0, 0, store.width, store.height};
    if (!rect) return true;
    *r = *rect;
    return r->left >= 0 && r->top >= 0 && r->right <= store.width && r->bottom <= store.height &&
           r->left < r->right && r->top < r->bottom;
}

// Whether a texel past the store's writable part, in [x0, x1) x [y0, y1),
// differs from what the store reads there.
bool WritesPastPart(const PixelStore& store, const ColourWords& whole, int x0, int y0, int x1, int y1) {
    const int ww = store.WritableWidth(), wh = store.WritableHeight();
    for (int y = y0; y < y1; ++y) {
        const uint32_t* row = whole.data() + static_cast<size_t>(y) * store.width;
        for (int x = y < wh ? std::max(ww, x0) : x0; x < x1; ++x)
            if (row[x] != store.Texel(x, y)) return true;
    }
    return false;
}

}  // namespace

// ---- surfaces ----

Result SwSurface::LockStore(const Rect* rect, LockedRect* locked, bool mayMove) {
    PixelStore& store = *store_;
    if (!locked) return D3DERR_INVALIDCALL;
    if (store.IsDepth()) return D3DERR_INVALIDCALL;
    store.RefreshColour();
    Rect r;
    if (!LockedArea(store, rect, &r)) return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> hold(store.layoutMutex);
    if (mayMove) TakePendingWhole(store);
    store.changedFrom.store(PixelStore::kUnknownChange, std::memory_order_release);
    store.version.fetch_add(1, std::memory_order_acq_rel);  // the caller may write from now on
    lockX0_ = r.left;
    lockY0_ = r.top;
    lockX1_ = r.right;
    lockY1_ = r.bottom;
    if (r.right > store.WritableWidth() || r.bottom > store.WritableHeight() || !store.pendingWhole.empty()) {
        if (mayMove) {
            GrowPart(store, r.right, r.bottom);
        } else {
            // A replay may be reading the part where it lies: the caller gets
            // the whole store's layout in a copy (the one waiting for the
            // device's thread, when there is one: it holds what the part
            // does and more), and what it writes goes back at the unlock.
            wholeWasPending_ = !store.pendingWhole.empty();
            if (wholeWasPending_) {
                whole_.swap(store.pendingWhole);
            } else {
                whole_.resize(static_cast<size_t>(store.width) * store.height);
                ReadWhole(store, whole_.data());
            }
            locked->pitch = store.width * 4;
            locked->bits = whole_.data() + static_cast<size_t>(r.top) * store.width + r.left;
            return S_OK;
        }
    }
    locked->pitch = store.Columns() * 4;
    locked->bits = store.colour.data() + static_cast<size_t>(r.top) * store.Columns() + r.left;
    return S_OK;
}

void SwSurface::UnlockWhole(Registry* registry) {
    PixelStore& store = *store_;
    // What the caller wrote becomes what the format can hold.
    QuantizeWords(whole_.data(), store.width, store.format, lockX0_, lockY0_, lockX1_, lockY1_);
    std::lock_guard<std::mutex> hold(store.layoutMutex);
    // What goes back: the lock's rectangle, the caller's. Outside it the copy
    // holds the store as it was at the lock, and the device's thread may have
    // written there since. A copy that was the whole layout waiting for the
    // device's thread goes back whole: the store has it nowhere else.
    const bool whole = wholeWasPending_;
    wholeWasPending_ = false;
    const int x0 = whole ? 0 : lockX0_, y0 = whole ? 0 : lockY0_;
    const int x1 = whole ? store.width : lockX1_, y1 = whole ? store.height : lockY1_;
    if (WritesPastPart(store, whole_, x0, y0, x1, y1)) {
        // The caller wrote past the part: the store takes the whole layout,
        // on the device's thread unless no device is left to replay. Outside
        // the rectangle that is the store as it is now.
        if (!whole) {
            ColourWords now(static_cast<size_t>(store.width) * store.height);
            ReadWhole(store, now.data());
            for (int y = y0; y < y1; ++y) {
                const size_t row = static_cast<size_t>(y) * store.width;
                std::copy(whole_.data() + row + x0, whole_.data() + row + x1, now.data() + row + x0);
            }
            whole_.swap(now);
        }
        store.pendingWhole.swap(whole_);
        if (!registry || !registry->QueueLayoutMove(store_)) TakePendingWhole(store);
    } else {
        // The writable part of what goes back. Only the words that differ
        // are written: a replay reading the part meanwhile sees the others
        // as they were. (A caller writing texels a replay reads, from
        // another thread, races with it.)
        const int columns = std::min(x1, store.WritableWidth()), rows = std::min(y1, store.WritableHeight());
        for (int y = y0; y < rows; ++y) {
            const uint32_t* from = whole_.data() + static_cast<size_t>(y) * store.width;
            uint32_t* to = store.colour.data() + static_cast<size_t>(y) * store.Columns();
            for (int x = x0; x < columns; ++x)
                if (to[x] != from[x]) to[x] = from[x];
        }
    }
    whole_ = ColourWords();
}

SwSurface::SwSurface(SwTexture* owner, StorePtr store, uint32_t usage, Pool pool)
    : role_(Role::TextureLevel), owner_(owner), store_(std::move(store)), usage_(usage), pool_(pool) {}

SwSurface::SwSurface(Role role, StorePtr store, uint32_t usage, Pool pool, RegistryPtr registry)
    : role_(role), store_(std::move(store)), usage_(usage), pool_(pool), registry_(std::move(registry)) {
    if (registry_ && role_ == Role::DepthStencil) registry_->Add(this);
}

SwSurface::~SwSurface() {
    if (!registry_ || role_ != Role::DepthStencil) return;
    registry_->Remove(this);
    if (store_) registry_->Forget(*store_);
}

Result SwSurface::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_Surface || iid == IID_Unknown) {
        AddRef();
        *out = static_cast<Surface*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

uint32_t SwSurface::AddRef() { return owner_ ? owner_->AddRefFromLevel() : Surface::AddRef(); }

uint32_t SwSurface::Release() { return owner_ ? owner_->ReleaseFromLevel() : Surface::Release(); }

Result SwSurface::GetDesc(SurfaceDesc* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->format = store_->format;
    desc->type = D3DRTYPE_SURFACE;
    desc->usage = usage_;
    desc->pool = pool_;
    desc->size = static_cast<uint32_t>(store_->width * store_->height * (store_->IsDepth() ? 2 : 4));
    desc->multiSampleType = D3DMULTISAMPLE_NONE;
    desc->width = static_cast<uint32_t>(store_->width);
    desc->height = static_cast<uint32_t>(store_->height);
    return S_OK;
}

Result SwSurface::LockRect(LockedRect* locked, const Rect* rect, uint32_t /*flags*/) {
    if (lockCount_ > 0) return D3DERR_INVALIDCALL;
    const RegistryPtr& reg = LockRegistry();
    if (reg) reg->FlushIfPending(*store_);
    // A store's part may move to a larger block where no replay can be
    // reading it: before any draw sampled it, or on the device's thread (its
    // recorded draws are replayed by now).
    const bool mayMove = !store_->sampled.load(std::memory_order_acquire) ||
                         (reg && std::this_thread::get_id() == reg->deviceThread);
    Result r = LockStore(rect, locked, mayMove);
    if (Succeeded(r)) ++lockCount_;
    return r;
}

Result SwSurface::UnlockRect() {
    if (lockCount_ == 0) return D3DERR_INVALIDCALL;
    --lockCount_;
    // What the caller wrote becomes what the format can hold (alpha 0xFF for X8).
    if (!whole_.empty()) UnlockWhole(LockRegistry().get());
    else QuantizeRect(*store_, lockX0_, lockY0_, lockX1_, lockY1_);
    store_->changedFrom.store(PixelStore::kUnknownChange, std::memory_order_release);
    store_->version.fetch_add(1, std::memory_order_acq_rel);
    return S_OK;
}

const RegistryPtr& SwSurface::LockRegistry() const {
    static const RegistryPtr none;
    return registry_ ? registry_ : owner_ ? owner_->registry_ : none;
}

std::string SwSurface::Describe() const {
    char text[160];
    const char* what = role_ == Role::BackBuffer     ? "implicit back buffer"
                       : role_ == Role::AutoDepth    ? "implicit depth surface"
                       : role_ == Role::DepthStencil ? "depth surface"
                                                     : "texture surface";
    ::platform::Format(text, sizeof text, "%s %dx%d %s (%s pool, %u references)", what, store_->width, store_->height,
                       FormatName(store_->format), PoolName(pool_), RefCount());
    return text;
}

// ---- textures ----

SwTexture::SwTexture(StorePtr store, uint32_t usage, Pool pool, RegistryPtr registry)
    : store_(store), usage_(usage), pool_(pool), registry_(std::move(registry)), level_(this, store, usage, pool) {
    if (registry_) registry_->Add(this);
}

SwTexture::~SwTexture() {
    if (!registry_) return;
    registry_->Remove(this);
    if (store_) registry_->Forget(*store_);
}

Result SwTexture::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_Texture || iid == IID_Unknown) {
        AddRef();
        *out = static_cast<Texture*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

Result SwTexture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) {
    if (level != 0) return D3DERR_INVALIDCALL;
    return level_.GetDesc(desc);
}

Result SwTexture::GetSurfaceLevel(uint32_t level, Surface** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (level != 0) return D3DERR_INVALIDCALL;
    level_.AddRef();
    *surface = &level_;
    return S_OK;
}

Result SwTexture::LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) {
    if (level != 0) return D3DERR_INVALIDCALL;
    return level_.LockRect(locked, rect, flags);
}

Result SwTexture::UnlockRect(uint32_t level) {
    if (level != 0) return D3DERR_INVALIDCALL;
    return level_.UnlockRect();
}

Result SwTexture::SetPrivateData(const Guid& id, const void* data, uint32_t size, uint32_t /*flags*/) {
    if (!data && size) return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> lock(privateMutex_);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy(bytes, bytes + size);
    for (auto& entry : privateData_) {
        if (entry.first == id) {
            entry.second = std::move(copy);
            return S_OK;
        }
    }
    privateData_.emplace_back(id, std::move(copy));
    return S_OK;
}

Result SwTexture::GetPrivateData(const Guid& id, void* data, uint32_t* size) {
    if (!size) return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> lock(privateMutex_);
    for (auto& entry : privateData_) {
        if (entry.first != id) continue;
        uint32_t needed = static_cast<uint32_t>(entry.second.size());
        if (!data || *size < needed) {
            *size = needed;
            return D3DERR_MOREDATA;
        }
        if (needed) std::memcpy(data, entry.second.data(), needed);
        *size = needed;
        return S_OK;
    }
    return D3DERR_NOTFOUND;
}

Result SwTexture::FreePrivateData(const Guid& id) {
    std::lock_guard<std::mutex> lock(privateMutex_);
    for (auto it = privateData_.begin(); it != privateData_.end(); ++it) {
        if (it->first == id) {
            privateData_.erase(it);
            return S_OK;
        }
    }
    return D3DERR_NOTFOUND;
}

std::string SwTexture::Describe() const {
    char text[160];
    ::platform::Format(text, sizeof text, "texture %dx%d %s%s (%s pool, %u references)", store_->width, store_->height,
                       FormatName(store_->format), (usage_ & D3DUSAGE_RENDERTARGET) ? " render target" : "",
                       PoolName(pool_), RefCount());
    return text;
}

// ---- buffers ----

SwVertexBuffer::SwVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, RegistryPtr registry)
    : data_(length, 0), usage_(usage), fvf_(fvf), pool_(pool), registry_(std::move(registry)) {
    if (registry_) registry_->Add(this);
}

SwVertexBuffer::~SwVertexBuffer() {
    if (registry_) registry_->Remove(this);
}

Result SwVertexBuffer::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_VertexBuffer || iid == IID_Unknown) {
        AddRef();
        *out = static_cast<VertexBuffer*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

Result SwVertexBuffer::GetDesc(BufferDesc* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->format = D3DFMT_UNKNOWN;
    desc->type = D3DRTYPE_VERTEXBUFFER;
    desc->usage = usage_;
    desc->pool = pool_;
    desc->size = static_cast<uint32_t>(data_.size());
    desc->fvf = fvf_;
    return S_OK;
}

Result SwVertexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t /*flags*/) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    if (!BufferRange(data_.size(), offset, size)) return D3DERR_INVALIDCALL;
    // Vertices are consumed when a draw is recorded, so no replay is needed and
    // a DISCARD lock simply answers the same memory.
    *data = data_.data() + offset;
    return S_OK;
}

Result SwVertexBuffer::Unlock() { return S_OK; }

std::string SwVertexBuffer::Describe() const {
    char text[160];
    ::platform::Format(text, sizeof text, "vertex buffer of %zu bytes, format 0x%X (%s pool, %u references)",
                       data_.size(), fvf_, PoolName(pool_), RefCount());
    return text;
}

SwIndexBuffer::SwIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, RegistryPtr registry)
    : data_(length, 0), usage_(usage), format_(format), pool_(pool), registry_(std::move(registry)) {
    if (registry_) registry_->Add(this);
}

SwIndexBuffer::~SwIndexBuffer() {
    if (registry_) registry_->Remove(this);
}

Result SwIndexBuffer::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IndexBuffer || iid == IID_Unknown) {
        AddRef();
        *out = static_cast<IndexBuffer*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

Result SwIndexBuffer::GetDesc(BufferDesc* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->format = format_;
    desc->type = D3DRTYPE_INDEXBUFFER;
    desc->usage = usage_;
    desc->pool = pool_;
    desc->size = static_cast<uint32_t>(data_.size());
    desc->fvf = 0;
    return S_OK;
}

Result SwIndexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t /*flags*/) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    if (!BufferRange(data_.size(), offset, size)) return D3DERR_INVALIDCALL;
    *data = data_.data() + offset;
    return S_OK;
}

Result SwIndexBuffer::Unlock() { return S_OK; }

std::string SwIndexBuffer::Describe() const {
    char text[160];
    ::platform::Format(text, sizeof text, "index buffer of %zu bytes, %s (%s pool, %u references)", data_.size(),
                       FormatName(format_), PoolName(pool_), RefCount());
    return text;
}

}  // namespace sw
}  // namespace platform::d3d
