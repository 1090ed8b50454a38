/*
 * Writes level 0 of a texture as an uncompressed 32-bit DDS file. The save call checks its
 * arguments, copies the pixels into a packed buffer while the texture is locked, builds the
 * header, and only then opens the file. Header words and pixels go through the same little-endian
 * byte writer, so the output does not depend on the machine's byte order.
 */
#include "platform/d3dx/Dds.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sys/Fs.h"

namespace platform::d3dx {

namespace {

// Header flags, pixel-format flags and caps of the DDS layout.
constexpr uint32_t kFlagCaps = 0x1;
constexpr uint32_t kFlagHeight = 0x2;
constexpr uint32_t kFlagWidth = 0x4;
constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kFlagPixelFormat = 0x1000;
constexpr uint32_t kPixelAlpha = 0x1;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kPixelFormatSize = 32;

// Stores the lowest byte first, one byte at a time, so p needs no alignment: 0x00FF0000 becomes 00
// 00 FF 00.
void Put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

// Offsets count from the size word, not from the start of the file, because the caller puts the
// four magic bytes in front. Fields not set here stay zero from the memset. The pitch fits its 32
// bits only for widths below 2^30.
void MakeDdsHeader(uint32_t width, uint32_t height, uint8_t header[kDdsHeaderSize]) {
    std::memset(header, 0, kDdsHeaderSize);
    Put32(header + 0, kDdsHeaderSize);
    Put32(header + 4, kFlagCaps | kFlagHeight | kFlagWidth | kFlagPitch | kFlagPixelFormat);
    Put32(header + 8, height);
    Put32(header + 12, width);
    Put32(header + 16, width * 4);
    // Pixel format at 72: size, flags, four-character code (none), bit count, masks.
    Put32(header + 72, kPixelFormatSize);
    Put32(header + 76, kPixelRgb | kPixelAlpha);
    Put32(header + 84, 32);
    Put32(header + 88, 0x00FF0000u);
    Put32(header + 92, 0x0000FF00u);
    Put32(header + 96, 0x000000FFu);
    Put32(header + 100, 0xFF000000u);
    Put32(header + 104, kCapsTexture);
}

Result SaveTextureToFile(const char* path, ImageFileFormat format, d3d::Texture* texture, const void*) {
    if (!path || !*path || !texture || format != D3DXIFF_DDS) return d3d::D3DERR_INVALIDCALL;
    d3d::SurfaceDesc desc;
    if (Failed(texture->GetLevelDesc(0, &desc)) || desc.width == 0 || desc.height == 0) return E_FAIL;

    // The rows are copied out first, so the texture is locked only briefly and
    // a failing file leaves it untouched.
    d3d::LockedRect locked;
    if (Failed(texture->LockRect(0, &locked, nullptr, d3d::D3DLOCK_READONLY)) || !locked.bits) return E_FAIL;
    const size_t rowBytes = static_cast<size_t>(desc.width) * 4;
    std::vector<uint8_t> body(rowBytes * desc.height);
    const auto* src = static_cast<const uint8_t*>(locked.bits);
    for (uint32_t y = 0; y < desc.height; ++y) {
        // The source steps by the locked pitch, the copy by rowBytes. With width 3 and pitch 16,
        // 12 bytes per row are kept and 4 bytes of padding are dropped.
        const auto* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * locked.pitch);
        for (uint32_t x = 0; x < desc.width; ++x) Put32(&body[y * rowBytes + x * 4], row[x]);
    }
    texture->UnlockRect(0);

    uint8_t header[4 + kDdsHeaderSize];
    std::memcpy(header, "DDS ", 4);
    MakeDdsHeader(desc.width, desc.height, header + 4);

    FILE* file = Open(path, "wb");
    if (!file) return E_FAIL;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
              std::fwrite(body.data(), 1, body.size(), file) == body.size();
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // too, since buffered data may reach the disk only here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        Remove(path);
        return E_FAIL;
    }
    return S_OK;
}

}  // namespace platform::d3dx
