// The data pack's reader. The last byte picks the mount: OpenPack on the
// bytes as a pack file, OpenExePack on them as the program (the pack found
// by its marker), or MergePack of them into a mounted seed pack. Every entry
// is opened, read whole, then read again in 7-byte pieces after seeks: both
// reads are equal and no longer than the entry's size.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/Pack.h"
#include "platform/sys/Fs.h"
#include "platform/sys/Thread.h"
#include "tests/fuzz/Harness.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "pack: %s\n", what.c_str());
    std::abort();
}

void ReadEntries() {
    platform::CsLock lock(file::FileLock());
    file::Storage* pack = file::MountedPack();
    if (!pack) return;
    std::vector<std::string> paths;
    pack->ForEachEntry([&](const std::string& path, const file::PackEntry&) { paths.push_back(path); });
    for (const std::string& path : paths) {
        file::PackHandle* h = pack->OpenFile(path);
        if (!h) continue;
        if (!pack->Owns(h)) Fail("an opened entry is not the pack's: " + path);
        const uint64_t size = h->size;
        std::vector<uint8_t> whole(static_cast<size_t>(size) + 1);
        const size_t got = pack->Read(whole.data(), 1, whole.size());
        if (got > size) Fail("read past the entry's end: " + path);
        whole.resize(got);
        // Again in pieces, from the end backwards to the start and then forwards.
        pack->Seek(0, 2);
        pack->Seek(-static_cast<int64_t>(size), 1);
        std::vector<uint8_t> pieces;
        uint8_t piece[7];
        for (;;) {
            const int64_t at = pack->Tell();
            const size_t n = pack->Read(piece, 1, sizeof piece);
            if (n == 0) break;
            if (pack->Tell() != at + static_cast<int64_t>(n)) Fail("the position moves by another count: " + path);
            pieces.insert(pieces.end(), piece, piece + n);
            if (pieces.size() > size) Fail("pieces read past the entry's end: " + path);
        }
        if (pieces != whole) Fail("the pieces differ from the whole read: " + path);
        if (!pack->IsEof(h)) Fail("not at the end after the last piece: " + path);
        pack->Close(h);
    }
    fuzz::Accept();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    const uint8_t mode = fuzz::TakeLastByte(data, size) % 3;
    const std::string path = fuzz::WriteInput("in/pack.dat", data, size);
    bool mounted = false;
    switch (mode) {
        case 0: mounted = file::OpenPack(path); break;
        case 1:
            platform::SetModulePathOverride(path);
            mounted = file::OpenExePack();
            platform::SetModulePathOverride("");
            break;
        default:
            if (!file::OpenPack(QH_FUZZ_DIR "/base/pack.dat")) Fail("the base pack does not mount");
            mounted = file::MergePack(path);
            break;
    }
    if (mounted) ReadEntries();
    file::ClosePack();
    return 0;
}
