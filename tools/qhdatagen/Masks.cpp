/*
 * Turns a rectangle of a canvas into a mask by testing each pixel's alpha, writing the numbers
 * byte by byte, lowest first, so the result does not depend on the host's byte order.
 */
#include "tools/qhdatagen/Masks.h"

#include <cstdint>

namespace qhdatagen {

namespace {

void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Put16(std::string& out, int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

}  // namespace

std::string MaskFile(const Canvas& picture, int x, int y, int w, int h) {
    std::string out = "KSAM";
    // The size leaves out the tag and itself: 3 x 2 gives 6 + 4 = 10 in a file of 18 bytes.
    Put32(out, static_cast<uint32_t>(w) * static_cast<uint32_t>(h) + 4);
    Put16(out, w);
    Put16(out, h);
    out.reserve(out.size() + static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column) {
            const int px = x + column, py = y + row;
            const bool inside = px >= 0 && py >= 0 && px < picture.Width() && py < picture.Height();
            out += static_cast<char>(inside && (picture.At(px, py) >> 24) != 0 ? 0xFF : 0x00);
        }
    return out;
}

}  // namespace qhdatagen
