// The scene's textures: solid squares, strip frames and a two-coloured flag at
// known places in one 64 x 64 picture, and a 32 x 32 picture with transparent
// holes for hit masks.
#include "GenCommon.h"

namespace gen {

namespace {

void Fill(Image& img, int x0, int y0, int w, int h, uint32_t argb) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            uint8_t* p = img.At(x, y);
            p[0] = static_cast<uint8_t>(argb >> 16);
            p[1] = static_cast<uint8_t>(argb >> 8);
            p[2] = static_cast<uint8_t>(argb);
            p[3] = static_cast<uint8_t>(argb >> 24);
        }
}

}  // namespace

void WriteSceneFixtures(const Output& out) {
    // tex/quads.png, alpha 0 where nothing is drawn:
    //   y 0-15:  red, green, blue 16 x 16 squares at x 0, 16, 32
    //   y 16-31: strip frames red, green, blue, white at x 0, 16, 32, 48
    //   (0, 32): a 16 x 16 flag, x 0-7 yellow, x 8-15 cyan
    Image quads{64, 64, 4, Bytes(64 * 64 * 4, 0)};
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu;
    Fill(quads, 0, 0, 16, 16, red);
    Fill(quads, 16, 0, 16, 16, green);
    Fill(quads, 32, 0, 16, 16, blue);
    Fill(quads, 0, 16, 16, 16, red);
    Fill(quads, 16, 16, 16, 16, green);
    Fill(quads, 32, 16, 16, 16, blue);
    Fill(quads, 48, 16, 16, 16, white);
    Fill(quads, 0, 32, 8, 16, 0xFFFFFF00u);
    Fill(quads, 8, 32, 8, 16, 0xFF00FFFFu);
    out.File("tex/quads.png", EncodeRgbaPng(quads));

    // tex/holes.png: opaque grey with 8 x 8 holes where (x / 8 + y / 8) is odd.
    Image holes{32, 32, 4, Bytes(32 * 32 * 4, 0)};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x / 8 + y / 8) % 2 == 0) Fill(holes, x, y, 1, 1, 0xFF808080u);
    out.File("tex/holes.png", EncodeRgbaPng(holes));
}

}  // namespace gen
