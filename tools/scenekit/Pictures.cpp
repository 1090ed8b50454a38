#include "tools/scenekit/Pictures.h"

#include <algorithm>
#include <cstdio>

namespace scenekit {

// This is 32-bit FNV-1a, which relies on unsigned overflow wrapping. Reading the bytes as unsigned
// char gives names with bytes above 0x7F the same hash whether the platform's char is signed or
// not. Any change here recolours the pictures whose colour comes from their name.
uint32_t NameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

Rgb NameColour(const std::string& name) {
    // Hue from the hash; saturation and value fixed so that white text reads
    // on every colour. Integer arithmetic only: the same bytes everywhere.
    const uint32_t h = NameHash(name);
    // Hue to RGB in six sectors of 60 degrees. Here c is 190 * 110 / 255 = 81 and m is 109, so
    // each channel lies between 109 and 190. Hue 90 falls in sector 1 with within 30, so x is 40
    // and the colour is {149, 190, 109}.
    const int hue = static_cast<int>(h % 360);
    const int v = 190, s = 110;  // of 255
    const int c = v * s / 255;
    const int sector = hue / 60, within = hue % 60;
    const int x = c * (sector % 2 == 0 ? within : 60 - within) / 60;
    const int m = v - c;
    int r = 0, g = 0, b = 0;
    switch (sector) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    return {r + m, g + m, b + m};
}

// DejaVu Sans's advances at 100 pixels for the codes 0x20..0x7E, as the
// font generator rasterises them; other codes are taken as wide as 'W'.
const int kAdvance100[95] = {
    32, 40, 46, 84, 64, 95, 78, 27, 39, 39, 50, 84, 32, 36, 32, 34,
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 34, 34, 84, 84, 84, 53,
    100, 68, 69, 70, 77, 63, 58, 77, 75, 30, 30, 66, 56, 86, 75, 79,
    60, 79, 69, 63, 61, 73, 68, 99, 69, 61, 69, 39, 34, 39, 84, 50,
    50, 61, 63, 55, 63, 62, 35, 63, 63, 28, 28, 58, 28, 97, 63, 61,
    63, 63, 41, 52, 39, 63, 59, 82, 59, 59, 52, 64, 34, 64, 84,
};

// Gives an upper estimate in pixels, rounded up, so that text judged to fit does fit. "Hall" at
// size 12: the advances sum to 192, and (2304 + 208 + 99) / 100 gives 26. A UTF-8 letter of
// several bytes counts once, through its lead byte, at the width of 99.
int TextWidth(const std::string& text, int size) {
    long long sum = 0, count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte
        sum += c >= 0x20 && c <= 0x7E ? kAdvance100[c - 0x20] : 99;
        ++count;
    }
    // Each letter's advance is rounded on its own: at most half a pixel more.
    return static_cast<int>((sum * size + 52 * count + 99) / 100);
}

// 117 percent of the size, rounded up: 10 pixels at size 8, 15 at 12 and 19 at 16.
int LineHeight(int size) { return (117 * size + 99) / 100; }

namespace {

// Alpha comes first, then red, green and blue. The masks hold each part to two digits, so the text
// is eight characters long and fits the buffer.
std::string Hex(int a, const Rgb& c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", a & 0xFF, c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
    return text;
}

Rgb Darker(const Rgb& c) { return {c.r * 5 / 10, c.g * 5 / 10, c.b * 5 / 10}; }
Rgb Lighter(const Rgb& c) { return {c.r + (255 - c.r) / 3, c.g + (255 - c.g) / 3, c.b + (255 - c.b) / 3}; }

// Escapes quotes and backslashes, so a caption that holds them stays one quoted word of its
// command.
std::string Quote(const std::string& text) {
    std::string q = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\') q += '\\';
        q += ch;
    }
    return q + "\"";
}

std::string Size(int w, int h) { return "size " + std::to_string(w) + " " + std::to_string(h) + "\n"; }

// The largest of the sizes in use that fits the picture (few sizes: each
// is a font atlas of its own).
int TextSize(int w, int h) {
    // Both sides must be large enough: a picture 64 by 64 is tall enough for 16 but too narrow, so
    // it starts at 12. Zero means no caption is drawn at all.
    if (h >= 60 && w >= 160) return 16;
    if (h >= 14 && w >= 24) return 12;
    return 0;
}

// The name split where a line may break: after each '_' and at blanks.
std::vector<std::string> Pieces(const std::string& name) {
    // The '_' stays at the end of its piece, while a blank is dropped and a run of blanks makes no
    // empty pieces: "bg_old lamp" gives "bg_", "old", "lamp".
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : name) {
        if (c == ' ') {
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
            continue;
        }
        piece += c;
        if (c == '_') {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// The name in lines no wider than w at this size (greedy); empty when a
// piece alone is wider.
std::vector<std::string> BreakLines(const std::string& name, int size, int w) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& piece : Pieces(name)) {
        // A piece that follows '_' is joined without a blank, so the name reads as it was written.
        const bool glue = !line.empty() && line.back() == '_';
        const std::string joined = line.empty() ? piece : line + (glue ? "" : " ") + piece;
        if (TextWidth(joined, size) <= w) {
            line = joined;
            continue;
        }
        // At size 12 "bg_" is 23 pixels wide, "lamp" 32 and "bg_lamp" 55. A width of 55 keeps one
        // line, 50 gives two, and 31 gives up, because "lamp" has no place to break. The caller
        // takes the empty result as a sign to try smaller letters.
        if (line.empty() || TextWidth(piece, size) > w) return {};
        lines.push_back(line);
        line = piece;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The size and lines a label is drawn in; false when even 8 pixels need it cut.
bool LabelLines(const std::string& name, int w, int h, int& size, std::vector<std::string>& lines) {
    const int room = w - 6;
    // Tries each size downwards until the lines fit both ways, keeping 3 pixels free at each side
    // and 2 in the height. On failure size has dropped below 8 (or is 0 where there is no room for
    // text), so callers must not use it then.
    for (size = TextSize(w, h); size >= 8; --size) {
        lines = BreakLines(name, size, room);
        if (!lines.empty() && static_cast<int>(lines.size()) * LineHeight(size) <= h - 2) return true;
    }
    return false;
}

std::string Label(const std::string& name, int x, int y, int w, int h, const char* colour = "FFFFFFFF") {
    const int top = TextSize(w, h);
    if (top == 0) return std::string();
    // The name on one line if it fits, else in lines broken after '_' and at
    // blanks; else smaller letters, down to 8 pixels, where it is cut to fit.
    const int room = w - 6;
    std::vector<std::string> lines;
    int size = top;
    if (!LabelLines(name, w, h, size, lines)) {
        // LabelLines leaves its size and lines unusable when it fails, so both are set again here.
        size = 8;
        std::string cut = name;
        while (cut.size() > 1 && TextWidth(cut, size) > room) cut.pop_back();
        lines = {cut};
    }
    const int height = static_cast<int>(lines.size()) * LineHeight(size);
    // Centres the block of lines as a whole; each line is then centred on the box's middle by the
    // text command itself.
    int lineY = y + (h - height) / 2;
    std::string r;
    for (const std::string& line : lines) {
        r += "text " + std::to_string(x + w / 2) + " " + std::to_string(lineY) + " " + std::to_string(size) +
             " center " + colour + " " + Quote(line) + "\n";
        lineY += LineHeight(size);
    }
    return r;
}

std::string PolyLine(const std::string& colour, const std::vector<Point2>& poly, int dx = 0, int dy = 0) {
    std::string line = "poly " + colour;
    for (const Point2& p : poly) line += " " + std::to_string(p.x + dx) + "," + std::to_string(p.y + dy);
    return line + "\n";
}

// The shape filled with FILL and edged T pixels wide with EDGE, at (x, y).
std::string FilledShape(int x, int y, int w, int h, Shape shape, int ring, const std::vector<Point2>& poly,
                        const std::string& fill, const std::string& edge, int t) {
    std::string r;
    // Discs and rings take their radius from the shorter side, so they stay round and centred in a
    // box that is not square. The radius is at least 1.
    const int cx = x + w / 2, cy = y + h / 2, radius = std::max(1, std::min(w, h) / 2);
    switch (shape) {
        case Shape::Rect:
            r += "rect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                 std::to_string(h) + " " + fill + "\n";
            if (t > 0)
                r += "frame " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                     std::to_string(h) + " " + std::to_string(t) + " " + edge + "\n";
            break;
        case Shape::Disc:
            r += "circle " + std::to_string(cx) + " " + std::to_string(cy) + " " + std::to_string(radius) + " " +
                 (t > 0 ? edge : fill) + "\n";
            // The edge is the larger circle left showing round a smaller one painted over it. When
            // the radius is no more than t, the disc stays wholly in the edge colour.
            if (t > 0 && radius > t)
                r += "circle " + std::to_string(cx) + " " + std::to_string(cy) + " " + std::to_string(radius - t) +
                     " " + fill + "\n";
            break;
        case Shape::Ring: {
            const int inner = std::max(0, radius - ring);
            r += "circle " + std::to_string(cx) + " " + std::to_string(cy) + " " + std::to_string(radius) + " " +
                 (t > 0 ? edge : fill) + "\n";
            if (t > 0 && radius > t)
                r += "circle " + std::to_string(cx) + " " + std::to_string(cy) + " " + std::to_string(radius - t) +
                     " " + fill + "\n";
            // The hole needs copy mode, since a clear colour blended normally would change
            // nothing; normal mode must be restored for the commands after it. A 40 by 40 ring of
            // width 8 with a 2 pixel edge has circles of 20 and 18 and a hole of 12. A ring as
            // wide as the radius has no hole.
            if (inner > 0)
                r += "blend copy\ncircle " + std::to_string(cx) + " " + std::to_string(cy) + " " +
                     std::to_string(inner) + " 00000000\nblend normal\n";
            break;
        }
        case Shape::Poly:
            if (t > 0) r += PolyLine(edge, poly, x, y);
            r += PolyLine(fill, poly, x, y);
            break;
    }
    return r;
}

// The marks of a way's sign whose arrow or glass stands above `top` (the
// plate's top, or the box's foot where it has none): the recipe draws them
// and WaySignPartAt reads them, so the two never differ.
std::vector<Point2> WayArrowOf(int w, int top, bool down) {
    // Seven corners, from the tip clockwise for the upward arrow; y grows downwards, and d mirrors
    // the shape about cy. With w 96 and top 60, s is 20 and the tip lies at (48, 10), or at (48,
    // 50) when pointing down.
    const int cx = w / 2, cy = top / 2, s = std::min(w, top) / 3, d = down ? -1 : 1;
    return {{cx, cy - d * s},         {cx + s, cy},     {cx + s / 3, cy}, {cx + s / 3, cy + d * s},
            {cx - s / 3, cy + d * s}, {cx - s / 3, cy}, {cx - s, cy}};
}

// The magnifying glass of a search sign: the lens's centre and radius, the thickness of its rim,
// and the four corners of its handle, all in the sign's own pixels.
struct WayGlass {
    int cx = 0, cy = 0, rad = 0, t = 0;
    std::vector<Point2> handle;
};

WayGlass WayGlassOf(int w, int top) {
    WayGlass g;
    // The lens sits a little up and left of the middle to leave room for the handle. With w 96 and
    // top 60: s 20, centre (43, 25), t 3, rad 13.
    const int s = std::min(w, top) / 3;
    g.cx = w / 2 - s / 4;
    g.cy = top / 2 - s / 4;
    g.t = std::max(2, s / 6);
    g.rad = s * 2 / 3;
    // 7 / 10 stands in for the cosine of 45 degrees, so a is where the diagonal leaves the lens, b
    // is the handle's far end and d half its thickness along each axis. For s 20 these are 9, 22
    // and 2.
    const int a = g.rad * 7 / 10, b = a + s * 2 / 3, d = std::max(1, g.t * 7 / 10);
    g.handle = {{g.cx + a - d, g.cy + a + d}, {g.cx + a + d, g.cy + a - d}, {g.cx + b + d, g.cy + b - d},
                {g.cx + b - d, g.cy + b + d}};
    return g;
}

std::string Points(const std::vector<Point2>& points) {
    std::string out;
    for (const Point2& p : points) out += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    return out;
}

// Even-odd: whether (x, y) lies inside the polygon.
bool InPolygon(const std::vector<Point2>& poly, double x, double y) {
    bool in = false;
    // j trails i by one corner, starting at the last, so the closing side is tested too. With no
    // corners the loop does not run and the answer is false.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
        // A side counts only if its ends lie on different sides of y. That skips level sides, so
        // the division is never by zero, and counts a corner shared by two sides once when the
        // outline crosses there.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

}  // namespace

bool HoldsCaption(int w, int h) { return TextSize(w, h) > 0; }

// True also for a picture too small for any caption, since none is drawn there; false means that
// Label would cut the words.
bool LabelFits(const std::string& label, int w, int h) {
    int size = 0;
    std::vector<std::string> lines;
    return TextSize(w, h) == 0 || LabelLines(label, w, h, size, lines);
}

// The colour follows the name even when a label replaces the words, so changing a label does not
// recolour the picture. A rectangle in `at` confines the label to that part, and its size then
// decides the letters, not the picture's.
std::string ShapePictureRecipe(const std::string& name, int w, int h, Shape shape, int ring,
                               const std::vector<Point2>& poly, bool labelled, const std::string& label,
                               const Rect2* at) {
    const Rgb c = NameColour(name);
    std::string r = Size(w, h);
    r += FilledShape(0, 0, w, h, shape, ring, poly, Hex(0xFF, c), Hex(0xFF, Darker(c)), w >= 12 && h >= 12 ? 2 : 0);
    if (labelled && at) r += Label(label.empty() ? name : label, at->x, at->y, at->w, at->h);
    else if (labelled) r += Label(label.empty() ? name : label, 0, 0, w, h);
    return r;
}

bool WaySignHasPlate(int w, int h) { return w >= kWayPlateMinW && h >= kWayPlateMinH; }

// Assumes a sign that has a place to name, since the plate is judged by size alone. For a sign 96
// by 83 with a plate, the plate is {3, 60, 90, 20} and the mark {23, 5, 50, 50}, a box that holds
// either the arrow or the glass. A rectangle left at its default means that part is not drawn.
void WaySignMarks(int w, int h, Rect2& mark, Rect2& plate) {
    plate = Rect2();
    int top = h;
    if (WaySignHasPlate(w, h)) {
        const int ph = std::min(20, h / 3);
        top = h - ph - 3;
        plate = {3, top, w - 6, ph};
    }
    mark = Rect2();
    if (w >= 16 && top >= 16) {
        const int s = std::min(w, top) / 3;
        mark = {w / 2 - s - s / 4, top / 2 - s - s / 4, 2 * s + s / 2, 2 * s + s / 2};
    }
}

// The plate is tested first; the frame and the empty ground count as None.
WaySignPart WaySignPartAt(int w, int h, bool down, bool search, double x, double y) {
    Rect2 mark, plate;
    WaySignMarks(w, h, mark, plate);
    if (plate.w > 0 && x >= plate.x && x < plate.x + plate.w && y >= plate.y && y < plate.y + plate.h)
        return WaySignPart::Plate;
    if (mark.w <= 0) return WaySignPart::None;
    const int top = plate.w > 0 ? plate.y : h;
    if (search) {
        const WayGlass g = WayGlassOf(w, top);
        const double dx = x - g.cx, dy = y - g.cy, r2 = dx * dx + dy * dy;
        // The same radii as the circles in WaySignRecipe, so the clear middle of the lens is not
        // part of the mark. With rad 13 and t 3, the rim reaches from 10 to 14 pixels from the
        // centre.
        const double inner = std::max(1, g.rad - g.t), outer = g.rad + g.t / 2;
        if ((r2 > inner * inner && r2 <= outer * outer) || InPolygon(g.handle, x, y)) return WaySignPart::Mark;
        return WaySignPart::None;
    }
    return InPolygon(WayArrowOf(w, top, down), x, y) ? WaySignPart::Mark : WaySignPart::None;
}

// The box round the label's lines when it is drawn over the whole picture. On false, when there is
// no room or the words would be cut, `area` is left as it was.
bool LabelArea(const std::string& label, int w, int h, Rect2& area) {
    int size = 0;
    std::vector<std::string> lines;
    if (TextSize(w, h) == 0 || !LabelLines(label, w, h, size, lines)) return false;
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, TextWidth(line, size));
    const int height = static_cast<int>(lines.size()) * LineHeight(size);
    area = {(w - widest) / 2, (h - height) / 2, widest, height};
    return true;
}

std::string TextBoxRecipe(int w, int h) {
    std::string r = Size(w, h);
    r += "rect 0 0 " + std::to_string(w) + " " + std::to_string(h) + " FF1E1A2A\n";
    if (w >= 8 && h >= 8) r += "frame 0 0 " + std::to_string(w) + " " + std::to_string(h) + " 2 FF8A7A9E\n";
    return r;
}

std::string ZonePictureRecipe(int w, int h, Shape shape, int ring, const std::vector<Point2>& poly, bool arrow,
                              bool down) {
    std::string r = Size(w, h);
    const std::string faint = "50FFFFFF";
    const int cx = w / 2, cy = h / 2, radius = std::max(1, std::min(w, h) / 2);
    switch (shape) {
        case Shape::Rect:
            r += "frame 0 0 " + std::to_string(w) + " " + std::to_string(h) + " 2 " + faint + "\n";
            break;
        case Shape::Disc:
        case Shape::Ring:
            r += "circle " + std::to_string(cx) + " " + std::to_string(cy) + " " + std::to_string(radius) + " " +
                 faint + "\n";
            // Clearing the middle turns the filled circle into an outline, 2 pixels wide for a
            // disc and at least 2 for a ring.
            r += "blend copy\ncircle " + std::to_string(cx) + " " + std::to_string(cy) + " " +
                 std::to_string(std::max(0, radius - (shape == Shape::Ring ? std::max(2, ring) : 2))) +
                 " 00000000\nblend normal\n";
            break;
        case Shape::Poly:
            r += PolyLine("20FFFFFF", poly);
            break;
    }
    if (arrow && w >= 16 && h >= 16) {
        // An arrow a third of the smaller side, pointing up or (mirrored) down.
        const int s = std::min(w, h) / 3;
        const int d = down ? -1 : 1;
        // Offsets are taken from the centre and d flips only the vertical one. In a 30 by 30 zone
        // s is 10, so the tip is at y 5 pointing up and at y 25 pointing down.
        auto at = [&](int dx, int dy) { return " " + std::to_string(cx + dx) + "," + std::to_string(cy + d * dy); };
        r += "poly 60FFFFFF" + at(0, -s) + at(s, 0) + at(s / 3, 0) + at(s / 3, s) + at(-s / 3, s) + at(-s / 3, 0) +
             at(-s, 0) + "\n";
    }
    return r;
}

std::string WaySignRecipe(int w, int h, bool down, bool search, const std::string& place) {
    std::string r = Size(w, h);
    if (w >= 8 && h >= 8)
        r += "frame 0 0 " + std::to_string(w) + " " + std::to_string(h) + " 3 FFE8D8A8\n";
    // The place's plate along the bottom, the arrow or glass above it; all of
    // it solid, so that nothing of the scene behind reads through the sign.
    int top = h;
    // Without a plate `top` stays at h, and the mark below is centred on the full height. This
    // arithmetic must match WaySignMarks, which reports the plate to others.
    if (!place.empty() && WaySignHasPlate(w, h)) {
        const int ph = std::min(20, h / 3);
        top = h - ph - 3;
        r += "rect 3 " + std::to_string(top) + " " + std::to_string(w - 6) + " " + std::to_string(ph) + " FF302418\n";
        // A plate is at most 20 pixels high and so has room for one line only: two lines at size 8
        // need 20 and just 18 are free. A longer place name gets smaller letters, then is cut.
        r += Label(place, 3, top, w - 6, ph, "FFE8D8A8");
    }
    if (search && w >= 16 && top >= 16) {
        const WayGlass g = WayGlassOf(w, top);
        // The handle first, from the lens's lower right outwards.
        r += "poly FF302418" + Points(g.handle) + "\n";
        // Dark disc, light disc, then the clear hole: the order leaves a light rim with a dark
        // edge. The dark disc also covers the handle's inner end, so the two join without a gap.
        r += "circle " + std::to_string(g.cx) + " " + std::to_string(g.cy) + " " + std::to_string(g.rad + g.t / 2) +
             " FF302418\n";
        r += "circle " + std::to_string(g.cx) + " " + std::to_string(g.cy) + " " + std::to_string(g.rad) + " FFE8D8A8\n";
        r += "blend copy\ncircle " + std::to_string(g.cx) + " " + std::to_string(g.cy) + " " +
             std::to_string(std::max(1, g.rad - g.t)) + " 00000000\nblend normal\n";
        return r;
    }
    if (w >= 16 && top >= 16) {
        const int cx = w / 2, cy = top / 2, s = std::min(w, top) / 3;
        const int d = down ? -1 : 1;
        r += "poly FF302418" + Points(WayArrowOf(w, top, down)) + "\n";
        // The same arrow a little smaller in the light colour: a dark edge round it.
        const int t = std::max(1, s / 8);
        auto in = [&](int dx, int dy) { return " " + std::to_string(cx + dx) + "," + std::to_string(cy + d * dy); };
        r += "poly FFE8D8A8" + in(0, -s + 2 * t) + in(s - 2 * t, -t) + in(s / 3 - t, -t) + in(s / 3 - t, s - t) +
             in(-s / 3 + t, s - t) + in(-s / 3 + t, -t) + in(-s + 2 * t, -t) + "\n";
    }
    return r;
}

std::string SilhouetteRecipe(int w, int h, Shape shape, int ring, const std::vector<Point2>& poly) {
    std::string r = Size(w, h);
    // An edge width of 0 paints the shape in a single pass; a second pass of this half-clear
    // colour would darken where the two overlap.
    r += FilledShape(0, 0, w, h, shape, ring, poly, "C0505050", "C0505050", 0);
    return r;
}

std::string ButtonPictureRecipe(const std::string& name, int w, int h, bool labelled, const std::string& label) {
    const Rgb c = NameColour(name);
    const Rgb looks[4] = {c, Lighter(c), Darker(c), {128, 128, 128}};
    // Four looks one under another with 4 clear rows between them, hence 3 * 4 = 12 extra. For h
    // 40 they start at 0, 44, 88 and 132, and the picture is 172 high. Whatever cuts the looks out
    // must use the same step of h + 4.
    std::string r = Size(w, h * 4 + 12);
    for (int i = 0; i < 4; ++i) {
        const int y = i * (h + 4);
        r += FilledShape(0, y, w, h, Shape::Rect, 0, {}, Hex(0xFF, looks[i]), Hex(0xFF, Darker(looks[i])),
                         w >= 12 && h >= 12 ? 2 : 0);
        if (labelled) r += Label(label.empty() ? name : label, 0, y, w, h);
    }
    return r;
}

std::string ProgressPictureRecipe(int w, int h) {
    return Size(w, h) + "hramp 0 0 " + std::to_string(w) + " " + std::to_string(h) + " 01F5D76E FDF0A030\n";
}

std::string ItemPictureRecipe(const std::string& name, const std::string& label) {
    const Rgb c = NameColour(name);
    std::string r = Size(kItemIconSize, kItemIconSize);
    // The circles have fixed centres and radii, while the picture and label follow kItemIconSize,
    // so a change to that constant calls for new numbers here.
    r += "circle 32 32 30 " + Hex(0xFF, Darker(c)) + "\n";
    r += "circle 32 32 27 " + Hex(0xFF, c) + "\n";
    r += Label(label.empty() ? name : label, 0, 0, kItemIconSize, kItemIconSize);
    return r;
}

std::string FramesPictureRecipe(const std::string& name, int w, int h, int n, const std::string& labels, bool digits,
                                const std::string& caption) {
    const Rgb c = NameColour(name);
    // Frames lie side by side in one strip, frame i starting at i * w.
    std::string r = Size(w * n, h);
    for (int i = 0; i < n; ++i) {
        r += FilledShape(i * w, 0, w, h, Shape::Rect, 0, {}, Hex(0xFF, c), Hex(0xFF, Darker(c)),
                         w >= 12 && h >= 12 ? 2 : 0);
        // `digits` wins over `labels`, and both count from 0. These frames differ by their words,
        // so they skip the moving mark below.
        if (digits || !labels.empty()) {
            r += Label(digits ? std::to_string(i) : labels + std::to_string(i), i * w, 0, w, h);
            continue;
        }
        r += Label(caption.empty() ? name : caption, i * w, 0, w, h);
        // A mark along the bottom edge, a step further each frame: the motion shows.
        if (w >= 12 && h >= 12) {
            // The mark travels from 2 pixels inside the left edge to 2 inside the right. With w 64
            // and 5 frames it is 8 wide and starts at 2, 15, 28, 41 and 54 within its frame. The
            // test of n keeps a single frame from dividing by zero.
            const int mark = std::max(2, w / 8), x = i * w + 2 + (n > 1 ? (w - 4 - mark) * i / (n - 1) : 0);
            r += "rect " + std::to_string(x) + " " + std::to_string(h - 6) + " " + std::to_string(mark) + " 4 " +
                 Hex(0xFF, Lighter(c)) + "\n";
        }
    }
    return r;
}

// The name gives only the colour and the caption only the words. The ground runs from half the
// colour's brightness at one end to a quarter at the other, which keeps it darker than the frame.
std::string BackdropRecipe(const std::string& name, const std::string& caption, int w, int h) {
    const Rgb c = NameColour(name);
    const Rgb dark = Darker(c);
    std::string r = Size(w, h);
    r += "vramp 0 0 " + std::to_string(w) + " " + std::to_string(h) + " " + Hex(0xFF, dark) + " " +
         Hex(0xFF, Darker(dark)) + "\n";
    r += "frame 0 0 " + std::to_string(w) + " " + std::to_string(h) + " 4 " + Hex(0xFF, c) + "\n";
    return r + TitleLine(caption, w, h);
}

// Returns a line to append to a recipe, not a recipe of its own, and nothing for a picture too
// small for a title. Unlike Label it neither breaks nor cuts the caption, so its length is up to
// the caller.
std::string TitleLine(const std::string& caption, int w, int h) {
    if (w < 160 || h < 60) return std::string();
    return "text " + std::to_string(w / 2) + " " + std::to_string(kTitleTop) + " 16 center C0FFFFFF " +
           Quote(caption) + "\n";
}

std::string ParticleRecipe() { return "size 16 16\ncircle 8 8 8 60FFFFFF\ncircle 8 8 4 FFFFFFFF\n"; }

}  // namespace scenekit
