// Pixel memory of surfaces and the device's resource bookkeeping.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/d3d/D3D.h"

namespace platform::d3d::sw {

#if defined(__SANITIZE_ADDRESS__)
#define QH_GUARDED_STORES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QH_GUARDED_STORES 1
#endif
#endif
#ifdef QH_GUARDED_STORES
inline constexpr bool kGuardedStores = true;
#else
inline constexpr bool kGuardedStores = false;
#endif

// Memory of colour words, always zero when new. A large block is whole pages
// of a mapping of its own: pages nothing writes (a texture's padding beyond
// its picture and repeated edge) are never made resident (a read sees the
// system's shared zero page; the mapping takes no huge pages, which would make
// its padding resident 2 MiB at a time), and a freed block goes back to the
// system at once instead of staying in the allocator's heap. Small blocks come
// from the heap. Null when the memory cannot be had.
//
// In AddressSanitizer builds (kGuardedStores) a mapped block lies against a
// page nothing may touch that follows its pages, and the bytes of its pages
// outside it are poisoned: an overrun of any store is reported, as the heap's
// blocks are, instead of landing in the store mapped after it. What becomes
// resident is the same: the pages written (the guard page never is).
void* AllocateStoreMemory(size_t bytes);
void FreeStoreMemory(void* memory, size_t bytes);
// The same memory for what is no surface's pixels (the picking record's
// planes): not counted in HeldStoreBytes.
void* AllocateZeroMemory(size_t bytes);
void FreeZeroMemory(void* memory, size_t bytes);
// Bytes of every store's words, colour and depth, held now (StoreBytes in D3D.h).
size_t HeldStoreBytes();

// A vector's allocator over that memory. Value-initialised words are not
// written: a new block is zero already. (A vector grown again within its
// capacity keeps the words it had there: only FreshColour does that, and its
// next use overwrites them.)
// Counted: a surface's words (HeldStoreBytes counts them).
template <class T, bool Counted = true>
struct StoreAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = StoreAllocator<U, Counted>;
    };
    StoreAllocator() = default;
    template <class U>
    StoreAllocator(const StoreAllocator<U, Counted>&) noexcept {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        void* memory = Counted ? AllocateStoreMemory(n * sizeof(T)) : AllocateZeroMemory(n * sizeof(T));
        if (!memory) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t n) noexcept {
        if (Counted) FreeStoreMemory(memory, n * sizeof(T));
        else FreeZeroMemory(memory, n * sizeof(T));
    }
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class A, class... More>
    void construct(U* at, A&& first, More&&... more) {
        ::new (static_cast<void*>(at)) U(std::forward<A>(first), std::forward<More>(more)...);
    }
    template <class U>
    bool operator==(const StoreAllocator<U, Counted>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const StoreAllocator<U, Counted>&) const noexcept { return false; }
};
using ColourWords = std::vector<uint32_t, StoreAllocator<uint32_t>>;
// A picking record's planes, a word for each pixel of a target: made for
// every target of every frame that records picking, and mostly written in
// part, so a new one is zero without a write (its untouched pages never
// become resident).
using PickTags = std::vector<uint64_t, StoreAllocator<uint64_t, false>>;
using PickWords = std::vector<uint32_t, StoreAllocator<uint32_t, false>>;
// Depth values in the same memory: a depth store nothing has needed yet keeps
// its pages untouched (its fill value waits, see PixelStore::depthFillPending).
using DepthWords = std::vector<uint16_t, StoreAllocator<uint16_t>>;

// Colour pixels: 32-bit ARGB words whatever the format; writes are quantized
// to the format (see Quantize). Depth: 16-bit values, 0xFFFF the farthest.
// Recorded draws hold the stores they read and write by shared pointer, so a
// texture released before its draws are replayed keeps its pixels until then.
struct PixelStore {
    int width = 0;
    int height = 0;
    Format format = D3DFMT_UNKNOWN;
    ColourWords colour;
    // A texture keeps only the top-left part of its texels that locks have
    // reached (a padded picture: the picture and its repeated edge), so that
    // its memory is what it shows: partWidth x partHeight words, a row
    // Columns() words apart. A texel past the part reads as the part's last
    // column or row (Texel), which then holds what a new store holds there.
    // 0: the whole store (render targets, back buffers, depth).
    int partWidth = 0, partHeight = 0;
    // Set when a draw is recorded that samples this store: from then on a
    // replay may read colour while another thread locks it.
    std::atomic<bool> sampled{false};
    DepthWords depth;
    // Recorded, not yet replayed draws that use this store: a lock on the
    // device's thread replays them first.
    std::atomic<int> pendingUses{0};
    // Depth stores: every value equals uniformDepth (as cleared, nothing written
    // since) as far as the draws recorded so far go. Kept on the device's thread.
    bool depthUniform = false;
    uint16_t uniformDepth = 0;
    // Back buffers: the last presented frame. Present swaps it with colour
    // instead of copying; colour then holds an older frame (colourStale) and
    // gets the presented one back before anything reads or writes it, unless
    // the next use overwrites it whole. Kept on the device's thread.
    ColourWords presented;
    bool colourStale = false;
    // While colour is stale it differs from presented only in rows
    // [staleY0, staleY1): the rows the one change between the two frames
    // touched (all rows when that is not known).
    int staleY0 = 0, staleY1 = 0;
    // The version presented was taken at (Present).
    uint64_t presentedVersion = ~uint64_t(0);
    // Depth stores: a whole clear that no draw has needed yet; its value goes
    // in when one does (see SwDevice::Flush). Kept on the device's thread.
    bool depthFillPending = false;
    uint16_t depthFillValue = 0xFFFF;
    // A whole lock off the device's thread that wrote past the part leaves the
    // whole layout here instead of in colour: a replay on a band thread may be
    // reading the part, and freeing it under the replay could fault, as could
    // the replay reading the old block with the new layout's rows. The
    // device's thread moves colour to it before it next replays (Registry::
    // TakeLayoutMoves) and any lock that may move the part does; a lock off
    // the device's thread starts from it. Empty otherwise.
    ColourWords pendingWhole;
    // Held by whatever reads or changes the layout (colour's block, the part,
    // pendingWhole) off the device's replay: locks and unlocks, and the move
    // to the whole layout. Replays do not take it: nothing moves while one runs.
    std::mutex layoutMutex;
    // Changes whenever the pixels may: a replay that writes them, a lock and
    // its unlock (on any thread). A flush that repeats one already replayed
    // over the same versions is not replayed again (SwDevice::Flush).
    std::atomic<uint64_t> version{0};
    // The last change of the pixels: the version before it, and the rows it
    // may have touched, [changedY0, changedY1). kUnknownChange when it is not
    // known (a lock: the caller writes what it likes). Set before the
    // version moves on.
    static constexpr uint64_t kUnknownChange = ~uint64_t(0);
    std::atomic<uint64_t> changedFrom{kUnknownChange};
    int changedY0 = 0, changedY1 = 0;

    bool IsDepth() const { return format == D3DFMT_D16; }
    // The words a row of colour holds, and its rows.
    int Columns() const { return partWidth ? partWidth : width; }
    int Rows() const { return partHeight ? partHeight : height; }
    // The texel at (x, y), 0 <= x < width, 0 <= y < height.
    uint32_t Texel(int64_t x, int64_t y) const {
        const int64_t columns = Columns();
        return colour[static_cast<size_t>(std::min<int64_t>(y, Rows() - 1) * columns +
                                          std::min<int64_t>(x, columns - 1))];
    }
    // The texels a lock may write in place: the part less the column and row
    // that stand for the texels past it.
    int WritableWidth() const { return Columns() - (Columns() < width ? 1 : 0); }
    int WritableHeight() const { return Rows() - (Rows() < height ? 1 : 0); }
    // colour as it stood at the last present, when it is stale: only the
    // rows where the two differ are copied.
    void RefreshColour() {
        if (!colourStale) return;
        if (colour.size() != presented.size()) {
            colour = presented;
        } else {
            const int y0 = std::clamp(staleY0, 0, height), y1 = std::clamp(staleY1, y0, height);
            std::copy(presented.begin() + static_cast<ptrdiff_t>(y0) * width,
                      presented.begin() + static_cast<ptrdiff_t>(y1) * width,
                      colour.begin() + static_cast<ptrdiff_t>(y0) * width);
        }
        colourStale = false;
    }
    void FillPendingDepth() {
        if (!depthFillPending) return;
        std::fill(depth.begin(), depth.end(), depthFillValue);
        depthFillPending = false;
    }
    // The next use writes every pixel: colour needs its size only.
    void FreshColour() {
        colour.resize(presented.size());
        colourStale = false;
    }
};
using StorePtr = std::shared_ptr<PixelStore>;

// keepPart: a texture's store that keeps only the part its locks reach
// (nothing yet: every texel reads as a new store's).
StorePtr MakeColourStore(int width, int height, Format format, bool keepPart = false);
// The store's texels, width x height, a row width words apart.
void ReadWhole(const PixelStore& store, uint32_t* out);
// Keeps at least the writable part [0, width) x [0, height) (clamped to the
// store), the texels it holds unchanged. Only where no replay may be reading
// the store (see SwSurface::LockRect).
void GrowPart(PixelStore& store, int width, int height);
// The store takes the whole layout waiting in pendingWhole, if any. Only
// where no replay may be reading the store; under its layoutMutex.
void TakePendingWhole(PixelStore& store);
StorePtr MakeDepthStore(int width, int height);

// The value a surface of this format keeps for a written ARGB word: alpha 0xFF
// for formats without alpha, 5/6-bit channels rounded and widened again.
uint32_t Quantize(uint32_t argb, Format format);
// Quantizes a rectangle in place (after a lock, before a draw reads it).
void QuantizeRect(PixelStore& store, int x0, int y0, int x1, int y1);
// The same over words a row `columns` words apart.
void QuantizeWords(uint32_t* words, int columns, Format format, int x0, int y0, int x1, int y1);

class SwDevice;

// A resource the device keeps track of, for Reset's check and its log lines.
class Tracked {
public:
    virtual ~Tracked() = default;
    virtual Pool TrackedPool() const = 0;
    virtual std::string Describe() const = 0;
    virtual uint32_t TrackedRefs() const = 0;
    virtual bool UsesStore(const PixelStore* store) const = 0;
};

// Shared by a device and its resources; resources may outlive the device (the
// renderer releases its buffers after the device) and may be created and
// released on a loading thread while the device's thread renders.
struct Registry {
    std::mutex mutex;
    std::vector<Tracked*> resources;
    SwDevice* device = nullptr;  // null once the device is gone
    std::thread::id deviceThread;

    void Add(Tracked* t);
    void Remove(Tracked* t);
    // Replays the device's recorded draws when called on the device's thread
    // and the store is used by one of them (with raster off, draws that only
    // sample it are given a copy of it instead: SwDevice::GiveSampledCopy).
    void FlushIfPending(const PixelStore& store);
    // A texture's or a depth surface's store whose owner is gone: called on the device's thread,
    // the device drops the replays it kept to recognise a repeat that use it.
    // No later flush can name the store, so they would never repeat, and they
    // kept its memory until they were pushed out.
    void Forget(const PixelStore& store);

    // Stores whose whole layout waits for the device's thread
    // (PixelStore::pendingWhole). Under mutex.
    std::vector<StorePtr> layoutMoves;
    // Lists the store for the device's thread; false when the device is gone
    // (no replay can read the store any more: the caller moves it at once).
    bool QueueLayoutMove(StorePtr store);
    // The device's thread, where no replay runs (before a flush replays, and
    // when the device goes): every listed store takes its whole layout.
    void TakeLayoutMoves();
};
using RegistryPtr = std::shared_ptr<Registry>;

}  // namespace platform::d3d::sw
