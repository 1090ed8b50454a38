// Shared helpers of the image decoders, and the JPEG and PSD wrappers.
#include "gfx/ImageDecoders.h"

#include <algorithm>
#include <memory>
#include <new>

#include "gfx/JpegDecoder.h"
#include "gfx/PsdReader.h"

int RoundUpToPowerOfTwo(int n) {
    // Doubling from 32 takes 100 through 64 to 128. The loop stops at 2^30 because one more
    // doubling would overflow a signed int.
    int size = 32;
    while (size < n && size < (1 << 30)) size *= 2;
    return size;
}

void FlipRowsVertically(uint32_t* pixels, int width, int height) {
    if (!pixels || width <= 0) return;
    // With an odd height the middle row stays in place: for 5 rows, 0 and 4 are swapped, then 1
    // and 3. A height of 1 or less swaps nothing.
    for (int i = 0; i < height / 2; i++) {
        uint32_t* a = pixels + static_cast<size_t>(i) * static_cast<size_t>(width);
        uint32_t* b = pixels + static_cast<size_t>(height - 1 - i) * static_cast<size_t>(width);
        std::swap_ranges(a, a + width, b);
    }
}

int ReadGifSubBlock(file::Handle file, uint8_t buffer[256]) {
    uint8_t length = 0;
    if (file::Read(&length, 1, 1, file) != 1) return -1;
    if (length == 0) return 0;
    // The length is one byte, so at most 255 bytes are stored and the buffer of 256 is large
    // enough.
    if (file::Read(buffer, 1, length, file) != length) return -1;
    return length;
}

DecodedPixels DecodeJPEG(file::Handle file, int& width, int& height, int& bits, uint32_t* /*target*/, int /*channel*/) {
    if (!file) return nullptr;
    // Declared before the decoder so that it is destroyed after it: the decoder's destructor may
    // still call the stream.
    jpeg_decoder_file_stream stream;
    if (stream.Open(file)) return nullptr;
    // The decoder holds its tables and buffers inline: too large for the stack.
    std::unique_ptr<JpegDecoder> decoder(new (std::nothrow) JpegDecoder(&stream));
    if (!decoder || decoder->GetErrorCode() != 0) return nullptr;

    // The constructor has already read the frame header, so the sizes are known before Begin. They
    // are written even if decoding fails later.
    width = decoder->GetWidth();
    height = decoder->GetHeight();
    bits = decoder->GetComponentCount();
    if (decoder->Begin() != 0) return nullptr;

    std::unique_ptr<uint32_t[]> made;
    if (decoder->GetComponentCount() == 3) {
        made.reset(new (std::nothrow) uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)]);
        if (!made) return nullptr;
    }
    // Stays null for a grey picture. Its lines are still decoded but not stored, and the null
    // array makes the answer a failure.
    uint32_t* pixels = made.get();
    const uint8_t* line = nullptr;
    int length = 0;
    for (int y = 0; decoder->DecodeLine(&line, &length) == 0; y++) {
        if (!pixels || y >= height) continue;
        uint32_t* out = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        // Each pixel takes four bytes of the line; the fourth is spare and is not read.
        for (int x = 0; x < width; x++, line += 4) {
            out[x] = 255u << kPixelAlphaShift | static_cast<uint32_t>(line[0]) << kPixelRedShift |
                     static_cast<uint32_t>(line[1]) << kPixelGreenShift | static_cast<uint32_t>(line[2]) << kPixelBlueShift;
        }
    }
    // The loop ends both after the last line and on a failure; only the recorded status tells them
    // apart.
    if (decoder->GetErrorCode() != 0) return nullptr;
    return DecodedPixels(std::move(made));
}

DecodedPixels DecodePSD(file::Handle file, int& width, int& height, int& bits, uint32_t* /*target*/, int /*channel*/) {
    if (!file) return nullptr;
    PsdReader reader;
    if (reader.Load(file) != 0) return nullptr;
    std::unique_ptr<uint32_t[]> pixels = reader.TakePixels();
    if (!pixels) return nullptr;
    // Unlike in DecodeJPEG, the outputs are written only once there are pixels to return.
    width = reader.GetWidth();
    height = reader.GetHeight();
    bits = reader.GetBits();
    return DecodedPixels(std::move(pixels));
}
