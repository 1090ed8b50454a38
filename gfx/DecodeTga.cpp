// TGA: colour-mapped 8-bit (types 1 and 9) and truecolour 24/32-bit (types 2
// and 10), raw or run-length coded. Pixel bytes are written B, G, R, A.
#include <cstring>
#include <memory>
#include <new>

#include "gfx/ImageDecoders.h"

namespace {

// The colour map of an 8-bit image: map entries indexed from `first`; indices
// outside the map give opaque black.
struct TgaMap {
    const uint8_t* entries = nullptr;  // 3 bytes each
    int64_t first = 0;
    int64_t count = 0;
};

inline uint32_t PackBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    // Bytes in memory order (little-endian words).
    return static_cast<uint32_t>(b0) | static_cast<uint32_t>(b1) << 8 | static_cast<uint32_t>(b2) << 16 |
           static_cast<uint32_t>(b3) << 24;
}

inline uint32_t MapPixel(const TgaMap& map, uint8_t index) {
    int64_t e = static_cast<int64_t>(index) - map.first;
    if (e < 0 || e >= map.count) return PackBytes(0, 0, 0, 255);
    const uint8_t* p = map.entries + e * 3;
    // Map entries are written in reverse byte order.
    return PackBytes(p[2], p[1], p[0], 255);
}

// A bounded reader over the in-memory copy of the file.
struct TgaSource {
    const uint8_t* pos;
    const uint8_t* end;
    bool Take(size_t n, const uint8_t** out) {
        if (static_cast<size_t>(end - pos) < n) return false;
        *out = pos;
        pos += n;
        return true;
    }
};

// Uncompressed pixel decoders: `rows` rows of `width` pixels; `bottomUp`
// fills the output from its last row upwards.
bool TgaDecodeRawIndexed(TgaSource& src, uint32_t* out, int width, int height, const TgaMap& map) {
    const uint8_t* p;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!src.Take(count, &p)) return false;
    for (size_t i = 0; i < count; i++) out[i] = MapPixel(map, p[i]);
    return true;
}

bool TgaDecodeRawTrue(TgaSource& src, uint32_t* out, int width, int height, int bytesPerPixel, bool bottomUp) {
    const uint8_t* p;
    size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    if (!src.Take(rowBytes * static_cast<size_t>(height), &p)) return false;
    for (int row = 0; row < height; row++) {
        int outRow = bottomUp ? height - 1 - row : row;
        uint32_t* o = out + static_cast<size_t>(outRow) * static_cast<size_t>(width);
        const uint8_t* s = p + static_cast<size_t>(row) * rowBytes;
        for (int x = 0; x < width; x++, s += bytesPerPixel)
            o[x] = PackBytes(s[0], s[1], s[2], bytesPerPixel == 4 ? s[3] : 255);
    }
    return true;
}

bool TgaDecodeRaw24(TgaSource& src, uint32_t* out, int width, int height, bool bottomUp) {
    return TgaDecodeRawTrue(src, out, width, height, 3, bottomUp);
}

bool TgaDecodeRaw32(TgaSource& src, uint32_t* out, int width, int height, bool bottomUp) {
    return TgaDecodeRawTrue(src, out, width, height, 4, bottomUp);
}

// Run-length packets in file order until every pixel is written; a packet that
// would pass the last pixel, or data that ends first, fails.
template <typename ReadPixel>
bool TgaDecodeRle(TgaSource& src, uint32_t* out, size_t count, size_t pixelBytes, ReadPixel read) {
    size_t done = 0;
    while (done < count) {
        const uint8_t* h;
        if (!src.Take(1, &h)) return false;
        size_t n = (*h & 0x7F) + 1u;
        if (n > count - done) return false;
        const uint8_t* p;
        if (*h >= 128) {
            if (!src.Take(pixelBytes, &p)) return false;
            uint32_t v = read(p);
            for (size_t i = 0; i < n; i++) out[done++] = v;
        } else {
            if (!src.Take(pixelBytes * n, &p)) return false;
            for (size_t i = 0; i < n; i++, p += pixelBytes) out[done++] = read(p);
        }
    }
    return true;
}

bool TgaDecodeRleIndexed(TgaSource& src, uint32_t* out, size_t count, const TgaMap& map) {
    return TgaDecodeRle(src, out, count, 1, [&map](const uint8_t* p) { return MapPixel(map, p[0]); });
}

bool TgaDecodeRle24(TgaSource& src, uint32_t* out, size_t count) {
    return TgaDecodeRle(src, out, count, 3, [](const uint8_t* p) { return PackBytes(p[0], p[1], p[2], 255); });
}

bool TgaDecodeRle32(TgaSource& src, uint32_t* out, size_t count) {
    return TgaDecodeRle(src, out, count, 4, [](const uint8_t* p) { return PackBytes(p[0], p[1], p[2], p[3]); });
}

}  // namespace

DecodedPixels DecodeTGA(file::Handle file, int& width, int& height, int& bits, uint32_t* /*target*/, int /*channel*/) {
    if (!file) return nullptr;

    // The whole file is decoded from memory.
    if (file::Seek(file, 0, 2) != 0) return nullptr;
    long size = file::Tell(file);
    if (size < 18 || file::Seek(file, 0, 0) != 0) return nullptr;
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!data) return nullptr;
    if (file::Read(data.get(), 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) return nullptr;
    const uint8_t* h = data.get();
    const uint8_t* end = h + size;

    int idLength = h[0];
    int mapType = h[1];
    int type = h[2];
    int64_t mapFirst = h[3] | h[4] << 8;
    int64_t mapLength = h[5] | h[6] << 8;
    int mapEntryBits = h[7];
    int w = h[12] | h[13] << 8;
    int ht = h[14] | h[15] << 8;
    int depth = h[16];
    bool topFirst = (h[17] & 0x20) != 0;

    if (depth != 8 && depth != 24 && depth != 32) return nullptr;
    if (w == 0 || ht == 0) return nullptr;

    TgaSource src{h + 18, end};
    const uint8_t* skipped;
    if (!src.Take(static_cast<size_t>(idLength), &skipped)) return nullptr;

    bool mapDeclared = mapType == 1 && mapLength > 0;
    TgaMap map;
    if (depth == 8) {
        // Without a declared map, 256 entries of 3 bytes are assumed.
        if (mapDeclared) {
            if (mapEntryBits != 24) return nullptr;
            map.first = mapFirst;
            map.count = mapLength;
        } else {
            map.first = 0;
            map.count = 256;
        }
        if (!src.Take(static_cast<size_t>(map.count) * 3, &map.entries)) return nullptr;
    } else if (mapDeclared) {
        size_t entryBytes = (static_cast<size_t>(mapEntryBits) + 7) / 8;
        if (!src.Take(static_cast<size_t>(mapLength) * entryBytes, &skipped)) return nullptr;
    }

    bool rle = type == 10 || (depth == 8 && type != 1);
    size_t count = static_cast<size_t>(w) * static_cast<size_t>(ht);
    size_t pixelBytes = static_cast<size_t>(depth / 8);
    size_t left = static_cast<size_t>(src.end - src.pos);
    if (rle) {
        // Each packet byte gives at most 128 pixels.
        if (count > 128 * left) return nullptr;
    } else if (count * pixelBytes > left) {
        return nullptr;
    }

    std::unique_ptr<uint32_t[]> made(new (std::nothrow) uint32_t[count]);
    if (!made) return nullptr;
    uint32_t* pixels = made.get();
    bool ok;
    if (depth == 8) {
        ok = rle ? TgaDecodeRleIndexed(src, pixels, count, map) : TgaDecodeRawIndexed(src, pixels, w, ht, map);
        // Run-length colour-mapped pictures are always flipped, raw ones never.
        if (ok && rle) FlipRowsVertically(pixels, w, ht);
    } else if (rle) {
        ok = depth == 24 ? TgaDecodeRle24(src, pixels, count) : TgaDecodeRle32(src, pixels, count);
        if (ok && !topFirst) FlipRowsVertically(pixels, w, ht);
    } else {
        ok = depth == 24 ? TgaDecodeRaw24(src, pixels, w, ht, !topFirst) : TgaDecodeRaw32(src, pixels, w, ht, !topFirst);
    }
    if (!ok) return nullptr;
    width = w;
    height = ht;
    bits = depth;
    return DecodedPixels(std::move(made));
}
