/*
 * Checks whether a text fits its box, using the letter widths of a font description, and says in
 * words what sticks out. ReadFontMetrics must fill the metrics first; ReadStringsTable and Utf32
 * yield text in the UTF-32 form that the two checks take. TextOverflow measures plain or wrapped
 * text against a size, while CaptionOverflow places lines by alignment bits, laid out as
 * AlignFlags returns them, and tests where they land. Both return an empty string when the text
 * fits, else the first problem found.
 */
#include "tools/scenekit/TextFit.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace scenekit {

namespace {

// A missing or non-numeric attribute leaves v untouched, so it reads as 0.
int IntAttr(const TiXmlElement* e, const char* name) {
    int v = 0;
    e->QueryIntAttribute(name, &v);
    return v;
}

// A character the font lacks counts as 10 pixels, so it still adds to the width.
int Advance(const FontMetrics& font, char32_t c) {
    const auto it = font.advance.find(c);
    return it == font.advance.end() ? 10 : it->second;
}

int Width(const FontMetrics& font, const std::u32string& text) {
    int w = 0;
    for (char32_t c : text)
        if (c >= 32) w += Advance(font, c);
    return w;
}

std::string Utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

// On failure this returns before out is touched, so the caller's metrics stay as they were; on
// success they are replaced whole.
bool ReadFontMetrics(const std::string& xml, FontMetrics& out) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    const TiXmlElement* root = doc.RootElement();
    if (doc.Error() || !root || std::string(root->Value()) != "Font") return false;
    out = FontMetrics();
    const char* first = root->Attribute("first");
    const char* last = root->Attribute("last");
    // Codes are hexadecimal: first="20" starts at 32, the blank.
    const unsigned long from = first ? std::strtoul(first, nullptr, 16) : 0;
    const unsigned long to = last ? std::strtoul(last, nullptr, 16) : 0;
    // As the engine gives the codes out: from "first" upwards, or each
    // letter's "id" when both are 0; letters without a size take none.
    const bool explicitCodes = from == 0 && to == 0;
    char32_t next = static_cast<char32_t>(from);
    int tallest = 0;
    for (const TiXmlElement* e = root->FirstChildElement("Letter"); e; e = e->NextSiblingElement("Letter")) {
        const int w = IntAttr(e, "w"), h = IntAttr(e, "h");
        if (w <= 0 || h <= 0) continue;
        const char32_t code = explicitCodes ? static_cast<char32_t>(IntAttr(e, "id")) : next++;
        // The pen moves by the letter's width plus the space before and after it: a=1, w=7, c=1
        // advance 9 pixels.
        out.advance[code] = IntAttr(e, "a") + w + IntAttr(e, "c");
        if (h > tallest) tallest = h;
    }
    // dy is the gap between lines, so it belongs to the line's height but not to the letters' own
    // height, which CaptionOverflow uses for the last line.
    out.lineHeight = IntAttr(root, "dy") + tallest;
    out.letterHeight = tallest;
    return true;
}

// Reads little-endian UTF-16, with or without a byte order mark, as lines of KEY;text. Only the
// first semicolon splits, so the text may hold more of them. Lines without one are dropped, and a
// repeated key keeps its last text.
std::map<std::string, std::u32string> ReadStringsTable(const std::string& bytes) {
    std::map<std::string, std::u32string> table;
    size_t i = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                       static_cast<unsigned char>(bytes[1]) == 0xFE
                   ? 2
                   : 0;
    std::u32string line;
    auto finish = [&]() {
        const size_t semi = line.find(U';');
        if (semi != std::u32string::npos) {
            std::string key;
            for (size_t k = 0; k < semi; ++k) key += static_cast<char>(line[k] < 0x80 ? line[k] : '?');
            table[key] = line.substr(semi + 1);
        }
        line.clear();
    };
    // The bound needs two whole bytes, so an odd byte at the end is ignored.
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t c = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if (c == U'\n')
            finish();
        else if (c != U'\r')
            line += c;
    }
    // The last line may have no newline after it; if it is empty it has no semicolon and adds
    // nothing.
    finish();
    return table;
}

std::u32string Utf32(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // The mask strips the length bits of the lead byte: for C3 A9, more is 1, C3 & 1F is 3,
        // and the loop makes it E9.
        char32_t v = more == 0 ? c : c & (0x3F >> more);
        size_t k = 1;
        for (; k <= static_cast<size_t>(more) && i + k < utf8.size(); ++k)
            v = (v << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += v;
        i += k;
    }
    return out;
}

std::string TextOverflow(const FontMetrics& font, const std::u32string& text, int w, int h, bool wrap) {
    const int lineH = font.lineHeight > 0 ? font.lineHeight : 10;
    // Entries: words, and line breaks as entries of their own.
    std::vector<std::u32string> entries;
    std::u32string word;
    for (char32_t c : text) {
        const bool brk = c == U'\n' || c == U'|';
        if (brk || (wrap && c == U' ')) {
            // When wrapping, runs of blanks give no empty words; otherwise an empty entry is an
            // empty line and must count towards the height.
            if (!word.empty() || !wrap) entries.push_back(word);
            word.clear();
            // This entry can't be confused with a word, since words never take in characters below
            // 32.
            if (brk && wrap) entries.push_back(U"\n");
            continue;
        }
        if (c >= 32) word += c;
    }
    if (!word.empty() || !wrap) entries.push_back(word);
    if (!wrap) {
        for (const std::u32string& line : entries)
            if (Width(font, line) > w)
                return "\"" + Utf8(line) + "\" is " + std::to_string(Width(font, line)) + " pixels wide";
        const int height = static_cast<int>(entries.size()) * lineH;
        if (height > h) return std::to_string(entries.size()) + " lines take " + std::to_string(height) + " pixels";
        return std::string();
    }
    // The wrapping of the text sprites: a word goes on the line while it
    // fits (with its space after it, or without); else on the next line.
    const int space = Advance(font, U' ');
    int penX = 0, lineY = 0;
    for (const std::u32string& e : entries) {
        if (e == U"\n") {
            penX = 0;
            lineY += lineH;
            continue;
        }
        const int ww = Width(font, e);
        // A word exactly as wide as the box is refused here, while an unwrapped line of that width
        // passes above.
        if (ww >= w) return "the word \"" + Utf8(e) + "\" is " + std::to_string(ww) + " pixels wide";
        // With w 100, a blank of 5 and the pen at 60, a word of 35 fits only without its blank
        // (pen 95); a next word of 10 then starts a new line, pen 15.
        if (w > penX + ww + space) {
            penX += ww + space;
        } else if (w > penX + ww) {
            penX += ww;
        } else {
            lineY += lineH;
            penX = w > ww + space ? ww + space : ww;
        }
    }
    // lineY is the top of the last line, so even an empty text takes one line.
    const int height = lineY + lineH;
    if (height > h)
        return "its lines take " + std::to_string(height) + " pixels";
    return std::string();
}

// Bits are 1 left, 2 right, 4 top, 8 bottom, 16 expand; both bits of an axis together mean
// centred. Matching is case-sensitive: "LEFT|TOP" gives 5, the same as "LeftTop". Null or unknown
// words give 0.
int AlignFlags(const char* align) {
    if (!align) return 0;
    static const struct {
        const char* word;
        int flags;
    } kNamed[] = {{"Center", 15}, {"Top", 7},   {"Bottom", 11}, {"Left", 13},
                  {"LeftTop", 5}, {"Right", 14}, {"RightTop", 6}, {"Expand", 31}};
    for (const auto& n : kNamed)
        if (std::strcmp(align, n.word) == 0) return n.flags;
    static const struct {
        const char* word;
        int bit;
    } kBits[] = {{"LEFT", 1}, {"RIGHT", 2}, {"TOP", 4}, {"BOTTOM", 8}, {"EXPAND", 16}};
    int flags = 0;
    const std::string list = align;
    // from ends up at size + 1 after the last word, which stops the loop.
    for (size_t from = 0; from <= list.size();) {
        size_t bar = list.find('|', from);
        if (bar == std::string::npos) bar = list.size();
        const std::string word = list.substr(from, bar - from);
        for (const auto& b : kBits)
            if (word == b.word) flags |= b.bit;
        from = bar + 1;
    }
    return flags;
}

std::string CaptionOverflow(const FontMetrics& font, const std::u32string& text, const CaptionPlace& place) {
    const int w = place.maxX - place.minX, h = place.maxY - place.minY;
    // With the expand bit the text is wrapped and only its size is checked; dx, dy and the side
    // margin play no part.
    if (place.align & 16) return TextOverflow(font, text, w, h, true);
    std::vector<std::u32string> lines(1);
    for (char32_t c : text) {
        if (c == U'\n' || c == U'|')
            lines.emplace_back();
        else if (c >= 32)
            lines.back() += c;
    }
    const double centreX = (place.minX + place.maxX) / 2.0, centreY = (place.minY + place.maxY) / 2.0;
    const int lineH = font.lineHeight > 0 ? font.lineHeight : 10;
    auto span = [](int from, int to) { return std::to_string(from) + ".." + std::to_string(to); };
    for (const std::u32string& line : lines) {
        const int width = Width(font, line);
        int x = 0;
        // No horizontal bit places the line as right-aligned does, and no vertical bit below acts
        // as bottom.
        switch (place.align & 3) {
            case 1: x = place.minX + place.dx; break;
            // On 0..100 a line of 31 starts at 50 - 15 = 35, before dx.
            case 3: x = static_cast<int>(std::floor(centreX - std::trunc(width / 2.0))) + place.dx; break;
            default: x = place.maxX + place.dx - width; break;
        }
        if (x < place.minX + kCaptionMargin || x + width > place.maxX - kCaptionMargin)
            return "\"" + Utf8(line) + "\" is " + std::to_string(width) + " pixels wide, at x " +
                   span(x, x + width) + " on the picture's " + span(place.minX, place.maxX) + " (" +
                   std::to_string(kCaptionMargin) + " pixels stay clear at each side)";
    }
    const int count = static_cast<int>(lines.size());
    const int layout = count * lineH;  // what the placement centres or puts at the bottom
    // The gap under the last line isn't drawn, so it may pass the edge: two lines of 12 with
    // letters of 10 are laid out as 24 but drawn as 22.
    const int drawn = (count - 1) * lineH + (font.letterHeight > 0 ? font.letterHeight : lineH);
    int y = 0;
    switch (place.align & 12) {
        case 4: y = place.minY + place.dy; break;
        case 12: y = static_cast<int>(std::floor(centreY - std::trunc(layout / 2.0))) + place.dy; break;
        default: y = place.maxY - layout + place.dy; break;
    }
    if (y < place.minY || y + drawn > place.maxY)
        return std::to_string(count) + (count == 1 ? " line stands" : " lines stand") + " at y " +
               span(y, y + drawn) + " on the picture's " + span(place.minY, place.maxY);
    return std::string();
}

}  // namespace scenekit
