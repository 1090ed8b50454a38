// Writing a texture to an image file in the shape of the D3DX save call. Only
// the uncompressed DDS form exists: "DDS ", a 124-byte header (caps, height,
// width, pitch and pixel format present; pitch width x 4; 32-bit RGB with
// alpha, masks 0xFF0000 / 0xFF00 / 0xFF / 0xFF000000; caps TEXTURE), then the
// rows of level 0 top to bottom as little-endian 0xAARRGGBB words. The engine's
// own DDS reader (gfx/ImageFile.h) reads these files back.
#pragma once

#include <cstdint>

#include "platform/d3d/D3D.h"

namespace platform::d3dx {

enum ImageFileFormat : uint32_t {
    D3DXIFF_DDS = 4,
};

constexpr uint32_t kDdsHeaderSize = 124;

// Writes level 0 of the texture to path (Windows path rules; the file is
// created or replaced). The palette is not used. D3DERR_INVALIDCALL for a null
// path or texture or another format than DDS; E_FAIL when the texture cannot be
// locked or the file cannot be written completely (no partial file is left).
Result SaveTextureToFile(const char* path, ImageFileFormat format, d3d::Texture* texture, const void* palette);

// The header words that follow the magic for a width x height picture.
void MakeDdsHeader(uint32_t width, uint32_t height, uint8_t header[kDdsHeaderSize]);

}  // namespace platform::d3dx
