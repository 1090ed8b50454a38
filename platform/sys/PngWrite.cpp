/*
 * Turns an array of 32-bit pixels into a PNG on disk, one row at a time through a single reused
 * buffer. WritePngFile owns the file, the libpng structs, the error state and the row buffer, and
 * WriteRows drives libpng with them. A libpng error jumps back into WriteRows, which returns false
 * so that WritePngFile can clean up and report.
 */
#include "platform/sys/PngWrite.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/sys/PngErrors.h"

namespace platform {

namespace {

using namespace png_errors;

// The part that libpng may leave by longjmp touches no object with a destructor
// of its own: the buffers belong to the caller.
bool WriteRows(png_structp png, png_infop info, FILE* file, const uint32_t* argb, int width, int height, bool alpha,
               png_byte* row) {
    // Returns 0 when first called; a later libpng error lands here again with 1, its message
    // already kept in the caller's PngErrorState.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_byte* out = row;
        // Widened before multiplying: 50000 x 50000 pixels would overflow an int.
        const uint32_t* in = argb + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            // With alpha, 0x80FF4020 becomes the bytes FF 40 20 80.
            const uint32_t p = in[x];
            *out++ = static_cast<png_byte>(p >> 16);
            *out++ = static_cast<png_byte>(p >> 8);
            *out++ = static_cast<png_byte>(p);
            if (alpha) *out++ = static_cast<png_byte>(p >> 24);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool WritePngFile(const std::string& path, const uint32_t* argb, int width, int height, bool alpha,
                  std::string* error) {
    // Checked before fopen, whose "wb" would empty an existing file.
    if (!argb || width <= 0 || height <= 0) {
        SetError(error, "empty image");
        return false;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        SetError(error, "cannot create " + path);
        return false;
    }
    PngErrorState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        SetError(error, "out of memory");
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(width) * (alpha ? 4 : 3));
    const bool ok = WriteRows(png, info, file.get(), argb, width, height, alpha, row.data());
    png_destroy_write_struct(&png, &info);
    // Bytes may still sit in the stdio buffer, so a full disk can first show at this flush; libpng
    // then has no message to add.
    if (!ok || std::fflush(file.get()) != 0) {
        SetError(error, std::string("cannot write ") + path + (ok ? "" : std::string(": ") + state.message));
        return false;
    }
    return true;
}

}  // namespace platform
