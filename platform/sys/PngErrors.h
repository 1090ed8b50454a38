// Error handling shared by our libpng readers and writers: libpng reports an
// error by longjmp, after the handler has kept its message for the caller.
#pragma once

#include <png.h>

#include <cstdio>
#include <memory>
#include <string>

namespace platform::png_errors {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

inline void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

struct PngErrorState {
    char message[256] = {};
};

inline void OnPngError(png_structp png, png_const_charp text) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", text ? text : "libpng error");
    png_longjmp(png, 1);
}

inline void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace platform::png_errors
