// fontgen: turns a TrueType font into a bitmap font, an atlas PNG and the font
// definition file the engine reads ("Font" root, one "Letter" per glyph).
//
//   fontgen [--ttf PATH] --px N --codes LIST --texture NAME --png OUT --xml OUT [--dy N] [--strike T]
//   fontgen --box W,H,A,C --codes LIST --texture NAME --png OUT --xml OUT [--dy N]
//   fontgen [--ttf PATH] --px N --codes LIST --metrics
//
// LIST is hexadecimal codes and ranges, "20-7E,E9,416". When the codes form
// one contiguous run the definition gives "first" and "last" and the letters
// follow in code order; otherwise first="0" last="0" and every letter carries
// its decimal "id".
//
// Every cell is as high as the font's ascender plus descender, with the glyph
// on its baseline; a = left bearing, w = bitmap width, c = the rest of the
// advance. A glyph without ink (the space) becomes a clear cell as wide as
// its advance, since a letter of width 0 would take no code. dy defaults to
// the font's line height minus the cell height. Pixels are white with the
// coverage in alpha. The atlas is the smallest square power of two (at least
// 32) that holds the cells in rows with 1-pixel gaps.
//
// --strike T writes a struck-through font: every cell spans its letter's
// whole advance (the bearings joined to the ink, so a, w and c cover the pen's
// move with no gap) and carries a solid line T pixels thick across it at the
// middle of the small letters, so a line of text reads as crossed out from
// end to end, spaces included.
//
// --box writes a synthetic font without reading any font file: every letter
// is a solid W x H box with bearings A and C (dy defaults to 0), for layout
// tests with exact numbers.
//
// --metrics prints, per code, the hexadecimal code and the advance FreeType
// gives it in 1/64 pixels, so tests can check the definition against FreeType
// without linking it themselves.
//
// The same arguments always give the same bytes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/sys/Fs.h"
#include "tools/fontgen/PngWrite.h"

namespace {

const char kDefaultFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kMaxAtlas = 8192;

struct Options {
    std::string ttf = kDefaultFont;
    int px = 0;
    std::vector<uint32_t> codes;  // ascending, no repeats
    std::string texture, png, xml;
    bool hasDy = false;
    int dy = 0;
    bool box = false;
    int boxW = 0, boxH = 0, boxA = 0, boxC = 0;
    bool metrics = false;
    int strike = 0;  // --strike T: the line's thickness; 0 none
};

struct Letter {
    uint32_t code = 0;
    int w = 0, a = 0, c = 0;
    std::vector<uint8_t> alpha;  // w x cell height coverage
    int x = 0, y = 0;            // place in the atlas
};

struct Font {
    int cellH = 0;
    int dy = 0;
    std::vector<Letter> letters;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: fontgen [--ttf PATH] --px N --codes LIST --texture NAME --png OUT --xml OUT [--dy N] "
                 "[--strike T]\n"
                 "       fontgen --box W,H,A,C --codes LIST --texture NAME --png OUT --xml OUT [--dy N]\n"
                 "       fontgen [--ttf PATH] --px N --codes LIST --metrics\n"
                 "LIST: hexadecimal codes and ranges, e.g. 20-7E,E9,416\n");
    return 2;
}

bool ParseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end || value < -100000 || value > 100000) return false;
    out = static_cast<int>(value);
    return true;
}

bool ParseHex(const std::string& text, uint32_t& out) {
    if (text.empty() || text.size() > 4) return false;
    out = 0;
    for (char ch : text) {
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else
            return false;
        out = out * 16 + static_cast<uint32_t>(digit);
    }
    return true;
}

// "20-7E,E9,416" -> the codes, ascending and without repeats.
bool ParseCodes(const std::string& list, std::vector<uint32_t>& out) {
    std::set<uint32_t> codes;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string item = list.substr(start, comma - start);
        const size_t dash = item.find('-');
        uint32_t from, to;
        if (dash == std::string::npos) {
            if (!ParseHex(item, from)) return false;
            to = from;
        } else if (!ParseHex(item.substr(0, dash), from) || !ParseHex(item.substr(dash + 1), to) || to < from) {
            return false;
        }
        for (uint32_t code = from; code <= to; ++code) codes.insert(code);
        start = comma + 1;
    }
    out.assign(codes.begin(), codes.end());
    return !out.empty();
}

// "10,12,1,1" -> four integers.
bool ParseBox(const std::string& text, Options& o) {
    int values[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t comma = text.find(',', start);
        if ((comma == std::string::npos) != (i == 3)) return false;
        if (comma == std::string::npos) comma = text.size();
        if (!ParseInt(text.substr(start, comma - start), values[i])) return false;
        start = comma + 1;
    }
    o.boxW = values[0];
    o.boxH = values[1];
    o.boxA = values[2];
    o.boxC = values[3];
    return o.boxW > 0 && o.boxH > 0;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "fontgen: %s\n", message.c_str());
    return 1;
}

std::string Hex(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", code);
    return text;
}

// Attribute form: upper-case digits, no padding ("7E").
std::string HexAttr(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", code);
    return text;
}

void MakeBoxFont(const Options& o, Font& font) {
    font.cellH = o.boxH;
    font.dy = o.hasDy ? o.dy : 0;
    for (uint32_t code : o.codes) {
        Letter l;
        l.code = code;
        l.w = o.boxW;
        l.a = o.boxA;
        l.c = o.boxC;
        l.alpha.assign(static_cast<size_t>(o.boxW) * o.boxH, 255);
        font.letters.push_back(std::move(l));
    }
}

// The FreeType side: a library and a face over the font file's bytes, freed
// on every way out.
class Face {
public:
    ~Face() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    // An error message, or empty when the face is ready at px pixels.
    std::string Open(const std::string& path, int px) {
        if (!platform::ReadWholeFile(path, bytes_) || bytes_.empty()) return "cannot read " + path;
        if (FT_Init_FreeType(&library_)) return "cannot start FreeType";
        if (FT_New_Memory_Face(library_, bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0, &face_))
            return "not a font: " + path;
        if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(px))) return "cannot size " + path;
        return "";
    }
    // Loads and renders a code; an error message, or empty.
    std::string Load(uint32_t code, const std::string& path) {
        const FT_UInt index = FT_Get_Char_Index(face_, code);
        if (index == 0) return "code " + Hex(code) + " is not in the font " + path;
        if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER)) return "cannot render code " + Hex(code);
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            return "code " + Hex(code) + " did not render as grey levels";
        return "";
    }
    FT_Face Get() const { return face_; }

private:
    std::vector<uint8_t> bytes_;  // FreeType reads the face from here
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Whole pixels, rounded up, of a 26.6 distance that is not negative.
int CeilPixels(FT_Pos value) { return static_cast<int>((value + 63) >> 6); }

std::string MakeTrueTypeFont(const Options& o, Font& font, int& ascentOut) {
    Face face;
    std::string error = face.Open(o.ttf, o.px);
    if (!error.empty()) return error;
    const FT_Size_Metrics& metrics = face.Get()->size->metrics;
    const int ascent = CeilPixels(std::max<FT_Pos>(metrics.ascender, 0));
    const int descent = CeilPixels(std::max<FT_Pos>(-metrics.descender, 0));
    font.cellH = ascent + descent;
    if (font.cellH <= 0) return "the font has no height at " + std::to_string(o.px) + " pixels";
    font.dy = o.hasDy ? o.dy : CeilPixels(metrics.height) - font.cellH;
    ascentOut = ascent;

    for (uint32_t code : o.codes) {
        error = face.Load(code, o.ttf);
        if (!error.empty()) return error;
        const FT_GlyphSlot slot = face.Get()->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        Letter l;
        l.code = code;
        if (bitmap.width == 0 || bitmap.rows == 0) {
            // No ink: a clear cell carries the whole advance.
            l.w = advance;
            if (l.w <= 0) return "code " + Hex(code) + " has neither ink nor advance";
            l.alpha.assign(static_cast<size_t>(l.w) * font.cellH, 0);
        } else {
            l.w = static_cast<int>(bitmap.width);
            l.a = slot->bitmap_left;
            l.c = advance - l.a - l.w;
            l.alpha.assign(static_cast<size_t>(l.w) * font.cellH, 0);
            const int pitch = std::abs(bitmap.pitch);
            for (int r = 0; r < static_cast<int>(bitmap.rows); ++r) {
                const int y = ascent - slot->bitmap_top + r;  // the baseline is row `ascent`
                if (y < 0 || y >= font.cellH) continue;
                const int sourceRow = bitmap.pitch >= 0 ? r : static_cast<int>(bitmap.rows) - 1 - r;
                std::memcpy(&l.alpha[static_cast<size_t>(y) * l.w], bitmap.buffer + static_cast<size_t>(sourceRow) * pitch,
                            static_cast<size_t>(l.w));
            }
        }
        font.letters.push_back(std::move(l));
    }
    return "";
}

// Widens every cell to its letter's whole advance and draws the strike
// through it: T rows centred at the middle of the small letters (about 0.28
// of the size above the baseline, row `ascent`).
void Strike(Font& font, int ascent, int px, int thickness) {
    const int middle = ascent - (28 * px + 50) / 100;
    const int top = std::max(0, middle - thickness / 2);
    const int bottom = std::min(font.cellH, top + thickness);
    for (Letter& l : font.letters) {
        const int advance = l.a + l.w + l.c;
        const int left = std::min(0, l.a);
        const int right = std::max(advance, l.a + l.w);
        const int w = right - left;
        std::vector<uint8_t> alpha(static_cast<size_t>(w) * font.cellH, 0);
        for (int y = 0; y < font.cellH; ++y)
            for (int x = 0; x < l.w; ++x)
                alpha[static_cast<size_t>(y) * w + (l.a - left + x)] = l.alpha[static_cast<size_t>(y) * l.w + x];
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = 255;
        l.alpha = std::move(alpha);
        l.w = w;
        l.a = left;
        l.c = advance - right;
    }
}

int PrintMetrics(const Options& o) {
    Face face;
    std::string error = face.Open(o.ttf, o.px);
    if (!error.empty()) return Fail(error);
    for (uint32_t code : o.codes) {
        error = face.Load(code, o.ttf);
        if (!error.empty()) return Fail(error);
        std::printf("%s %ld\n", Hex(code).c_str(), static_cast<long>(face.Get()->glyph->advance.x));
    }
    return 0;
}

// Places the cells in rows, left to right, 1 pixel apart and 1 pixel from the
// edges, in the smallest square power of two that holds them; 0 if none does.
int Pack(Font& font) {
    for (int size = 32; size <= kMaxAtlas; size *= 2) {
        int x = 1, y = 1;
        bool fits = true;
        for (Letter& l : font.letters) {
            if (l.w + 2 > size) {
                fits = false;
                break;
            }
            if (x + l.w + 1 > size) {
                x = 1;
                y += font.cellH + 1;
            }
            l.x = x;
            l.y = y;
            x += l.w + 1;
        }
        if (fits && y + font.cellH + 1 <= size) return size;
    }
    return 0;
}

std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += ch;
        }
    }
    return out;
}

std::string Definition(const Font& font, const std::string& texture) {
    const uint32_t first = font.letters.front().code;
    const uint32_t last = font.letters.back().code;
    // Ascending codes without repeats are contiguous when they span their count.
    // first = last = 0 means explicit codes to the reader, so a lone code 0
    // needs ids as well.
    const bool sequential = last - first + 1 == font.letters.size() && last != 0;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<Font texture=\"" + XmlEscape(texture) + "\" first=\"" + (sequential ? HexAttr(first) : "0") +
           "\" last=\"" + (sequential ? HexAttr(last) : "0") + "\" dy=\"" + std::to_string(font.dy) + "\">\n";
    for (const Letter& l : font.letters) {
        out += "  <Letter ";
        if (!sequential) out += "id=\"" + std::to_string(l.code) + "\" ";
        out += "x=\"" + std::to_string(l.x) + "\" y=\"" + std::to_string(l.y) + "\" w=\"" + std::to_string(l.w) +
               "\" h=\"" + std::to_string(font.cellH) + "\" a=\"" + std::to_string(l.a) + "\" c=\"" +
               std::to_string(l.c) + "\"/>\n";
    }
    out += "</Font>\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool hasCodes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--metrics") {
            o.metrics = true;
        } else if (!more) {
            return Usage();
        } else if (a == "--ttf") {
            o.ttf = argv[++i];
        } else if (a == "--px") {
            if (!ParseInt(argv[++i], o.px) || o.px <= 0) return Usage();
        } else if (a == "--codes") {
            if (!ParseCodes(argv[++i], o.codes)) return Usage();
            hasCodes = true;
        } else if (a == "--texture") {
            o.texture = argv[++i];
        } else if (a == "--png") {
            o.png = argv[++i];
        } else if (a == "--xml") {
            o.xml = argv[++i];
        } else if (a == "--dy") {
            if (!ParseInt(argv[++i], o.dy)) return Usage();
            o.hasDy = true;
        } else if (a == "--strike") {
            if (!ParseInt(argv[++i], o.strike) || o.strike <= 0 || o.strike > 64) return Usage();
        } else if (a == "--box") {
            if (!ParseBox(argv[++i], o)) return Usage();
            o.box = true;
        } else {
            return Usage();
        }
    }
    if (!hasCodes) return Usage();
    if (o.metrics) return o.box || o.px <= 0 ? Usage() : PrintMetrics(o);
    if (o.texture.empty() || o.png.empty() || o.xml.empty() || (!o.box && o.px <= 0)) return Usage();

    Font font;
    if (o.box) {
        MakeBoxFont(o, font);
        if (o.strike) Strike(font, o.boxH, o.boxH, o.strike);
    } else {
        int ascent = 0;
        const std::string error = MakeTrueTypeFont(o, font, ascent);
        if (!error.empty()) return Fail(error);
        if (o.strike) Strike(font, ascent, o.px, o.strike);
    }

    const int size = Pack(font);
    if (size == 0) return Fail("the letters do not fit an atlas of " + std::to_string(kMaxAtlas) + " pixels");
    // White everywhere, so filtering never darkens edges; coverage in alpha.
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 255);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
    for (const Letter& l : font.letters)
        for (int y = 0; y < font.cellH; ++y)
            for (int x = 0; x < l.w; ++x)
                rgba[(static_cast<size_t>(l.y + y) * size + (l.x + x)) * 4 + 3] =
                    l.alpha[static_cast<size_t>(y) * l.w + x];

    std::vector<uint8_t> png;
    if (!fontgen::EncodePng(rgba.data(), size, size, png)) return Fail("cannot encode the atlas");
    if (!platform::WriteWholeFile(o.png, png.data(), png.size())) return Fail("cannot write " + o.png);
    const std::string xml = Definition(font, o.texture);
    if (!platform::WriteWholeFile(o.xml, xml.data(), xml.size())) return Fail("cannot write " + o.xml);
    return 0;
}
