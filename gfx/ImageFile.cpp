/*
 * Chooses a decoder by the extension found in a path and gives back either the pixels or just the
 * picture's size. Both entry points refuse an empty path, then ask KindOf for the kind. Pixels
 * come from Decode, which opens the file, runs one decoder, lets MergeCompanionAlpha write into a
 * JPEG's pixels and closes the file. Sizes of DDS and PNG files are read from their headers; the
 * other kinds, and a PNG with a refused header, go through the same Decode without companions and
 * the pixels are dropped. Nothing is kept between calls.
 */
#include "gfx/ImageFile.h"

#include <cstring>
#include <new>
#include <string>

#include "core/File.h"
#include "core/Log.h"
#include "gfx/ImageDecoders.h"

namespace {

enum class ImageKind { kNone, kTga, kDds, kPng, kJpg, kPsd };

// The order of these tests is the precedence between extensions. The answer kJpg also guarantees
// that ".jpg" occurs in the path, which MergeCompanionAlpha relies on.
ImageKind KindOf(const char* path) {
    if (std::strstr(path, ".tga")) return ImageKind::kTga;
    if (std::strstr(path, ".dds")) return ImageKind::kDds;
    if (std::strstr(path, ".png")) return ImageKind::kPng;
    if (std::strstr(path, ".jpg")) return ImageKind::kJpg;
    if (std::strstr(path, ".psd")) return ImageKind::kPsd;
    return ImageKind::kNone;
}

// The 4-byte magic and the 124-byte header structure that follows it.
constexpr long kDdsHeaderBytes = 4 + 124;

// A PNG's size from its header (the signature, then IHDR first): its size
// needs no decode. False when the header is not one libpng would take
// (DecodePNG's side limit included).
bool ReadPngHeader(file::Handle file, uint32_t& width, uint32_t& height) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature 8 bytes, chunk length 4, chunk type 4, width 4 and height 4: just enough to reach
    // the size.
    uint8_t header[24];
    if (file::Read(header, 1, sizeof header, file) != sizeof header) return false;
    if (std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0) return false;
    // PNG numbers are big-endian: the bytes 0, 0, 1, 0 give 256.
    auto word = [&header](int at) {
        return static_cast<uint32_t>(header[at]) << 24 | static_cast<uint32_t>(header[at + 1]) << 16 |
               static_cast<uint32_t>(header[at + 2]) << 8 | static_cast<uint32_t>(header[at + 3]);
    };
    // The data of an IHDR chunk is 13 bytes long by the standard.
    if (word(8) != 13) return false;
    width = word(16);
    height = word(20);
    constexpr uint32_t kMaxSide = 16384;
    // Width and height have been written even when this is false, so a caller may use them only on
    // true.
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide;
}

bool ReadDdsHeader(file::Handle file, uint32_t& width, uint32_t& height) {
    uint8_t header[kDdsHeaderBytes];
    if (file::Read(header, 1, sizeof(header), file) != sizeof(header)) return false;
    // Offsets count from after the magic, so word(8) starts at byte 12 of the file. The numbers
    // are little-endian, unlike those of a PNG.
    auto word = [&header](int at) {
        const uint8_t* p = header + 4 + at;
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    };
    height = word(8);
    width = word(12);
    return true;
}

std::unique_ptr<uint32_t[]> DecodeDDS(file::Handle file, int& width, int& height, int& bits) {
    // The file's length is taken first, so that the size claimed by the header can be checked
    // before memory is allocated for it.
    if (file::Seek(file, 0, 2) != 0) return nullptr;
    long size = file::Tell(file);
    if (size < kDdsHeaderBytes || file::Seek(file, 0, 0) != 0) return nullptr;
    uint32_t w, h;
    if (!ReadDdsHeader(file, w, h)) return nullptr;
    // Multiplied in 64 bits, because the product of two 32-bit sides may not fit in 32.
    uint64_t words = static_cast<uint64_t>(w) * h;
    uint64_t left = static_cast<uint64_t>(size - kDdsHeaderBytes);
    // The side limits must be tested before words * 4: with both sides at most INT32_MAX the
    // product stays below 2^64. A 64 x 64 picture needs 16384 bytes after the header, and bytes
    // beyond that are ignored.
    if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX || words * 4 > left) return nullptr;
    std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[static_cast<size_t>(words)]);
    if (!pixels) return nullptr;
    if (file::Read(pixels.get(), 4, static_cast<size_t>(words), file) != words) return nullptr;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    bits = 32;
    return pixels;
}

// Fills the alpha of a decoded JPEG from its companion, when there is one.
void MergeCompanionAlpha(const char* path, uint32_t* pixels, int width, int height) {
    std::string base(path);
    // Turns "a/b.jpg" into "a/b". If ".jpg" were absent, find would give npos and erase would
    // throw, so this may be called only for paths of kind kJpg.
    base.erase(base.find(".jpg"));
    // The decoders take the size by reference, so they get copies and the JPEG's own size cannot
    // change.
    int w = width, h = height, bits = 0;
    // The PNG is tried only when no GIF can be opened; a GIF that opens but is refused is not
    // followed by the PNG. A refused companion is just logged and the JPEG is still returned.
    if (file::Handle gif = file::Open(base + ".gif", "rb")) {
        if (!DecodeGIF(gif, w, h, bits, pixels, 0)) LogPrintf("Alpha companion not used:%s.gif", base.c_str());
        file::Close(gif);
    } else if (file::Handle png = file::Open(base + ".png", "rb")) {
        if (!DecodePNG(png, w, h, bits, pixels, 3)) LogPrintf("Alpha companion not used:%s.png", base.c_str());
        file::Close(png);
    }
}

std::unique_ptr<uint32_t[]> Decode(const char* path, ImageKind kind, int& width, int& height, int& bits,
                                   bool companions) {
    file::Handle file = file::Open(path, "rb");
    if (!file) return nullptr;
    std::unique_ptr<uint32_t[]> pixels;
    // Each case falls out to the single Close below, since the decoders leave the file open. A
    // failed decode leaves pixels null.
    switch (kind) {
        case ImageKind::kTga:
            pixels = DecodeTGA(file, width, height, bits, nullptr, 3).pixels;
            break;
        case ImageKind::kDds:
            pixels = DecodeDDS(file, width, height, bits);
            break;
        case ImageKind::kPng:
            pixels = DecodePNG(file, width, height, bits, nullptr, 3).pixels;
            break;
        case ImageKind::kJpg:
            pixels = DecodeJPEG(file, width, height, bits, nullptr, 0).pixels;
            if (pixels && companions) MergeCompanionAlpha(path, pixels.get(), width, height);
            break;
        case ImageKind::kPsd:
            pixels = DecodePSD(file, width, height, bits, nullptr, 0).pixels;
            break;
        case ImageKind::kNone:
            break;
    }
    file::Close(file);
    return pixels;
}

}  // namespace

std::unique_ptr<uint32_t[]> DecodeImageFile(const char* path, int& width, int& height, int& bits) {
    if (!path || !*path) return nullptr;
    ImageKind kind = KindOf(path);
    if (kind == ImageKind::kNone) return nullptr;
    return Decode(path, kind, width, height, bits, true);
}

void GetImageFileSize(const char* path, int& width, int& height) {
    // Set first, so that the early returns below already answer (-1, -1).
    width = -1;
    height = -1;
    if (!path || !*path) return;
    ImageKind kind = KindOf(path);
    if (kind == ImageKind::kNone) return;
    if (kind == ImageKind::kDds) {
        file::Handle file = file::Open(path, "rb");
        if (!file) return;
        uint32_t w, h;
        if (ReadDdsHeader(file, w, h)) {
            width = static_cast<int>(w);
            height = static_cast<int>(h);
        }
        file::Close(file);
        return;
    }
    if (kind == ImageKind::kPng) {
        // The header's size: decoding the whole picture for it would make a
        // texture's picture decoded twice (a particle's emission zone).
        file::Handle file = file::Open(path, "rb");
        if (!file) return;
        uint32_t w, h;
        const bool read = ReadPngHeader(file, w, h);
        // Closed before the result is looked at, because a refused header leads on to Decode,
        // which opens the file again from its start.
        file::Close(file);
        if (read) {
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            return;
        }
    }
    int bits = 0;
    Decode(path, kind, width, height, bits, false);
}
