// Texts measured as the game lays them out: a bitmap font's advances and
// line height, the words wrapped into a box as a text sprite with the
// EXPAND alignment wraps them, and a button's caption placed on its picture
// by its alignment and offset. The lint uses it to find texts wider than
// the boxes the data gives them.
#pragma once

#include <map>
#include <string>

namespace scenekit {

struct FontMetrics {
    std::map<char32_t, int> advance;  // a + w + c of each letter
    int lineHeight = 0;               // the line spacing "dy" + the tallest letter
    int letterHeight = 0;             // the tallest letter
};

// Reads a font definition (<Font first last dy><Letter .../>...); false when
// it is no font.
bool ReadFontMetrics(const std::string& xml, FontMetrics& out);

// The strings table as the game reads it (UTF-16LE, a byte-order mark, CR LF
// line ends): key -> text, converted to UTF-32.
std::map<std::string, std::u32string> ReadStringsTable(const std::string& bytes);

// UTF-8 to UTF-32 (a bad byte stands for itself).
std::u32string Utf32(const std::string& utf8);

// Why the text does not fit a box of w x h pixels, empty when it does. With
// wrap the words wrap at the box's width (a word wider than the box, or more
// lines than its height holds, do not fit); without it every line (ended by
// a line break, '\n' or '|') must be narrower than the box. A letter the
// font lacks is 10 pixels wide, as the game draws it.
std::string TextOverflow(const FontMetrics& font, const std::u32string& text, int w, int h, bool wrap);

// A caption on its control's picture, as a text sprite places it: the
// model's box (its sprites together, or its Rect), the Text's alignment
// flags (AlignFlags) and its offset.
struct CaptionPlace {
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    int align = 0;
    int dx = 0, dy = 0;
};

// The flags of a Text's "align" attribute, read as the game reads it: the
// words Center, Top, Bottom, Left, LeftTop, Right, RightTop, Expand, else a
// '|' list of LEFT, RIGHT, TOP, BOTTOM, EXPAND; 0 when absent. Horizontally
// (flags & 3) 1 is left, 3 centred, else right; vertically (flags & 12) 4
// is top, 12 centred, else bottom; 16 wraps the words in the box.
int AlignFlags(const char* align);

// A caption keeps this many pixels clear of its picture's left and right
// edges, where a button draws its frame: one that runs into the frame reads
// as wider than its button.
constexpr int kCaptionMargin = 4;

// Why the caption does not lie wholly on the picture, empty when it does:
// each line (ended by '\n' or '|') from its first letter's pen position to
// its last's advance, kCaptionMargin clear of either side, and the lines
// from the first's top to the last letter's foot. A wrapped caption
// (EXPAND) wraps as TextOverflow does.
std::string CaptionOverflow(const FontMetrics& font, const std::u32string& text, const CaptionPlace& place);

}  // namespace scenekit
