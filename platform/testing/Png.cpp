/*
 * Converts between PNG files and ARGB images, and compares two images pixel by pixel. Reading
 * checks the signature, lets libpng turn the various colour types into four bytes per pixel in
 * ReadRows, and then packs those bytes into 32-bit values. Writing checks the image's dimensions,
 * chooses whether to keep alpha and hands the pixels to the platform writer. The comparison gives
 * numbers for a verdict, the diff image a picture for a person.
 */
#include "platform/testing/Png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/sys/PngErrors.h"
#include "platform/sys/PngWrite.h"

namespace platform::testing {

namespace {

using namespace png_errors;

// Owned by the caller of ReadRows, so the vectors are still destroyed normally after libpng has
// jumped out of a failed read.
struct ReadBuffers {
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
};

// A libpng error anywhere below jumps back to the setjmp, which then gives false. Keep objects
// with destructors out of this function, because the jump would skip them. The caller has already
// read the 8 signature bytes and must say so to libpng.
bool ReadRows(png_structp png, png_infop info, FILE* file, ReadBuffers* buffers) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, 1u << 15, 1u << 15);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int colourType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte to rows that have no alpha channel. The transformations must be
    // requested before png_read_update_info, which works out the final row size from them.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The buffer and row pointers below assume exactly four bytes per pixel; any other layout
    // would write outside the rows.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected row layout");
    buffers->pixels.resize(static_cast<size_t>(w) * h * 4);
    buffers->rows.resize(h);
    // The pointers are taken after the last resize, since another one could move the pixels.
    for (png_uint_32 y = 0; y < h; ++y) buffers->rows[y] = buffers->pixels.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, buffers->rows.data());
    png_read_end(png, nullptr);
    buffers->width = w;
    buffers->height = h;
    return true;
}

// The writer lives in the platform layer (screenshots use it too).
bool Write(const std::string& path, const Image& image, bool alpha, std::string* error) {
    // The writer gets a bare pointer with width and height, so a vector of another size would be
    // read past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        SetError(error, "empty or inconsistent image");
        return false;
    }
    return WritePngFile(path, image.pixels.data(), image.width, image.height, alpha, error);
}

}  // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    bool opaque = std::all_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
    return Write(path, image, !opaque, error);
}

bool WritePngRgb(const std::string& path, const Image& image, std::string* error) {
    return Write(path, image, false, error);
}

bool ReadPng(const std::string& path, Image* image, std::string* error) {
    *image = Image();
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        SetError(error, "cannot open " + path);
        return false;
    }
    png_byte signature[8];
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        SetError(error, path + " is not a PNG file");
        return false;
    }
    // libpng keeps a pointer to this state for its error callbacks, so it must outlive the read
    // struct.
    PngErrorState state;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        SetError(error, "out of memory");
        return false;
    }
    ReadBuffers buffers;
    bool ok = ReadRows(png, info, file.get(), &buffers);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        SetError(error, "cannot read " + path + ": " + state.message);
        return false;
    }
    png_uint_32 w = buffers.width, h = buffers.height;
    const std::vector<png_byte>& pixels = buffers.pixels;
    *image = Image(static_cast<int>(w), static_cast<int>(h));
    for (size_t i = 0; i < image->pixels.size(); ++i) {
        const png_byte* p = pixels.data() + i * 4;
        // The bytes come as R, G, B, A: 10 20 30 FF in hex becomes 0xFF102030.
        image->pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return true;
}

// On a size difference the counts stay 0, so check sizeDiffers before reading them as equality. A
// pixel counts once however many channels differ: 0xFF102030 against 0xFF142838 adds 1 and gives a
// largest difference of 8. Both vectors must hold width * height pixels.
ImageDiff CompareImages(const Image& a, const Image& b) {
    ImageDiff d;
    if (a.width != b.width || a.height != b.height) {
        d.sizeDiffers = true;
        return d;
    }
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        uint32_t p = a.pixels[i], q = b.pixels[i];
        if (p == q) continue;
        ++d.pixels;
        for (int shift = 0; shift < 32; shift += 8) {
            int delta = std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
            d.maxDelta = std::max(d.maxDelta, delta);
        }
    }
    return d;
}

Image DiffImage(const Image& a, const Image& b) {
    // The canvas covers both sizes, so with 4x2 and 2x4 the corner that lies in neither is marked
    // as outside too.
    int w = std::max(a.width, b.width), h = std::max(a.height, b.height);
    Image out(w, h, 0xFF000000u);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool inA = x < a.width && y < a.height, inB = x < b.width && y < b.height;
            if (!inA || !inB) {
                out.At(x, y) = 0xFFFF00FFu;  // outside one of them
                continue;
            }
            uint32_t p = a.At(x, y), q = b.At(x, y);
            if (p == q) {
                // Dividing the sum by 12 gives a quarter of the average, so white becomes 765 / 12
                // = 63.
                uint32_t grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 12;
                out.At(x, y) = 0xFF000000u | grey << 16 | grey << 8 | grey;
                continue;
            }
            int delta = 0;
            for (int shift = 0; shift < 32; shift += 8)
                delta = std::max(
                    delta, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
            // Starting at 128 keeps a difference of 1 visible; from 127 upwards the red is full.
            uint32_t red = static_cast<uint32_t>(std::min(255, 128 + delta));
            out.At(x, y) = 0xFF000000u | red << 16;
        }
    }
    return out;
}

}  // namespace platform::testing
