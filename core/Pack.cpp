/*
 * Reads pack files and serves the entries in them through handles. OpenPack, OpenExePack and
 * MergePack read a pack's directory and Huffman tree into a Storage; OpenFile looks a path up
 * there and fills a handle from a fixed pool. Read, Seek and Tell work on the storage's current
 * handle, which OpenFile or Owns selects, so a caller that switches handles goes through Owns
 * first. Handles of one pack share its single stream, and positioned_ names the handle the stream
 * currently stands at. Coded entries are decoded whole on opening and then read from memory.
 */
#include "core/Pack.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/File.h"
#include "core/Log.h"
#include "platform/sys/Diag.h"
#include "platform/sys/Fs.h"
#include "platform/sys/Thread.h"

namespace file {

namespace {

// One pool for all storages. A handle given to a caller is a pointer into this array, and when
// every slot is in use OpenFile returns null.
PackHandle g_handles[kPackHandleSlots];
Storage* g_mounted = nullptr;

constexpr size_t npos = static_cast<size_t>(-1);

// The marker kept masked: the program must never hold its eight bytes in a
// row, or the scan for an appended pack would find the program itself. The
// volatile read keeps the compiler from folding the bytes back together.
constexpr uint8_t kMarkerMask = 0xA5;
const volatile uint8_t kMaskedMarker[8] = {
    'P' ^ kMarkerMask, 'A' ^ kMarkerMask, 'C' ^ kMarkerMask, 'K' ^ kMarkerMask,
    'F' ^ kMarkerMask, 'I' ^ kMarkerMask, 'L' ^ kMarkerMask, 'E' ^ kMarkerMask,
};

PackHandle* AllocHandle() {
    for (PackHandle& slot : g_handles)
        if (!slot.inUse) return &slot;
    return nullptr;
}

// pos moves only when all n bytes arrive. The directory reader relies on it to know how much of
// the file is left.
bool ReadBytes(FILE* f, void* out, size_t n, uint64_t& pos) {
    if (n == 0) return true;
    if (std::fread(out, 1, n, f) != n) return false;
    pos += n;
    return true;
}

bool ReadU32(FILE* f, uint32_t& value, uint64_t& pos) {
    uint8_t b[4];
    if (!ReadBytes(f, b, 4, pos)) return false;
    // Least significant byte first, whatever the machine's own order: bytes 1, 2, 0, 0 give 513.
    value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
            static_cast<uint32_t>(b[3]) << 24;
    return true;
}

bool SeekTo(FILE* f, uint64_t offset) {
    // fseek takes a long, which has 32 bits on Windows; a larger offset is refused instead of
    // wrapping to a wrong place.
    if (offset > static_cast<uint64_t>(std::numeric_limits<long>::max())) return false;
    return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
}

// Decodes bits (least significant first in each byte) through the tree. A leaf
// met before a bit emits its symbol and restarts at the root; the node reached
// after the last bit emits when it is a leaf. False when a bit asks for a
// child the tree lacks.
bool DecodeBuffer(const std::vector<HuffmanNode>& tree, const uint8_t* in, uint64_t bits,
                  std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(static_cast<size_t>(bits / 8));  // a typical text codes in fewer than 8 bits a byte
    if (tree.empty()) return bits == 0;
    int node = 0;
    // A symbol is emitted one step late, when the bit after its code is read. With leaf 'a' on the
    // 0 side and 'b' on the 1 side, byte 0x02 and 2 bits: the first bit, 0, reaches 'a'; the
    // second, 1, emits 'a' and goes from the root to 'b'; the check after the loop emits 'b'.
    for (uint64_t i = 0; i < bits; ++i) {
        const HuffmanNode* n = &tree[static_cast<size_t>(node)];
        if (n->IsLeaf()) {
            out.push_back(static_cast<uint8_t>(n->symbol));
            n = &tree[0];
        }
        const int next = ((in[i >> 3] >> (i & 7)) & 1) ? n->right : n->left;
        if (next < 0) return false;
        node = next;
    }
    // Bits that run out on an inner node emit nothing and still count as success.
    if (bits > 0 && tree[static_cast<size_t>(node)].IsLeaf())
        out.push_back(static_cast<uint8_t>(tree[static_cast<size_t>(node)].symbol));
    return true;
}

void BadPack(const std::string& path) { platform::DebugOutput(DebugFormat("bad pack:%s\n", path.c_str())); }

}  // namespace

std::string PackMarker() {
    std::string marker(8, '\0');
    for (size_t i = 0; i < 8; ++i) marker[i] = static_cast<char>(kMaskedMarker[i] ^ kMarkerMask);
    return marker;
}

// Searches from the stream's current position and returns the marker's offset from the start of
// the file, or -1. The stream is left wherever reading stopped, so the caller must seek before
// using it.
int64_t FindPackMarker(FILE* stream) {
    const std::string marker = PackMarker();
    const long start = std::ftell(stream);
    if (start < 0) return -1;
    constexpr size_t kChunk = 1 << 16;
    // One byte less than the marker: enough to join a marker split across two reads, and too short
    // to hold a whole one that was already searched for.
    const size_t overlap = marker.size() - 1;
    std::vector<char> buffer(kChunk + overlap);
    size_t kept = 0;
    int64_t bufferStart = start;  // file offset of buffer[0]
    for (;;) {
        const size_t got = std::fread(buffer.data() + kept, 1, kChunk, stream);
        if (got == 0) return -1;
        const size_t total = kept + got;
        const size_t at = std::string_view(buffer.data(), total).find(marker);
        if (at != std::string_view::npos) return bufferStart + static_cast<int64_t>(at);
        // Keep the tail that could still start a marker.
        kept = std::min(total, overlap);
        std::memmove(buffer.data(), buffer.data() + total - kept, kept);
        // Keeps bufferStart matched to buffer[0]: after a full first chunk of 65536 bytes, 7 are
        // kept and it rises by 65529.
        bufferStart += static_cast<int64_t>(total - kept);
    }
}

// Directories refer to each other by index into dirs_, since growing the vector moves them. Index
// 0 is the root, where every path lookup starts.
Storage::Storage() { dirs_.push_back(PackDirectory{"root", {}, {}}); }

Storage::~Storage() {
    // A handle may belong to a merged storage, and Release writes to that storage. This works
    // because the members, merged_ among them, are destroyed only after this body.
    for (PackHandle* h : open_) Release(h);
    open_.clear();
    if (file_) std::fclose(file_);
}

bool Storage::Open(const std::string& path) {
    FILE* f = platform::Open(path, "rb");
    if (!f) return false;
    return ReadDirectory(f, 0);
}

// Each node is a flag byte. Zero means a leaf, followed by its symbol; otherwise bit 0 announces a
// left child and bit 1 a right one. The bytes 3, 0, 'a', 0, 'b' give a root with leaf 'a' on the
// left and 'b' on the right.
bool Storage::ReadTree(uint64_t& pos) {
    // Preorder, without recursion: a node's 1-child waits on the stack while
    // its 0-child's subtree is read.
    tree_.clear();
    std::vector<int> pendingRight;
    auto newNode = [this]() -> int {
        // The limit ends the reading of a damaged tree that keeps announcing children.
        if (tree_.size() >= kPackTreeMaxNodes) return -1;
        tree_.emplace_back();
        return static_cast<int>(tree_.size() - 1);
    };
    int current = newNode();
    for (;;) {
        if (current >= 0) {
            uint8_t flag;
            if (!ReadBytes(file_, &flag, 1, pos)) return false;
            if (flag == 0) {
                uint8_t symbol;
                if (!ReadBytes(file_, &symbol, 1, pos)) return false;
                tree_[static_cast<size_t>(current)].symbol = symbol;
                current = -1;
            } else {
                if (flag & 2) pendingRight.push_back(current);
                if (flag & 1) {
                    const int left = newNode();
                    if (left < 0) return false;
                    // The node is looked up again by index because newNode may have moved the
                    // vector's storage.
                    tree_[static_cast<size_t>(current)].left = left;
                    current = left;
                } else {
                    current = -1;
                }
            }
        } else {
            if (pendingRight.empty()) break;
            const int parent = pendingRight.back();
            pendingRight.pop_back();
            const int right = newNode();
            if (right < 0) return false;
            tree_[static_cast<size_t>(parent)].right = right;
            current = right;
        }
    }
    // A leaf root cannot step anywhere: no bit string could be decoded.
    return !tree_[0].IsLeaf();
}

// Reads from wherever the stream stands, rounded up to whole bytes: 9 bits take 2. pos may be null
// when the caller keeps no count, as OpenFile does.
bool Storage::DecodeBits(uint64_t bits, std::vector<uint8_t>& out, uint64_t* pos) {
    const uint64_t bytes = (bits + 7) / 8;
    std::vector<uint8_t> in(static_cast<size_t>(bytes));
    uint64_t dummy = 0;
    if (!ReadBytes(file_, in.data(), in.size(), pos ? *pos : dummy)) return false;
    return DecodeBuffer(tree_, in.data(), bits, out);
}

// Expects at base the marker, a record count, the tree and one unused number, then the records:
// the name's length in bits, the coded name, the coded flag, the offset and the size. On false the
// directory may be partly filled, so the storage should be discarded; its destructor closes the
// stream.
bool Storage::ReadDirectory(FILE* stream, uint64_t base) {
    if (file_ && file_ != stream) std::fclose(file_);
    file_ = stream;
    positioned_ = nullptr;
    dirs_.assign(1, PackDirectory{"root", {}, {}});
    tree_.clear();
    if (!file_) return false;

    if (std::fseek(file_, 0, SEEK_END) != 0) return false;
    const long end = std::ftell(file_);
    if (end < 0) return false;
    fileSize_ = static_cast<uint64_t>(end);
    if (base > fileSize_ || !SeekTo(file_, base)) return false;
    uint64_t pos = base;

    char signature[8];
    if (!ReadBytes(file_, signature, sizeof signature, pos)) return false;
    if (std::string(signature, sizeof signature) != PackMarker()) return false;
    uint32_t count;
    if (!ReadU32(file_, count, pos)) return false;
    // Every directory record takes at least 16 bytes.
    if (count > (fileSize_ - pos) / 16) return false;
    if (!ReadTree(pos)) return false;
    uint32_t unused;
    if (!ReadU32(file_, unused, pos)) return false;

    std::vector<uint8_t> name;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bits;
        if (!ReadU32(file_, bits, pos)) return false;
        // Checked before DecodeBits sizes its buffer from this number; a damaged length could
        // otherwise ask for half a gigabyte.
        if (bits > (fileSize_ - pos) * 8) return false;
        if (!DecodeBits(bits, name, &pos)) return false;
        uint32_t coded, offset, size;
        if (!ReadU32(file_, coded, pos) || !ReadU32(file_, offset, pos) || !ReadU32(file_, size, pos)) return false;
        // Offsets count from the marker, not from the start of the file. For a pack appended to a
        // program at 1000, offset 64 means 1064.
        const uint64_t at = base + offset;
        // For a coded entry the size counts bits, for a plain one bytes: a coded size of 20
        // occupies 3 bytes.
        const uint64_t stored = coded ? (static_cast<uint64_t>(size) + 7) / 8 : size;
        // The order matters: once at is known to lie within the file, the subtraction cannot wrap
        // below zero.
        if (at > fileSize_ || stored > fileSize_ - at) return false;
        // The reference points into a vector that the next AddFile may move, so the fields are
        // filled at once.
        PackEntry& entry = AddFile(std::string(name.begin(), name.end()));
        entry.offset = at;
        entry.size = size;
        entry.coded = coded != 0;
        entry.storage = this;
    }
    return true;
}

size_t Storage::FindSubdirectory(size_t dir, const std::string& name) const {
    for (size_t sub : dirs_[dir].subdirectories)
        if (dirs_[sub].name == name) return sub;
    return npos;
}

size_t Storage::GetSubdirectory(size_t dir, const std::string& name) {
    size_t sub = FindSubdirectory(dir, name);
    if (sub != npos) return sub;
    dirs_.push_back(PackDirectory{name, {}, {}});
    sub = dirs_.size() - 1;
    // Indexed only after the push_back above, which may have moved every directory.
    dirs_[dir].subdirectories.push_back(sub);
    return sub;
}

PackEntry& Storage::AddFile(const std::string& path) {
    size_t dir = 0;
    std::string name;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            dir = GetSubdirectory(dir, name);
            name.clear();
        } else {
            name += c;
        }
    }
    dirs_[dir].entries.push_back(PackEntry{name, 0, 0, false, this});
    return dirs_[dir].entries.back();
}

PackHandle* Storage::OpenFile(const std::string& path) {
    size_t dir = 0;
    std::string name;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            dir = FindSubdirectory(dir, name);
            if (dir == npos) return nullptr;
            name.clear();
        } else {
            // Only the requested path is lowered, not the stored names, so an entry with capitals
            // in its name or directories cannot be found.
            name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    const PackEntry* entry = nullptr;
    for (const PackEntry& e : dirs_[dir].entries) {
        if (e.name == name) {
            entry = &e;
            break;
        }
    }
    if (!entry) return nullptr;

    PackHandle* h = AllocHandle();
    if (!h) return nullptr;
    h->inUse = true;
    h->position = 0;
    h->offset = entry->offset;
    h->size = entry->size;
    h->coded = entry->coded;
    h->decoded.clear();
    h->storage = entry->storage;
    // Registered before any decoding, so that the failure path below can undo everything with
    // Close.
    open_.push_back(h);
    current_ = h;

    Storage* owner = entry->storage;
    if (entry->coded) {
        // Decoded whole, through the pack file and tree the entry came from.
        owner->positioned_ = nullptr;
        std::vector<uint8_t> decoded;
        if (!SeekTo(owner->file_, entry->offset) || !owner->DecodeBits(entry->size, decoded, nullptr)) {
            Close(h);
            return nullptr;
        }
        h->decoded = std::move(decoded);
        // From here on the size counts decoded bytes; until now it was the number of coded bits.
        h->size = h->decoded.size();
    } else {
        // A failed seek does not fail the open: the null makes Position try again at the first
        // read.
        owner->positioned_ = SeekTo(owner->file_, entry->offset) ? h : nullptr;
    }
    return h;
}

// More than a query: a match also becomes the current handle, the one Read, Seek and Tell act on.
bool Storage::Owns(const void* handle) {
    if (!handle) return false;
    if (handle == current_) return true;
    for (PackHandle* h : open_) {
        if (h == handle) {
            current_ = h;
            return true;
        }
    }
    return false;
}

// Seeks only when another handle, or a failure, has taken the stream elsewhere. Any code that
// moves the stream must therefore update positioned_, or a handle would read from the wrong place.
bool Storage::Position(PackHandle* h) {
    Storage* owner = h->storage;
    if (owner->positioned_ == h) return true;
    const uint64_t at = h->offset + static_cast<uint64_t>(h->position);
    owner->positioned_ = SeekTo(owner->file_, at) ? h : nullptr;
    return owner->positioned_ == h;
}

size_t Storage::Read(void* buffer, size_t size, size_t count) {
    PackHandle* h = current_;
    if (!h || size == 0 || count == 0) return 0;
    const uint64_t p = static_cast<uint64_t>(h->position);
    // Seek allows positions past the end, so this test must come before the subtraction below.
    if (p >= h->size) return 0;
    // Whole items only. With 100 bytes, position 90 and items of 4, two items are read and the
    // position becomes 98; the next such call gives 0. The cap also keeps count * size from
    // overflowing.
    count = static_cast<size_t>(std::min<uint64_t>(count, (h->size - p) / size));
    if (count == 0) return 0;
    const size_t bytes = count * size;
    if (h->coded) {
        std::memcpy(buffer, h->decoded.data() + p, bytes);
        h->position += static_cast<int64_t>(bytes);
        return count;
    }
    if (!Position(h)) return 0;
    Storage* owner = h->storage;
    const size_t got = std::fread(buffer, 1, bytes, owner->file_);
    // The position follows the bytes actually delivered.
    h->position += static_cast<int64_t>(got);
    // After a short read the stream's place is no longer relied on, and the next read seeks first.
    if (got != bytes) owner->positioned_ = nullptr;
    return got / size;
}

int Storage::Seek(int64_t offset, int origin) {
    PackHandle* h = current_;
    if (!h) return -1;
    int64_t base;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = h->position; break;
        case 2: base = static_cast<int64_t>(h->size); break;
        // An unknown origin changes nothing and still reports success.
        default: return 0;
    }
    int64_t next;
    if (__builtin_add_overflow(base, offset, &next) || next < 0) return -1;
    // Keeps offset plus position within the signed 64-bit range, so the sum in Position cannot
    // overflow.
    if (static_cast<uint64_t>(next) > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - h->offset)
        return -1;
    h->position = next;
    if (h->coded) return 0;
    Storage* owner = h->storage;
    // The position has changed, so the stream no longer matches this handle; without the reset
    // Position would return early and skip the seek.
    owner->positioned_ = nullptr;
    return Position(h) ? 0 : -1;
}

int64_t Storage::Tell() const { return current_ ? current_->position : -1; }

// True as soon as the position reaches the end, whereas feof needs a read to have failed first.
// Unlike Owns, it leaves the current handle alone.
bool Storage::IsEof(const void* handle) const {
    for (const PackHandle* h : open_)
        if (h == handle) return static_cast<uint64_t>(h->position) >= h->size;
    return false;
}

void Storage::Release(PackHandle* h) {
    if (h->storage && h->storage->positioned_ == h) h->storage->positioned_ = nullptr;
    h->inUse = false;
    h->position = 0;
    h->size = 0;
    h->storage = nullptr;
    // The swap gives the memory back; clear() would leave the capacity held by the pool slot.
    std::vector<uint8_t>().swap(h->decoded);
}

int Storage::Close(const void* handle) {
    auto it = std::find(open_.begin(), open_.end(), handle);
    if (it == open_.end()) return -1;
    PackHandle* h = *it;
    open_.erase(it);
    // With no current handle, Read returns 0 and Seek and Tell return -1 until OpenFile or Owns
    // selects another.
    if (current_ == h) current_ = nullptr;
    Release(h);
    return 0;
}

// The entry already present wins, so a merged pack can add files but not replace them.
void Storage::MergeFile(size_t dir, const PackEntry& entry) {
    for (const PackEntry& e : dirs_[dir].entries) {
        if (e.name == entry.name) {
            LogPrintf("file exists in pack:%s", entry.name.c_str());
            return;
        }
    }
    dirs_[dir].entries.push_back(entry);
}

size_t Storage::CopyDirectory(const Storage& from, size_t theirs, size_t parent) {
    // A whole subtree of the other storage, appended under parent.
    struct Pair {
        size_t theirs;
        size_t parent;
    };
    size_t top = npos;
    std::vector<Pair> work{{theirs, parent}};
    while (!work.empty()) {
        const Pair p = work.back();
        work.pop_back();
        const PackDirectory& src = from.dirs_[p.theirs];
        // The copied entries keep their storage pointer, so they are still read through the other
        // pack's stream and tree.
        dirs_.push_back(PackDirectory{src.name, src.entries, {}});
        const size_t made = dirs_.size() - 1;
        dirs_[p.parent].subdirectories.push_back(made);
        if (top == npos) top = made;
        // Pushed in reverse so the copies keep the source order.
        for (auto it = src.subdirectories.rbegin(); it != src.subdirectories.rend(); ++it)
            work.push_back({*it, made});
    }
    return top;
}

void Storage::Merge(std::unique_ptr<Storage> other) {
    if (!other || other.get() == this) return;
    Storage* o = other.get();
    // Ownership is taken first and kept for this storage's lifetime, because the entries merged
    // below point back into the other one.
    merged_.push_back(std::move(other));
    struct Frame {
        size_t mine;
        size_t theirs;
        size_t next;
    };
    // Walks pairs of directories with the same path in both packs. A subdirectory found on both
    // sides is entered, one found only in the other pack is copied whole, and a pair's own entries
    // are merged after its subdirectories.
    std::vector<Frame> stack{{0, 0, 0}};
    while (!stack.empty()) {
        // A copy, because the push_back below may move the stack's frames.
        const Frame f = stack.back();
        const PackDirectory& t = o->dirs_[f.theirs];
        if (f.next < t.subdirectories.size()) {
            stack.back().next++;
            const size_t sub = t.subdirectories[f.next];
            const size_t match = FindSubdirectory(f.mine, o->dirs_[sub].name);
            if (match != npos)
                stack.push_back({match, sub, 0});
            else
                CopyDirectory(*o, sub, f.mine);
            continue;
        }
        for (const PackEntry& e : t.entries) MergeFile(f.mine, e);
        stack.pop_back();
    }
    PackDirectory& root = o->dirs_[0];
    // Only the directory root is emptied; the other storage's stream and tree stay in use for the
    // merged entries.
    root.entries.clear();
    root.subdirectories.clear();
    root.name.clear();
}

// Visits a directory's entries before its subdirectories, in stored order. Paths are joined with
// "/" and leave out the root's name, as in "gfx/ui/a.txt".
void Storage::ForEachEntry(const std::function<void(const std::string&, const PackEntry&)>& fn) const {
    struct Item {
        size_t dir;
        std::string prefix;
    };
    std::vector<Item> work{{0, ""}};
    while (!work.empty()) {
        Item item = std::move(work.back());
        work.pop_back();
        const PackDirectory& d = dirs_[item.dir];
        for (const PackEntry& e : d.entries) fn(item.prefix + e.name, e);
        for (auto it = d.subdirectories.rbegin(); it != d.subdirectories.rend(); ++it)
            work.push_back({*it, item.prefix + dirs_[*it].name + "/"});
    }
}

// Null when nothing is mounted. The pointer is good only until the next successful open or
// ClosePack, which delete the storage.
Storage* MountedPack() { return g_mounted; }

namespace {

// The directory of the pack in f (whose data starts at base); null, logged,
// when it is not a pack we can read. The storage owns f either way.
std::unique_ptr<Storage> ReadPack(FILE* f, uint64_t base, const std::string& path) {
    auto storage = std::make_unique<Storage>();
    if (!storage->ReadDirectory(f, base)) {
        BadPack(path);
        return nullptr;
    }
    return storage;
}

}  // namespace

bool OpenExePack() {
    platform::CsLock lock(FileLock());
    const std::string path = platform::ModulePath();
    FILE* f = path.empty() ? nullptr : platform::Open(path, "rb");
    if (!f) return false;
    const int64_t base = FindPackMarker(f);
    if (base < 0) {
        // Closed by hand because no storage owns the stream yet; once passed to ReadPack it is
        // closed by the storage.
        std::fclose(f);
        return false;
    }
    auto storage = ReadPack(f, static_cast<uint64_t>(base), path);
    if (!storage) return false;
    // The old pack goes only after the new one has been read, so a failed open leaves it mounted.
    // Deleting it also releases the handles still open on it.
    delete g_mounted;
    g_mounted = storage.release();
    return true;
}

bool OpenPack(const std::string& path) {
    platform::CsLock lock(FileLock());
    FILE* f = platform::Open(path, "rb");
    if (!f) return false;
    auto storage = ReadPack(f, 0, path);
    if (!storage) return false;
    delete g_mounted;
    g_mounted = storage.release();
    return true;
}

bool MergePack(const std::string& path) {
    platform::CsLock lock(FileLock());
    // There must be a mounted pack to merge into; this never mounts one itself.
    if (!g_mounted) return false;
    FILE* f = platform::Open(path, "rb");
    if (!f) return false;
    auto storage = ReadPack(f, 0, path);
    if (!storage) return false;
    g_mounted->Merge(std::move(storage));
    return true;
}

void ClosePack() {
    platform::CsLock lock(FileLock());
    // Frees the merged packs too and returns the storage's open handles to the pool, so callers
    // must not use those handles afterwards.
    delete g_mounted;
    g_mounted = nullptr;
}

}  // namespace file
