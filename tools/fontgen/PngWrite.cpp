/*
 * Compresses an RGBA image in memory into PNG bytes with libpng: EncodePng owns the libpng structs
 * and the row table, while Encode makes the calls that can fail and the write callback appends
 * their output to the caller's vector.
 */
#include "tools/fontgen/PngWrite.h"

#include <png.h>

#include <csetjmp>

namespace fontgen {
namespace {

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// Everything that must outlive a longjmp is made by the caller, so this frame
// holds no object with a destructor.
bool Encode(png_structp png, png_infop info, png_bytep* rows, int width, int height, std::vector<uint8_t>* out) {
    // With no error handler installed, libpng reports an error by jumping back here, so a failure
    // in a call below returns false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, WriteToVector, FlushNothing);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool EncodePng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out) {
    if (width <= 0 || height <= 0) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // Rows are tightly packed: at width 10, row 2 starts at byte 80.
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4);
    // The early returns above leave out untouched; a failed Encode can leave part of a PNG in it.
    out.clear();
    const bool ok = Encode(png, info, rows.data(), width, height, &out);
    png_destroy_write_struct(&png, &info);
    return ok;
}

}  // namespace fontgen
