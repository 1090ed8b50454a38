// Texts measured as the game lays them out: a bitmap font's advances and
// line height, and the words wrapped into a box as a text sprite with the
// EXPAND alignment wraps them. The lint uses it to find texts wider than
// the boxes the generated data gives them.
#pragma once

#include <map>
#include <string>

namespace scenekit {

struct FontMetrics {
    std::map<char32_t, int> advance;  // a + w + c of each letter
    int lineHeight = 0;               // the line spacing "dy" + the tallest letter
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

}  // namespace scenekit
