// Hit masks: the alpha of a drawn picture as the engine's mask file
// ("mask/<model>.msk", read by Model::LoadMask).
#pragma once

#include <string>

#include "tools/qhdatagen/Canvas.h"

namespace qhdatagen {

// The mask file of the rectangle (x, y, w, h) of a picture: the bytes
// "KSAM", the block size n = w x h + 4 (32 bits), w and h (16 bits each),
// then one byte per cell, row by row: 0xFF where the pixel's alpha is not 0,
// else 0 (also where the rectangle reaches past the picture), as the engine
// builds a mask from a texture. All little-endian; w and h are 1..32767.
std::string MaskFile(const Canvas& picture, int x, int y, int w, int h);

}  // namespace qhdatagen
