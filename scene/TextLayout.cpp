/*
 * Turns a string into one box, quad, colour and code per shown character. A SetTextW call measures
 * or splits the text, stores the count in charCount_, calls Reset to size the arrays and then
 * places the glyphs one by one with a moving pen. SimpleWChar does this for one line, MultiWChar
 * for lines split at newlines, MultiTagWChar for text whose % tags change the style, and
 * MultiTagWCharExpand for words wrapped to the owner's box. The tag classes reuse the placing code
 * by redefining the getters for font, scale, offset, colour and line size.
 */
#include "scene/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Loader.h"
#include "gfx/Font.h"
#include "scene/Model.h"
#include "scene/SpriteText.h"

namespace {

constexpr float kMissingAdvance = 10.0f;  // a character without a glyph moves the pen by 10
constexpr float kMissingLead = 2.0f;      // of which 2 before its box
constexpr float kMissingWidth = 6.0f;
constexpr float kMissingHeight = 10.0f;
constexpr float kNoFontLineHeight = 10.0f;

// A tag runs up to the first of these characters and takes it along, so none of them can occur
// inside a tag body.
bool IsTagEnd(char16_t c) { return c == u'%' || c == u'i' || c == u's' || c == u'f'; }

// The low byte of every unit: tag bodies hold ASCII digits.
std::string Narrow(const std::u16string& text, size_t from) {
    std::string out;
    for (size_t i = from; i < text.size(); ++i) out += static_cast<char>(text[i] & 0xFF);
    return out;
}

float LineHeightOf(const gfxFont* font) {
    return font ? static_cast<float>(font->GetLineHeight()) : kNoFontLineHeight;
}

// Two opposite bits set together mean centred. With neither bit set, AlignLine falls through to
// bottom and right.
int32_t Vertical(int32_t align) { return align & (TEXT_TOP | TEXT_BOTTOM); }
int32_t Horizontal(int32_t align) { return align & (TEXT_LEFT | TEXT_RIGHT); }

}  // namespace

// ---- TextFormatter ----

TextFormatter::TextFormatter(SpriteText* text)
    : rects_(text->rects_),
      quads_(text->quads_),
      colours_(text->colours_),
      codes_(text->codes_),
      charCount_(text->charCount_),
      visibleCount_(text->visibleCount_),
      text_(text) {}

TextFormatter::~TextFormatter() = default;

// Reads font, owner, alignment and offset from the sprite again and sizes the arrays to
// charCount_, which must therefore be set before the call. The whole text becomes visible again.
void TextFormatter::Reset() {
    font_ = text_->GetFont();
    owner_ = text_->GetOwner();
    align_ = text_->GetAlign();
    offset_ = text_->GetOffset();
    visibleCount_ = charCount_;
    rects_.clear();
    quads_.clear();
    colours_.clear();
    codes_.clear();
    if (charCount_ == 0) {
        // clear() keeps the capacity, so an empty text also asks for the memory to be given back.
        rects_.shrink_to_fit();
        quads_.shrink_to_fit();
        colours_.shrink_to_fit();
        codes_.shrink_to_fit();
        return;
    }
    quads_.assign(charCount_, GfxQuad());
    rects_.assign(charCount_, math::rect());
    colours_.assign(charCount_, 0u);
    codes_.assign(charCount_, 0);
}

// ---- SimpleWChar ----

float SimpleWChar::GetLineWidth(int32_t line, float measured) const {
    (void)line;
    return measured;
}

float SimpleWChar::GetTextHeight(int32_t lines) const { return FontLineHeight() * static_cast<float>(lines); }

float SimpleWChar::GetLinesHeight(int32_t line) const { return FontLineHeight() * static_cast<float>(line); }

gfxFont* SimpleWChar::GetCharFont(uint32_t i) const {
    (void)i;
    return font_;
}

float SimpleWChar::GetCharScale(uint32_t i) const {
    (void)i;
    return 1.0f;
}

math::vector2 SimpleWChar::GetGlyphOrigin() const { return math::vector2(); }

math::vector2 SimpleWChar::GetCharOffset(uint32_t i) const {
    (void)i;
    return math::vector2();
}

uint32_t SimpleWChar::GetCharColor(uint32_t i) const {
    (void)i;
    return text_->GetColor();
}

float SimpleWChar::FontLineHeight() const { return LineHeightOf(font_); }

math::rect SimpleWChar::OwnerBounds() const {
    // The cast gives null for a null owner as well as for one that is not a Model; both get a
    // default rectangle.
    const auto* model = dynamic_cast<const Model*>(owner_);
    return model ? model->GetLocalBounds() : math::rect();
}

// The count sizes the arrays that PlaceGlyphsW fills, so both must skip the same units, those
// below 32. Widths are taken at scale 1 in the formatter's own font, without any tag style.
float SimpleWChar::MeasureW(const std::u16string& text, uint32_t* count) const {
    float width = 0.0f;
    uint32_t n = 0;
    for (char16_t c : text) {
        if (c < 32) continue;
        const FontGlyph* g = font_ ? font_->GetGlyph(c) : nullptr;
        width += g ? g->Advance() : kMissingAdvance;
        ++n;
    }
    if (count) *count = n;
    return width;
}

float SimpleWChar::Measure(const char* text, uint32_t* count) const {
    float width = 0.0f;
    uint32_t n = 0;
    for (const char* p = text; p && *p; ++p) {
        const auto c = static_cast<signed char>(*p);
        if (c < 32) continue;  // control characters, and the bytes 0x80 to 0xFF
        const FontGlyph* g = font_ ? font_->GetGlyph(static_cast<uint16_t>(c)) : nullptr;
        width += g ? g->Advance() : kMissingAdvance;
        ++n;
    }
    if (count) *count = n;
    return width;
}

// Returns the pen position where a line starts. The block of all lines is aligned vertically as a
// whole, while each line is aligned horizontally by its own width.
math::vector2 SimpleWChar::AlignLine(int32_t line, int32_t lines, float width) const {
    const math::rect b = OwnerBounds();
    const math::vector2 c = b.Center();
    const math::vector2& t = offset_;
    const float w = GetLineWidth(line, width);
    const float h = GetTextHeight(lines);
    float y = GetLinesHeight(line);
    switch (Vertical(align_)) {
        case TEXT_TOP: y += b.min.y + t.y; break;
        case TEXT_TOP | TEXT_BOTTOM: y += c.y - std::trunc(h / 2.0f) + t.y; break;
        default: y += b.max.y - h + t.y; break;
    }
    float x;
    switch (Horizontal(align_)) {
        case TEXT_LEFT: x = b.min.x + t.x; break;
        case TEXT_LEFT | TEXT_RIGHT: x = c.x - std::trunc(w / 2.0f) + t.x; break;
        default: x = b.max.x + t.x - std::trunc(w); break;
    }
    return math::vector2(x, y);
}

// Fills entry n of the arrays and moves the caller's pen past the character. The character offset
// and the origin go into the box only, not into the pen, so they never add up along the line.
void SimpleWChar::PlaceGlyph(char16_t code, math::vector2& pen, const math::vector2& origin, uint32_t n) {
    gfxFont* font = GetCharFont(n);
    const float s = GetCharScale(n);
    const math::vector2 at = GetCharOffset(n) + origin;
    const FontGlyph* g = font ? font->GetGlyph(code) : nullptr;
    GfxQuad& quad = quads_[n];
    quad.blend = BLEND_NORMAL;
    quad.SetZ(0.5f);
    if (g) {
        // The lead is added before the box is taken and the rest of the advance after it, so the
        // box starts where the glyph's picture does.
        pen.x += s * static_cast<float>(g->a);
        const math::vector2 corner = pen + at;
        const math::vector2 size(s * static_cast<float>(g->w), s * static_cast<float>(g->h));
        rects_[n] = math::rect(corner, corner + size);
        quad.texture = font->GetTexture();
        quad.SetUV(g->u0, g->v0, g->u1, g->v1);
        pen.x += s * g->AdvanceAfterLead();
    } else {
        // At scale 1 the box covers 2 to 8 of the 10 units the pen moves. The texture id of -1
        // marks a quad without a texture.
        pen.x += kMissingLead * s;
        const math::vector2 corner = pen + at;
        rects_[n] = math::rect(corner, corner + math::vector2(kMissingWidth * s, kMissingHeight * s));
        quad.texture = -1;
        quad.SetUV(0.0f, 0.0f, 0.0f, 0.0f);
        pen.x += (kMissingAdvance - kMissingLead) * s;
    }
    colours_[n] = GetCharColor(n);
    codes_[n] = code;
}

// Starts at index first and returns the index after the last character placed, so that a caller
// can chain lines or words through the same arrays.
uint32_t SimpleWChar::PlaceGlyphsW(const std::u16string& text, math::vector2 pen, uint32_t first) {
    const math::vector2 origin = GetGlyphOrigin();
    uint32_t n = first;
    for (char16_t c : text) {
        if (c < 32) continue;
        if (n >= charCount_) break;  // the arrays hold exactly the measured characters
        PlaceGlyph(c, pen, origin, n++);
    }
    return n;
}

uint32_t SimpleWChar::PlaceGlyphs(const char* text, math::vector2 pen, uint32_t first) {
    const math::vector2 origin = GetGlyphOrigin();
    uint32_t n = first;
    for (const char* p = text; p && *p; ++p) {
        const auto c = static_cast<signed char>(*p);
        if (c < 32) continue;
        if (n >= charCount_) break;
        PlaceGlyph(static_cast<char16_t>(c), pen, origin, n++);
    }
    return n;
}

void SimpleWChar::SetText(const char* text) {
    uint32_t count = 0;
    const float width = Measure(text, &count);
    charCount_ = count;
    Reset();
    PlaceGlyphs(text, AlignLine(0, 1, width), 0);
}

void SimpleWChar::SetTextW(const char16_t* text) {
    const std::u16string line = text ? std::u16string(text) : std::u16string();
    uint32_t count = 0;
    const float width = MeasureW(line, &count);
    charCount_ = count;
    Reset();
    PlaceGlyphsW(line, AlignLine(0, 1, width), 0);
}

// ---- MultiWChar ----

void MultiWChar::Reset() {
    SimpleWChar::Reset();
    // The lines are dropped only for an empty text, because SetTextW calls Reset between splitting
    // and placing and still reads them afterwards.
    if (charCount_ == 0) lines_.clear();
}

// A newline closes a line even when it is empty, but a newline at the very end opens no further
// one: "a\n\nb\n" gives "a", "" and "b".
void MultiWChar::SplitLines(const std::u16string& text) {
    lines_.clear();
    std::u16string line;
    for (char16_t c : text) {
        if (c == u'\n') {
            lines_.push_back(line);
            line.clear();
        } else if (c >= 32) {
            line += c;
        }
    }
    if (!line.empty()) lines_.push_back(line);
}

void MultiWChar::SetTextW(const char16_t* text) {
    SplitLines(text ? std::u16string(text) : std::u16string());
    std::vector<float> widths;
    uint32_t total = 0;
    // All lines are measured before any is placed, since Reset needs the total count and AlignLine
    // needs each width.
    for (const std::u16string& line : lines_) {
        uint32_t count = 0;
        widths.push_back(MeasureW(line, &count));
        total += count;
    }
    charCount_ = total;
    Reset();
    // Taken after Reset, which empties lines_ when no character was counted, as with a text of
    // newlines only. The loop then does nothing.
    const auto m = static_cast<int32_t>(lines_.size());
    uint32_t n = 0;
    for (int32_t i = 0; i < m; ++i)
        n = PlaceGlyphsW(lines_[static_cast<size_t>(i)], AlignLine(i, m, widths[static_cast<size_t>(i)]), n);
}

// ---- MultiTagWChar ----

void MultiTagWChar::Reset() {
    MultiWChar::Reset();
    // While there are characters, the styles must survive: SetTextW fills them before it calls
    // Reset, and placing reads them after it.
    if (charCount_ == 0) {
        ClearStyles();
        lineSizes_.clear();
    }
}

void MultiTagWChar::ClearStyles() {
    styleColours_.clear();
    styleFonts_.clear();
    styleX_.clear();
    styleY_.clear();
    styleScales_.clear();
}

MultiTagWChar::Style MultiTagWChar::StartStyle() const {
    Style style;
    style.colour = text_->GetColor();
    style.font = font_;
    return style;
}

// The five arrays grow together, so one index finds the whole style of one character.
void MultiTagWChar::PushCharStyle(const Style& style) {
    styleColours_.push_back(style.colour);
    styleFonts_.push_back(style.font);
    styleX_.push_back(style.x);
    styleY_.push_back(style.y);
    styleScales_.push_back(style.scale);
}

// Reads the tag at text[at], a '%', and sets used to the units it takes. Returns 0 for a tag,
// which may have changed the style, 1 for a literal '%' and -1 when nothing ends the tag. "%px12%"
// takes 6 units, sets x to 12 and returns 0.
int MultiTagWChar::ParseTag(const char16_t* text, size_t at, Style& style, size_t* used) const {
    size_t end = at + 1;
    while (text[end] && !IsTagEnd(text[end])) ++end;
    // The text ended first. Only the '%' is consumed, so the characters after it are read again as
    // plain text.
    if (!text[end]) {
        *used = 1;
        return -1;
    }
    *used = end - at + 1;
    const std::u16string body(text + at + 1, text + end);
    // "%%" has an empty body, and so has a '%' directly followed by one of the letters that end a
    // tag. Both units are consumed and a single '%' is shown.
    if (body.empty()) return 1;
    switch (body[0]) {
        case u'c': style.colour = ParseHexColor(Narrow(body, 1).c_str()); break;
        case u'p':
            if (body.size() >= 2 && (body[1] == u'x' || body[1] == u'y')) {
                // strtod gives 0 when no number follows, so "%px%" sets x back to 0.
                const float value = static_cast<float>(std::strtod(Narrow(body, 2).c_str(), nullptr));
                (body[1] == u'x' ? style.x : style.y) = value;
            }
            break;
        case u'u':
            if (body.size() < 2) break;
            switch (body[1]) {
                case u'c': style.colour = text_->GetColor(); break;
                case u'x': style.x = 0.0f; break;
                case u'y': style.y = 0.0f; break;
                case u'a': style = StartStyle(); break;
                default: break;
            }
            break;
        default: break;
    }
    // An unknown body also ends here: the tag disappears from the text and the style stays as it
    // was.
    return 0;
}

void MultiTagWChar::StripTags(std::u16string& out, const char16_t* text) { StripTagsStyled(out, text, true); }

// Copies the text without its tags and records the style in force at each character as it goes. A
// tag thus affects the characters after it until another tag changes the same value. styleSpaces
// tells whether spaces will be placed as glyphs and so need an entry.
void MultiTagWChar::StripTagsStyled(std::u16string& out, const char16_t* text, bool styleSpaces) {
    out.clear();
    if (!text) return;
    Style style = StartStyle();
    for (size_t i = 0; text[i];) {
        const char16_t c = text[i];
        // Placing skips newlines, so a style entry for one would shift the styles of all
        // characters after it.
        if (c == u'\n' || (c == u' ' && !styleSpaces)) {
            out += c;
            ++i;
        } else if (c == u'%') {
            size_t used = 1;
            // A literal '%', or a '%' that nothing ends, is shown.
            if (ParseTag(text, i, style, &used) != 0) {
                out += u'%';
                PushCharStyle(style);
            }
            i += used;
        } else {
            out += c;
            PushCharStyle(style);
            ++i;
        }
    }
}

// Measures each line in its characters' own fonts and scales. MultiTagWChar passes lines, while
// MultiTagWCharExpand passes words and also asks for the gap after each. The index n runs on
// across the lines because the style arrays cover the whole text.
void MultiTagWChar::ComputeLineSizes(const std::vector<std::u16string>& lines, std::vector<float>* spaceWidths) {
    lineSizes_.clear();
    if (spaceWidths) spaceWidths->clear();
    uint32_t n = 0;
    for (const std::u16string& line : lines) {
        if (spaceWidths) {
            // n still points at the word's first character here, so the gap after a word takes
            // that character's font and scale.
            const gfxFont* font = GetCharFont(n);
            const float s = GetCharScale(n);
            const FontGlyph* space = font ? font->GetGlyph(u' ') : nullptr;
            spaceWidths->push_back(space ? s * space->Advance()
                                         : kMissingAdvance * s);
        }
        math::vector2 size(0.0f, 0.0f);
        for (char16_t c : line) {
            if (c < 32) continue;
            const gfxFont* font = GetCharFont(n);
            const float s = GetCharScale(n);
            // The tallest character sets the height. A line without characters stays at 0 by 0.
            size.y = std::max(size.y, LineHeightOf(font) * s);
            const FontGlyph* g = font ? font->GetGlyph(c) : nullptr;
            if (g)
                size.x += s * g->Advance();
            else
                size.x += kMissingAdvance * s + GetCharOffset(n).x;
            ++n;
        }
        lineSizes_.push_back(size);
    }
}

float MultiTagWChar::GetLineWidth(int32_t line, float measured) const {
    // Without a computed size for the line, the width measured in the plain font is used.
    if (line < 0 || static_cast<size_t>(line) >= lineSizes_.size()) return measured;
    return lineSizes_[static_cast<size_t>(line)].x;
}

float MultiTagWChar::GetTextHeight(int32_t lines) const {
    if (lineSizes_.empty()) return FontLineHeight() * static_cast<float>(lines);
    float h = 0.0f;
    for (const math::vector2& size : lineSizes_) h += size.y;
    return h;
}

float MultiTagWChar::GetLinesHeight(int32_t line) const {
    if (lineSizes_.empty()) return FontLineHeight() * static_cast<float>(line);
    float h = 0.0f;
    for (size_t i = 0; i < lineSizes_.size() && static_cast<int64_t>(i) < line; ++i) h += lineSizes_[i].y;
    return h;
}

// An index past the recorded styles falls back to the formatter's font; scale, offset and colour
// have like defaults.
gfxFont* MultiTagWChar::GetCharFont(uint32_t i) const { return i < styleFonts_.size() ? styleFonts_[i] : font_; }

float MultiTagWChar::GetCharScale(uint32_t i) const { return i < styleScales_.size() ? styleScales_[i] : 1.0f; }

math::vector2 MultiTagWChar::GetCharOffset(uint32_t i) const {
    return i < styleX_.size() ? math::vector2(styleX_[i], styleY_[i]) : math::vector2();
}

uint32_t MultiTagWChar::GetCharColor(uint32_t i) const {
    return i < styleColours_.size() ? styleColours_[i] : text_->GetColor();
}

void MultiTagWChar::SetTextW(const char16_t* text) {
    ClearStyles();
    std::u16string plain;
    StripTags(plain, text);
    SplitLines(plain);
    std::vector<float> widths;
    uint32_t total = 0;
    for (const std::u16string& line : lines_) {
        uint32_t count = 0;
        // The count is what matters here. The width ignores tag styles, and GetLineWidth replaces
        // it with the styled one from lineSizes_ when the line is aligned.
        widths.push_back(MeasureW(line, &count));
        total += count;
    }
    charCount_ = total;
    Reset();
    // Needs the styles recorded by StripTags and the font refreshed by Reset, and must run before
    // AlignLine, which reads the sizes.
    ComputeLineSizes(lines_, nullptr);
    const auto m = static_cast<int32_t>(lines_.size());
    uint32_t n = 0;
    for (int32_t i = 0; i < m; ++i)
        n = PlaceGlyphsW(lines_[static_cast<size_t>(i)], AlignLine(i, m, widths[static_cast<size_t>(i)]), n);
}

// ---- MultiTagWCharExpand ----

math::vector2 MultiTagWCharExpand::GetGlyphOrigin() const { return offset_; }

// Spaces only separate words here: they are laid out as gaps, not glyphs,
// so they take no style entry.
void MultiTagWCharExpand::StripTags(std::u16string& out, const char16_t* text) { StripTagsStyled(out, text, false); }

// A newline becomes a word of its own, which WrapWords takes as a forced break. Runs of spaces
// collapse: "one  two\nsix" gives "one", "two", "\n" and "six".
void MultiTagWCharExpand::SplitWords(const std::u16string& text) {
    words_.clear();
    std::u16string word;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\n') {
            if (!word.empty()) words_.push_back(word);
            word.clear();
            words_.push_back(u"\n");
        } else if (c == u' ') {
            // A word before a final space is left in place here and pushed after the loop.
            if (!word.empty() && i + 1 < text.size()) {
                words_.push_back(word);
                word.clear();
            }
        } else if (c >= 32) {
            word += c;
        }
    }
    if (!word.empty()) words_.push_back(word);
}

// Works in two passes. The first sets words from left to right relative to the box and records
// each finished line with its width, y and word count. The second moves the words by the
// alignment, which needs the line widths and total height from the first.
void MultiTagWCharExpand::WrapWords() {
    const math::rect box = OwnerBounds();
    const float boxX = box.min.x, boxY = box.min.y;
    const float boxW = box.Width(), boxH = box.Height();

    struct Line {
        float width;
        float y;
        size_t words;
    };
    std::vector<Line> lines;
    wordPositions_.assign(words_.size(), math::vector2());
    float penX = 0.0f, lineY = 0.0f, trailing = 0.0f;
    float lineHeight = FontLineHeight();  // only grows, for the whole text
    size_t inLine = 0;
    // The gap after the last word is taken off, so alignment sees only the words: 30 and 20 wide
    // with gaps of 5 leave the pen at 60 and give a width of 55.
    auto closeLine = [&] { lines.push_back(Line{penX - trailing, lineY, inLine}); };

    for (size_t e = 0; e < words_.size(); ++e) {
        if (words_[e] == u"\n") {
            if (inLine > 0) closeLine();
            penX = 0.0f;
            inLine = 0;
            lineY += lineHeight;
            wordPositions_[e] = math::vector2(0.0f, lineY);
            // The break is recorded as a line of one word with no width, which keeps the second
            // pass in step with the word list. The words after it share its y.
            lines.push_back(Line{0.0f, lineY, 1});
            trailing = 0.0f;
            continue;
        }
        const float ww = e < lineSizes_.size() ? lineSizes_[e].x : 0.0f;
        const float wh = e < lineSizes_.size() ? lineSizes_[e].y : 0.0f;
        const float sw = e < spaceWidths_.size() ? spaceWidths_[e] : 0.0f;
        // A word that does not fit after others starts a new line and is taken
        // again; on an empty line one of the other cases always applies.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (boxW > penX + ww + sw || boxW > penX + ww) {
                // A word may fit although the gap after it does not. In a box 100 wide with the
                // pen at 70, a word of 25 and a gap of 8, the word stays and the pen stops at 95.
                const bool withSpace = boxW > penX + ww + sw;
                wordPositions_[e] = math::vector2(penX, lineY);
                penX += withSpace ? ww + sw : ww;
                ++inLine;
                lineHeight = std::max(lineHeight, wh);
                trailing = withSpace ? sw : 0.0f;
                break;
            }
            if (ww < boxW && inLine > 0) {
                closeLine();
                penX = 0.0f;
                lineY += lineHeight;
                inLine = 0;
                trailing = 0.0f;
                continue;
            }
            // At least as wide as the box: a line of its own, overflowing it.
            if (inLine > 0) {
                closeLine();
                penX = 0.0f;
                lineY += lineHeight;
            }
            wordPositions_[e] = math::vector2(0.0f, lineY);
            lines.push_back(Line{ww, lineY, 1});
            lineY += lineHeight;
            penX = 0.0f;
            inLine = 0;
            trailing = 0.0f;
            break;
        }
    }
    if (inLine > 0) closeLine();
    const float total = lineY + lineHeight;

    float shift = 0.0f;
    // With no vertical bit set the shift stays 0, so the text starts at the top, whereas AlignLine
    // puts it at the bottom. A text 70 high centred in a box of 100 moves down 15, plus the font's
    // half spacing.
    if (Vertical(align_) == (TEXT_TOP | TEXT_BOTTOM))
        shift = std::trunc((boxH - total) / 2.0f) + static_cast<float>(font_ ? font_->GetHalfSpacing() : 0);
    else if (Vertical(align_) == TEXT_BOTTOM)
        shift = boxH - total;

    // e runs on from line to line, so each word must have been counted in exactly one line, in
    // order; otherwise words would take the y of another line.
    size_t e = 0;
    for (const Line& line : lines) {
        for (size_t k = 0; k < line.words && e < wordPositions_.size(); ++k, ++e) {
            math::vector2& at = wordPositions_[e];
            at.y = line.y + shift + boxY;
            at.x += boxX;
            switch (Horizontal(align_)) {
                case TEXT_LEFT | TEXT_RIGHT: at.x += std::trunc((boxW - line.width) / 2.0f); break;
                case TEXT_LEFT: break;
                default: at.x += boxW - line.width; break;
            }
        }
    }
}

void MultiTagWCharExpand::SetTextW(const char16_t* text) {
    ClearStyles();
    lines_.clear();
    std::u16string plain;
    StripTags(plain, text);
    SplitWords(plain);
    // Sizes are needed before wrapping and so before Reset, which keeps them as long as there are
    // characters.
    ComputeLineSizes(words_, &spaceWidths_);
    WrapWords();
    uint32_t total = 0;
    // The "\n" words are below 32 and add nothing, just as PlaceGlyphsW places nothing for them.
    for (const std::u16string& word : words_)
        for (char16_t c : word) total += c >= 32 ? 1u : 0u;
    charCount_ = total;
    Reset();
    uint32_t n = 0;
    // Each word starts at its own position, while n runs on so that characters keep matching their
    // style entries.
    for (size_t e = 0; e < words_.size(); ++e) n = PlaceGlyphsW(words_[e], wordPositions_[e], n);
}

// ---- creation ----

TextFormatter* CreateTextFormatter(SpriteText* text, int32_t type) {
    // The object comes from new and nothing here keeps it, so the caller owns it. An unknown type
    // gives null.
    TextFormatter* formatter = nullptr;
    switch (type) {
        case 1: formatter = new SimpleWChar(text); break;
        case 2: formatter = new MultiWChar(text); break;
        case 3: formatter = new MultiTagWChar(text); break;
        case 4: formatter = new MultiTagWCharExpand(text); break;
        case 5: formatter = new MultiTagWCharExpandZone(text); break;
        default: return nullptr;
    }
    // Loads the font, owner, alignment and offset at once, because measuring and wrapping use them
    // before the Reset inside SetTextW.
    formatter->Reset();
    return formatter;
}
