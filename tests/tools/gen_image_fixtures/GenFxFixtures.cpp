// The effects' textures: a four-frame particle strip, a soft spark, emission
// zones (three lit texels; all black), the cloth picture and the mesh pictures.
#include <algorithm>
#include <cmath>

#include "GenCommon.h"

namespace gen {

void WriteFxFixtures(const Output& out) {
    // tex/strip4.png: four 16 x 16 frames side by side, red, green, blue and
    // white, each with a 2-pixel black frame so that frame edges show.
    Image strip = BlankRgba(64, 16, 0xFF000000u);
    const uint32_t frames[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int f = 0; f < 4; ++f)
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x) PutArgb(strip, f * 16 + x, y, frames[f]);
    out.File("tex/strip4.png", EncodeRgbaPng(strip));

    // tex/spark.png: a dot that fades from white at the centre to black and
    // transparent at the rim, so that it glows when added.
    Image spark = BlankRgba(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double dx = x - 7.5, dy = y - 7.5;
            const double d = std::sqrt(dx * dx + dy * dy) / 8.0;
            const double glow = d >= 1.0 ? 0.0 : std::min(1.0, 1.6 * (1.0 - d));
            const auto a = static_cast<uint32_t>(glow * 255.0);
            PutArgb(spark, x, y, a << 24 | a << 16 | a << 8 | a);
        }
    out.File("tex/spark.png", EncodeRgbaPng(spark));

    // tex/zone3.png: 8 x 8 opaque black with three lit texels, (1, 1) red,
    // (6, 2) green and (3, 6) blue, and one texel at (5, 5) that has only
    // alpha (black, half transparent): not lit.
    Image zone = BlankRgba(8, 8, 0xFF000000u);
    PutArgb(zone, 1, 1, 0xFFFF0000u);
    PutArgb(zone, 6, 2, 0xFF00FF00u);
    PutArgb(zone, 3, 6, 0xFF0000FFu);
    PutArgb(zone, 5, 5, 0x80000000u);
    out.File("tex/zone3.png", EncodeRgbaPng(zone));

    // tex/zone_black.png: 8 x 8, black everywhere.
    out.File("tex/zone_black.png", EncodeRgbaPng(BlankRgba(8, 8, 0xFF000000u)));

    // tex/cloth.png: 64 x 64 checks of 8 pixels, orange and purple, with a
    // white border, so that the grid's bending shows.
    Image cloth = BlankRgba(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint32_t c = ((x / 8 + y / 8) % 2) ? 0xFFFF8000u : 0xFF8000C0u;
            if (x < 2 || y < 2 || x > 61 || y > 61) c = 0xFFFFFFFFu;
            PutArgb(cloth, x, y, c);
        }
    out.File("tex/cloth.png", EncodeRgbaPng(cloth));

    // tex/mesh.png: two 32 x 32 pictures side by side: on the left red with
    // yellow horizontal stripes, on the right blue with a cyan diagonal.
    Image mesh = BlankRgba(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            PutArgb(mesh, x, y, (y / 4) % 2 ? 0xFFFFFF00u : 0xFFFF0000u);
            PutArgb(mesh, 32 + x, y, (x == y || x + 1 == y) ? 0xFF00FFFFu : 0xFF0000FFu);
        }
    out.File("tex/mesh.png", EncodeRgbaPng(mesh));

    // tex/mesh2.png: 32 x 32 green and dark green checks of 4 pixels.
    Image checks = BlankRgba(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) PutArgb(checks, x, y, ((x / 4 + y / 4) % 2) ? 0xFF00C000u : 0xFF004000u);
    out.File("tex/mesh2.png", EncodeRgbaPng(checks));
}

}  // namespace gen
