// RGBA PNG encoding for the font generator.
#pragma once

#include <cstdint>
#include <vector>

namespace fontgen {

// Encodes width x height RGBA pixels (8 bits a channel, rows top to bottom)
// as a PNG: colour type RGBA, no gamma or time chunks, zlib level 9 and the
// library's default filters, so the same pixels always give the same bytes.
// False when the PNG library reports an error.
bool EncodePng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out);

}  // namespace fontgen
