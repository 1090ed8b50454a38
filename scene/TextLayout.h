// Text formatters: turn a string into laid-out characters of a text sprite
// (scene/SpriteText.h): per visible character one rectangle in the owner's
// local space, one quad (its font's texture, its glyph's texture coordinates)
// and one colour. Five formatters form one chain, each adding a feature:
//
//   type 1 SimpleWChar                one line
//   type 2 MultiWChar                 a line per '\n'
//   type 3 MultiTagWChar              lines and "%...%" style tags (the default)
//   type 4 MultiTagWCharExpand        tags, words wrapped into the owner's box
//   type 5 MultiTagWCharExpandZone    as 4, but wide text stays empty
//
// 8-bit text is always one plain line of the bytes 32 to 127, whatever the type.
//
// Lines are placed in the owner Model's local bounds ((0, 0)-(0, 0) for an
// owner that is not a model) by the align flags and the text offset. Glyphs
// hang from the line's top (there is no baseline); a character without a
// glyph is a 6 x 10 box in the text colour that moves the pen by 10.
//
// Style tags (types 3 to 5):
//   %%            a literal '%'
//   %cAARRGGBB%   colour (upper-case hexadecimal digits)
//   %pxN% %pyN%   the following characters' rectangles move by N pixels
//                 (a decimal number) without moving the pen
//   %uc% %ux% %uy%  colour, x offset, y offset back to their start
//   %ua%          everything back to the start
// Any other first letter changes nothing; the tag is removed up to its end.
// A tag ends at the next '%' but also at an 'i', 's' or 'f' anywhere in it: so
// "%i", "%s" and "%f" show a '%' and drop the letter, and a lower-case 'f'
// ends a colour tag (data uses upper-case digits). A '%' with no end after it
// shows as a literal '%' and the text goes on behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "gfx/GfxQuad.h"

class gfxFont;
class SpriteText;
class TransformNode;

class TextFormatter {
public:
    // Bound to the text sprite's arrays and counts for its whole life.
    explicit TextFormatter(SpriteText* text);
    virtual ~TextFormatter();
    TextFormatter(const TextFormatter&) = delete;
    TextFormatter& operator=(const TextFormatter&) = delete;

    // Takes the sprite's current font, owner, align flags and offset; visible
    // count = character count; the arrays are made anew for the character
    // count (fresh quads: no texture, blend 0, z 0.5, white).
    virtual void Reset();
    // Lay out an 8-bit or a wide string (after a reset with count 0).
    virtual void SetText(const char* text) { (void)text; }
    virtual void SetTextW(const char16_t* text) { (void)text; }
    virtual int32_t GetType() const = 0;

protected:
    std::vector<math::rect>& rects_;
    std::vector<GfxQuad>& quads_;
    std::vector<uint32_t>& colours_;
    std::vector<char16_t>& codes_;
    uint32_t& charCount_;
    uint32_t& visibleCount_;
    gfxFont* font_ = nullptr;
    TransformNode* owner_ = nullptr;
    int32_t align_ = 0;
    math::vector2 offset_;
    SpriteText* text_;
};

// Type 1: one line.
class SimpleWChar : public TextFormatter {
public:
    using TextFormatter::TextFormatter;

    // One plain line of the bytes 32 to 127 (every type).
    void SetText(const char* text) override;
    void SetTextW(const char16_t* text) override;
    int32_t GetType() const override { return 1; }

    // Line i's width for alignment, given its measured width.
    virtual float GetLineWidth(int32_t line, float measured) const;
    // The height of lines lines.
    virtual float GetTextHeight(int32_t lines) const;
    // The height of the lines above line.
    virtual float GetLinesHeight(int32_t line) const;
    // The style of laid-out character i.
    virtual gfxFont* GetCharFont(uint32_t i) const;
    virtual float GetCharScale(uint32_t i) const;
    virtual math::vector2 GetGlyphOrigin() const;
    virtual math::vector2 GetCharOffset(uint32_t i) const;
    virtual uint32_t GetCharColor(uint32_t i) const;

protected:
    // Width (a + w + c, or 10 without a glyph) of the characters of code 32
    // and above, and their count.
    float MeasureW(const std::u16string& text, uint32_t* count) const;
    // Bytes as signed: only 32 to 127 count.
    float Measure(const char* text, uint32_t* count) const;
    // The pen position of line i of lines with measured width.
    math::vector2 AlignLine(int32_t line, int32_t lines, float width) const;
    // Lays the characters of code 32 and above out from pen, as characters
    // first, first + 1, ...; the index after the last.
    uint32_t PlaceGlyphsW(const std::u16string& text, math::vector2 pen, uint32_t first);
    uint32_t PlaceGlyphs(const char* text, math::vector2 pen, uint32_t first);
    // The text font's line height, 10 without a font.
    float FontLineHeight() const;
    // The owner model's local bounds, (0, 0)-(0, 0) without one.
    math::rect OwnerBounds() const;

private:
    void PlaceGlyph(char16_t code, math::vector2& pen, const math::vector2& origin, uint32_t n);
};

// Type 2: a line per '\n'.
class MultiWChar : public SimpleWChar {
public:
    using SimpleWChar::SimpleWChar;

    // Also forgets the lines when the count is 0.
    void Reset() override;
    void SetTextW(const char16_t* text) override;
    int32_t GetType() const override { return 2; }
    const std::vector<std::u16string>& GetLines() const { return lines_; }

protected:
    // '\n' ends a line (an empty one too), other characters below 32 are
    // dropped, a last line is kept when it is not empty.
    void SplitLines(const std::u16string& text);

    std::vector<std::u16string> lines_;
};

// Type 3: lines and style tags.
class MultiTagWChar : public MultiWChar {
public:
    struct Style {
        uint32_t colour = 0xFFFFFFFFu;
        gfxFont* font = nullptr;
        float x = 0.0f;
        float y = 0.0f;
        float scale = 1.0f;
    };

    using MultiWChar::MultiWChar;

    // Also forgets the styles and line sizes when the count is 0.
    void Reset() override;
    void SetTextW(const char16_t* text) override;
    int32_t GetType() const override { return 3; }

    // From the line sizes: a line's computed width, the sum of all heights,
    // the sum of the heights above a line; without line sizes the measured
    // width and the font's line height per line.
    float GetLineWidth(int32_t line, float measured) const override;
    float GetTextHeight(int32_t lines) const override;
    float GetLinesHeight(int32_t line) const override;
    // From the style lists; the text's font, 1, (0, 0) and the sprite's colour
    // without an entry.
    gfxFont* GetCharFont(uint32_t i) const override;
    float GetCharScale(uint32_t i) const override;
    math::vector2 GetCharOffset(uint32_t i) const override;
    uint32_t GetCharColor(uint32_t i) const override;

    // The text without its tags into out, and a style per kept character
    // ('\n' gets none).
    virtual void StripTags(std::u16string& out, const char16_t* text);
    virtual bool HasPlainLines() const { return true; }

    // The tag at text[at] (a '%'): 1 for a literal '%', 0 for a tag (style
    // changed), -1 when nothing ends it. *used = the characters it took.
    int ParseTag(const char16_t* text, size_t at, Style& style, size_t* used) const;
    const std::vector<math::vector2>& GetLineSizes() const { return lineSizes_; }

protected:
    // The style a text starts with: the sprite's colour, the text's font.
    Style StartStyle() const;
    void PushCharStyle(const Style& style);
    // Removes the tags, giving every shown character its style entry; spaces
    // get one only when styleSpaces is set.
    void StripTagsStyled(std::u16string& out, const char16_t* text, bool styleSpaces);
    void ClearStyles();
    // {width, height} per line, over the characters of code 32 and above in
    // their own font, scale and offset; the width of a space in the style of
    // each line's first character into spaceWidths when given.
    void ComputeLineSizes(const std::vector<std::u16string>& lines, std::vector<float>* spaceWidths);

    std::vector<uint32_t> styleColours_;
    std::vector<gfxFont*> styleFonts_;
    std::vector<float> styleX_;
    std::vector<float> styleY_;
    std::vector<float> styleScales_;
    std::vector<math::vector2> lineSizes_;
};

// Type 4: tags, and words wrapped into the owner model's box.
class MultiTagWCharExpand : public MultiTagWChar {
public:
    using MultiTagWChar::MultiTagWChar;

    void SetTextW(const char16_t* text) override;
    int32_t GetType() const override { return 4; }
    // Spaces take no style: they only separate words.
    void StripTags(std::u16string& out, const char16_t* text) override;
    bool HasPlainLines() const override { return false; }
    // The text offset: word positions hold the box's corner already.
    math::vector2 GetGlyphOrigin() const override;

    // Word entries ("\n" is an entry of its own) and their positions.
    const std::vector<std::u16string>& GetWords() const { return words_; }
    const std::vector<math::vector2>& GetWordPositions() const { return wordPositions_; }

protected:
    // '\n' ends a word and is an entry; spaces end words and are dropped;
    // other characters below 32 are dropped.
    void SplitWords(const std::u16string& text);
    // Positions of the word entries in the owner's box.
    void WrapWords();

    std::vector<std::u16string> words_;
    std::vector<float> spaceWidths_;
    std::vector<math::vector2> wordPositions_;
};

// Type 5: wide text is not laid out (the sprite stays empty); 8-bit text is.
class MultiTagWCharExpandZone : public MultiTagWCharExpand {
public:
    using MultiTagWCharExpand::MultiTagWCharExpand;
    void SetTextW(const char16_t* text) override { (void)text; }
    int32_t GetType() const override { return 5; }
};

// A reset formatter of type 1 to 5 for the text sprite; null for another type.
TextFormatter* CreateTextFormatter(SpriteText* text, int32_t type);
