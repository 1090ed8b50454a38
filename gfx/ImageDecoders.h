// Image decoders: turn an image file opened through the virtual file layer into
// width x height 32-bit pixel words 0xAARRGGBB (rows top to bottom, no
// padding), or fill the alpha of a decoded picture from a companion image.
//
// Common calling form: decode(file, width, height, bits, target, channel),
// which answers a DecodedPixels (false when the file does not decode).
// - file: opened by the caller with file::Open(path, "rb"), at its start; the
//   decoder reads it and never closes it. A null handle gives nothing.
// - target null: the answer owns the new array and width/height receive its
//   size.
// - target non-null (alpha merge): width/height are the target's size, which
//   the file must match; only the alpha bytes of the target are written and
//   the answer holds no pixels. Nothing is written before the size is checked.
// - bits: informative (TGA the header depth, PNG 32, JPEG the component
//   count, PSD channels x 8).
// - channel: the palette colour that becomes alpha in GIF alpha merge (0 red,
//   1 green, 2 blue); the other decoders ignore it.
// The decoders keep no state between calls and log nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/File.h"

// A decoder's answer: true when the file decoded; standalone, the new picture.
struct DecodedPixels {
    // Nothing decoded ("return nullptr" in a decoder).
    DecodedPixels(std::nullptr_t = nullptr) {}  // NOLINT(google-explicit-constructor)
    // A new picture; a null array is a failure.
    explicit DecodedPixels(std::unique_ptr<uint32_t[]> made) : pixels(std::move(made)), ok(pixels != nullptr) {}
    // The target's alpha has been written.
    static DecodedPixels Merged() {
        DecodedPixels merged;
        merged.ok = true;
        return merged;
    }
    explicit operator bool() const { return ok; }

    std::unique_ptr<uint32_t[]> pixels;
    bool ok = false;
};

// Channel positions in a pixel word.
constexpr int kPixelAlphaShift = 24;
constexpr int kPixelRedShift = 16;
constexpr int kPixelGreenShift = 8;
constexpr int kPixelBlueShift = 0;

// The smallest power of two that is at least n and at least 32 (capped at 2^30).
int RoundUpToPowerOfTwo(int n);

// Swaps rows i and height - 1 - i for every i below height / 2.
void FlipRowsVertically(uint32_t* pixels, int width, int height);

// Reads one GIF data sub-block (a length byte and that many bytes) into
// buffer; answers the length, 0 at a block terminator, -1 when the file ends.
int ReadGifSubBlock(file::Handle file, uint8_t buffer[256]);

// TGA types 1/9 (8-bit colour-mapped), 2/10 (24/32-bit truecolour); no target.
DecodedPixels DecodeTGA(file::Handle file, int& width, int& height, int& bits, uint32_t* target, int channel);
// GIF alpha merge only: the first image's indices select palette colours whose
// `channel` becomes the target's alpha; the transparent index zeroes the pixel.
DecodedPixels DecodeGIF(file::Handle file, int& width, int& height, int& bits, uint32_t* target, int channel);
// PNG through libpng: standalone RGB, RGBA or grey; alpha merge from 8-bit grey.
DecodedPixels DecodePNG(file::Handle file, int& width, int& height, int& bits, uint32_t* target, int channel);
// JPEG through JpegDecoder; only three-component pictures give pixels (opaque).
DecodedPixels DecodeJPEG(file::Handle file, int& width, int& height, int& bits, uint32_t* target, int channel);
// PSD through PsdReader (the flattened composite image).
DecodedPixels DecodePSD(file::Handle file, int& width, int& height, int& bits, uint32_t* target, int channel);
