// Writing PNG files (libpng): screenshots, and the test harness's goldens.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Writes width x height pixels (0xAARRGGBB, rows width apart) as an 8-bit PNG,
// RGB (alpha dropped) or RGBA. False, with the reason in *error, when the size
// is empty or the file cannot be written.
bool WritePngFile(const std::string& path, const uint32_t* argb, int width, int height, bool alpha,
                  std::string* error = nullptr);

}  // namespace platform
