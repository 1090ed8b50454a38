// The scene's textures: solid squares, strip frames and a two-coloured flag at
// known places in one 64 x 64 picture, and a 32 x 32 picture with transparent
// holes for hit masks.
#include "GenCommon.h"

namespace gen {

void WriteSceneFixtures(const Output& out) {
    // tex/quads.png, alpha 0 where nothing is drawn:
    //   y 0-15:  red, green, blue 16 x 16 squares at x 0, 16, 32
    //   y 16-31: strip frames red, green, blue, white at x 0, 16, 32, 48
    //   (0, 32): a 16 x 16 flag, x 0-7 yellow, x 8-15 cyan
    Image quads = BlankRgba(64, 64);
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu;
    FillArgb(quads, 0, 0, 16, 16, red);
    FillArgb(quads, 16, 0, 16, 16, green);
    FillArgb(quads, 32, 0, 16, 16, blue);
    FillArgb(quads, 0, 16, 16, 16, red);
    FillArgb(quads, 16, 16, 16, 16, green);
    FillArgb(quads, 32, 16, 16, 16, blue);
    FillArgb(quads, 48, 16, 16, 16, white);
    FillArgb(quads, 0, 32, 8, 16, 0xFFFFFF00u);
    FillArgb(quads, 8, 32, 8, 16, 0xFF00FFFFu);
    out.File("tex/quads.png", EncodeRgbaPng(quads));

    // tex/holes.png: opaque grey with 8 x 8 holes where (x / 8 + y / 8) is odd.
    Image holes = BlankRgba(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x / 8 + y / 8) % 2 == 0) FillArgb(holes, x, y, 1, 1, 0xFF808080u);
    out.File("tex/holes.png", EncodeRgbaPng(holes));
}

}  // namespace gen
