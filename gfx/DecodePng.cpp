// PNG through libpng, reading through the virtual file layer. libpng reports
// errors by jumping back to the set-up point; everything the decode owns is
// kept where that point can free it.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "gfx/ImageDecoders.h"
#include "platform/sys/Pages.h"

namespace {

constexpr uint32_t kMaxPngSide = 16384;
// libpng's blue, green, red, alpha bytes are the pixel word only so.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && kPixelBlueShift == 0 && kPixelGreenShift == 8 &&
                  kPixelRedShift == 16 && kPixelAlphaShift == 24,
              "a pixel word's bytes in memory are blue, green, red, alpha");

void PngReadCallback(png_structp png, png_bytep data, size_t length) {
    auto file = static_cast<file::Handle>(png_get_io_ptr(png));
    if (file::Read(data, 1, length, file) != length) png_error(png, "file too short");
}

void PngError(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }

void PngWarning(png_structp, png_const_charp) {}

// Buffers of one decode; freed by the caller whether libpng returned or jumped.
struct PngBuffers {
    uint32_t* volatile result = nullptr;  // the picture's words (the result)
    uint8_t* volatile line = nullptr;     // one companion row
    png_bytep* volatile rowPointers = nullptr;
};

// Everything after the signature; may leave by longjmp.
uint32_t* ReadPng(png_structp png, png_infop info, int& width, int& height, int& bits, uint32_t* target,
                  PngBuffers& buffers) {
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);

    png_uint_32 w, h;
    int depth, colourType;
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);
    png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE && depth <= 8) png_set_expand(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
    double fileGamma;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.2, fileGamma);
    else
        png_set_gamma(png, 2.2, 0.45455);
    // A standalone picture is read straight into its words: libpng lays every
    // row out as blue, green, red and alpha bytes, which is the pixel word in
    // memory. Converting pixel by pixel afterwards cost more than the inflating.
    // Grey with alpha (its own or from a transparent colour) is not read.
    if (!target) {
        if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA ||
            (colourType == PNG_COLOR_TYPE_GRAY && png_get_valid(png, info, PNG_INFO_tRNS)))
            return nullptr;
        if (colourType == PNG_COLOR_TYPE_GRAY) png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);
    int channels = png_get_channels(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);

    if (target) {
        // Alpha merge: an 8-bit grey picture of the target's size.
        if (static_cast<int64_t>(w) != width || static_cast<int64_t>(h) != height) return nullptr;
        if (channels != 1 || depth != 8 || rowBytes != w) return nullptr;
        buffers.line = new (std::nothrow) uint8_t[w];
        if (!buffers.line) return nullptr;
        uint8_t* line = buffers.line;
        for (int pass = 0; pass < passes; pass++) {
            for (png_uint_32 j = 0; j < h; j++) {
                uint32_t* row = target + static_cast<size_t>(j) * w;
                // An interlaced pass writes only its own pixels into the row:
                // start from what earlier passes left in this target row.
                if (passes > 1)
                    for (png_uint_32 k = 0; k < w; k++) line[k] = static_cast<uint8_t>(row[k] >> kPixelAlphaShift);
                png_read_row(png, line, nullptr);
                for (png_uint_32 k = 0; k < w; k++)
                    row[k] = (row[k] & ~(0xFFu << kPixelAlphaShift)) | static_cast<uint32_t>(line[k]) << kPixelAlphaShift;
            }
        }
        png_read_end(png, nullptr);
        return target;
    }

    if (depth != 8 || channels != 4 || rowBytes != static_cast<size_t>(w) * 4) return nullptr;
    uint64_t count = static_cast<uint64_t>(w) * h;
    buffers.result = new (std::nothrow) uint32_t[static_cast<size_t>(count)];
    if (!buffers.result) return nullptr;
    // Every row is written: its fresh pages come in one call, not one fault
    // a page (which on a large picture cost about as much as the inflating).
    platform::MakeResident(buffers.result, static_cast<size_t>(count) * 4);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(buffers.result);
    buffers.rowPointers = new (std::nothrow) png_bytep[h];
    if (!buffers.rowPointers) return nullptr;
    png_bytep* rowPointers = buffers.rowPointers;
    for (png_uint_32 j = 0; j < h; j++) rowPointers[j] = bytes + static_cast<size_t>(j) * rowBytes;
    png_read_image(png, rowPointers);
    png_read_end(png, nullptr);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    bits = 32;
    uint32_t* result = buffers.result;
    buffers.result = nullptr;
    return result;
}

}  // namespace

DecodedPixels DecodePNG(file::Handle file, int& width, int& height, int& bits, uint32_t* target, int /*channel*/) {
    if (!file) return nullptr;
    uint8_t signature[8];
    if (file::Read(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) return nullptr;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, file, PngReadCallback);
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);

    PngBuffers buffers;
    uint32_t* volatile result = nullptr;
    if (setjmp(png_jmpbuf(png)) == 0) {
        result = ReadPng(png, info, width, height, bits, target, buffers);
    } else {
        result = nullptr;
    }
    delete[] buffers.result;
    delete[] buffers.line;
    delete[] buffers.rowPointers;
    png_destroy_read_struct(&png, &info, nullptr);
    if (!result) return nullptr;
    if (target) return DecodedPixels::Merged();
    return DecodedPixels(std::unique_ptr<uint32_t[]>(result));
}
