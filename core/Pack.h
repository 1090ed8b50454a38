// The data pack: one file holding a directory of Huffman-coded names and the
// contents of every data file, some of them Huffman-coded too, with one tree
// for the whole pack. It either follows the executable (found by its marker)
// or stands beside it as "qh.dat". The virtual file layer (core/File.h) puts it
// behind the fopen-like operations; everything here runs under the file lock.
//
// Pack layout (little-endian; offsets in the directory are relative to the
// pack's first byte, the "base"):
//   8 bytes  the marker (PackMarker())
//   u32      number of files
//   ...      Huffman tree in preorder: a flag byte per node (bit 0: a 0-child
//            follows, bit 1: a 1-child follows after the 0-child's subtree;
//            0: a leaf, followed by its symbol byte)
//   u32      unused
//   per file: u32 n (bits of the coded name), ceil(n/8) name bytes, u32 coded
//            flag, u32 offset, u32 stored size (bits when coded)
// Bits are taken from each byte least significant first; a 1 bit steps to
// the 1-child.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace file {

class Storage;

// The eight marker bytes a pack begins with. Built at run time, so that no
// object file of the program holds them in a row (a pack appended to the
// executable is found by scanning for them).
std::string PackMarker();

// The offset of the first occurrence of the marker from the stream's current
// position on, or -1. Every byte is a possible start, so a marker right behind
// a false start is found.
int64_t FindPackMarker(FILE* stream);

struct HuffmanNode {
    int symbol = 0;
    int left = -1;   // 0-child, index into the tree; -1 none
    int right = -1;  // 1-child
    bool IsLeaf() const { return left < 0 && right < 0; }
};

struct PackEntry {
    std::string name;          // the last component of its path
    uint64_t offset = 0;       // in its pack file, base added
    uint32_t size = 0;         // stored size: bytes, or bits for coded contents
    bool coded = false;
    Storage* storage = nullptr;  // whose pack file (and tree) holds the contents
};

struct PackDirectory {
    std::string name;
    std::vector<PackEntry> entries;
    std::vector<size_t> subdirectories;  // indices into the storage's directory table
};

// One slot of the global table of open pack entries.
struct PackHandle {
    int64_t position = 0;        // never negative
    uint64_t offset = 0;         // of the entry in its pack file
    uint64_t size = 0;           // bytes (decoded length for coded contents)
    bool coded = false;
    bool inUse = false;          // an open empty entry holds its slot too
    std::vector<uint8_t> decoded;
    Storage* storage = nullptr;  // the entry's own storage
};

constexpr size_t kPackHandleSlots = 1024;
constexpr size_t kPackTreeMaxNodes = 511;  // a full tree over 256 symbols

class Storage {
public:
    Storage();
    virtual ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Opens the path and reads the pack at base 0. False when the file does
    // not open or its directory is damaged.
    bool Open(const std::string& path);
    // Reads a pack at the base and keeps the stream (owned from now on, also
    // on failure). False when the directory is damaged: bad marker, a file
    // count or name length beyond the bytes left, a tree of more than 511
    // nodes or with a leaf root, a name that steps into a missing child, or
    // contents outside the file.
    bool ReadDirectory(FILE* stream, uint64_t base);

    // The entry at the path (lower-cased; '/' and '\\' separate), opened in a
    // free slot; null when there is no such entry, no free slot, or its coded
    // contents do not decode.
    PackHandle* OpenFile(const std::string& path);
    // True when the handle is one of this storage's open handles; it becomes
    // the current one, on which Read, Seek and Tell act.
    bool Owns(const void* handle);
    size_t Read(void* buffer, size_t size, size_t count);
    // Origin 0 start, 1 position, 2 size; another origin changes nothing and
    // answers 0. A position that would become negative answers -1 and changes
    // nothing; positions past the end are allowed.
    int Seek(int64_t offset, int origin);
    int64_t Tell() const;
    bool IsEof(const void* handle) const;
    int Close(const void* handle);  // 0, or -1 for a handle it does not hold

    // Moves the other storage's directory into this one: names present here
    // win ("file exists in pack:%s" is logged). The other storage stays alive,
    // owned by this one, since its entries read from its pack file.
    void Merge(std::unique_ptr<Storage> other);

    // Every entry with its full path ("dir/sub/name"), depth first, in
    // directory order.
    void ForEachEntry(const std::function<void(const std::string& path, const PackEntry& entry)>& fn) const;

    const std::vector<PackDirectory>& Directories() const { return dirs_; }  // [0] is the root
    const std::vector<HuffmanNode>& Tree() const { return tree_; }

private:
    bool ReadTree(uint64_t& pos);
    bool DecodeBits(uint64_t bits, std::vector<uint8_t>& out, uint64_t* pos);
    PackEntry& AddFile(const std::string& path);
    size_t GetSubdirectory(size_t dir, const std::string& name);
    size_t FindSubdirectory(size_t dir, const std::string& name) const;
    size_t CopyDirectory(const Storage& from, size_t theirs, size_t parent);
    void MergeFile(size_t dir, const PackEntry& entry);
    bool Position(PackHandle* handle);
    void Release(PackHandle* handle);

    std::vector<PackDirectory> dirs_;
    std::vector<HuffmanNode> tree_;
    std::vector<PackHandle*> open_;
    PackHandle* current_ = nullptr;
    PackHandle* positioned_ = nullptr;  // the handle the pack file is positioned for
    FILE* file_ = nullptr;
    uint64_t fileSize_ = 0;
    std::vector<std::unique_ptr<Storage>> merged_;
};

// The mounted pack, or null (then every file is looked for on disk only).
// Callers outside the file layer hold the file lock (file::FileLock()).
Storage* MountedPack();

// Mounting, run by the entry point before the application exists. A damaged
// pack is reported on the debug output as "bad pack:<path>" and leaves no
// pack mounted; a missing one says nothing.
bool OpenExePack();                                // a pack appended to the executable
bool OpenPack(const std::string& path = "qh.dat");  // a pack file (relative to the working folder)
bool MergePack(const std::string& path);           // a further pack into the mounted one
void ClosePack();                                  // also deletes merged packs

}  // namespace file
