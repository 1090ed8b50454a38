// PNG files for goldens, screenshots and the pngcmp tool (libpng).
#pragma once

#include <string>

#include "platform/testing/Image.h"

namespace platform::testing {

// Writes RGB when every pixel is opaque, RGBA otherwise. False (with the reason
// in *error) when the file cannot be written.
bool WritePng(const std::string& path, const Image& image, std::string* error = nullptr);
// Writes RGB, dropping alpha (screenshots).
bool WritePngRgb(const std::string& path, const Image& image, std::string* error = nullptr);
// Reads any PNG as ARGB (alpha 255 without an alpha channel). False with the
// reason in *error for a missing, truncated or malformed file.
bool ReadPng(const std::string& path, Image* image, std::string* error = nullptr);

// Exact comparison: pixels that differ (any channel) and the largest channel difference.
struct ImageDiff {
    bool sizeDiffers = false;
    uint64_t pixels = 0;
    int maxDelta = 0;
};
ImageDiff CompareImages(const Image& a, const Image& b);
// Black where equal (a dimmed copy of a), red where different, brighter for larger differences.
Image DiffImage(const Image& a, const Image& b);

}  // namespace platform::testing
