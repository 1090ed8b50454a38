// A JPEG file's pixels as the engine's decoder gives them (0xFFRRGGBB,
// row-major); false when the decoder refuses it or it has no colour.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/JpegDecoder.h"

namespace demotest {

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline bool DecodeJpeg(const std::string& bytes, DecodedJpeg* out) {
    jpeg_decoder_memory_stream stream(bytes.data(), bytes.size());
    auto decoder = std::make_unique<JpegDecoder>(&stream);
    if (decoder->GetErrorCode() != 0 || decoder->GetComponentCount() != 3 || decoder->Begin() != 0) return false;
    out->width = decoder->GetWidth();
    out->height = decoder->GetHeight();
    out->pixels.assign(static_cast<size_t>(out->width) * out->height, 0);
    const uint8_t* line = nullptr;
    int length = 0;
    int y = 0;
    for (; decoder->DecodeLine(&line, &length) == 0; ++y) {
        if (y >= out->height) return false;
        for (int x = 0; x < out->width; ++x, line += 4)
            out->pixels[static_cast<size_t>(y) * out->width + x] =
                0xFF000000u | uint32_t{line[0]} << 16 | uint32_t{line[1]} << 8 | line[2];
    }
    return y == out->height && decoder->GetErrorCode() == 0;
}

}  // namespace demotest
