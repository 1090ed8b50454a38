// A baseline JPEG writer for the demo pictures: every 8 x 8 block is stored as
// its mean colour only (no AC coefficients), in three components sampled
// alike (4:4:4). The pictures come out blocky but small, every decoder reads
// them, and integer arithmetic makes the same bytes on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qhdatagen {

// The JPEG file of a width x height picture of row-major 0xAARRGGBB pixels,
// laid over black (a JPEG has no alpha). Sizes 1..65535.
std::string EncodeBaselineJpeg(const std::vector<uint32_t>& argb, int width, int height);

}  // namespace qhdatagen
