// Bitmap fonts: one texture holding every letter, and a table that says, for
// each 16-bit character code, where its letter lies in the texture and how far
// it moves the pen. The renderer keeps the registry of named fonts
// (Gfx::AddFont, FindFont, GetFont); text sprites (scene/SpriteText.h) pick
// their font from it.
//
// A font is defined by a definition file:
//   <Font texture="sans14.png" first="20" last="7E" dy="4">
//     <Letter x="1" y="1" w="10" h="12" a="1" c="1"/> ...
//   </Font>
// "first"/"last" are hexadecimal; when both are 0 every Letter carries its
// decimal "id", otherwise codes are given out from "first" upwards in letter
// order. Letters with w or h 0 are ignored and take no code; a later letter of
// the same code replaces the earlier one. A "Font" element with "name" and
// "file" (in any definition or configuration file) registers a font instead.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/FileMap.h"
#include "core/Loader.h"

// One letter: its rectangle in texture coordinates, its size in pixels, the
// space before (a) and after (c) it. It moves the pen by a + w + c.
struct FontGlyph {
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    int32_t w = 0, h = 0;
    int32_t a = 0, c = 0;

    // The pen's moves, summed in 64 bits: the sizes come from font files and
    // may be anywhere in the int range.
    float Advance() const { return static_cast<float>(int64_t{a} + w + c); }  // a + w + c
    float AdvanceAfterLead() const { return static_cast<float>(int64_t{w} + c); }  // w + c
};

// A font. It is the data object of its definition document while that is
// walked, and a file-map record.
//
// Record (file-map primitives): texture name (string reference), glyph count
// (u32), per glyph in ascending code order: code (u32), u0, v0, u1, v1 (f32),
// w, h, a, c (i32); then line spacing and letter height (i32).
class gfxFont : public IData, public IFileMapperObject {
public:
    static constexpr uint32_t kGlyphRecordSize = 36;

    gfxFont() = default;
    // Gives back the texture reference (when a renderer still exists).
    ~gfxFont() override;
    gfxFont(const gfxFont&) = delete;
    gfxFont& operator=(const gfxFont&) = delete;

    // The glyph of a code, or null.
    const FontGlyph* GetGlyph(uint16_t code) const;
    // The byte sign-extended to 16 bits: 0xE9 looks up 0xFFE9.
    const FontGlyph* GetGlyphByte(char byte) const;
    // Line spacing + letter height, held to the int range (both come from
    // font files as any int).
    int32_t GetLineHeight() const {
        const int64_t sum = int64_t{lineSpacing_} + letterHeight_;
        return static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
    }
    // Line spacing / 2, truncated toward zero.
    int32_t GetHalfSpacing() const { return lineSpacing_ / 2; }
    int32_t GetTexture() const { return texture_; }
    // (w + a + c) x scale truncated toward zero; 0 without a glyph.
    int32_t GetAdvance(char byte, float scale) const;
    // The advances (scale 1) up to the end or the first '\n'; *count (when
    // given) receives the number of bytes counted. Null measures 0.
    int32_t MeasureLine(const char* text, int32_t* count) const;

    // The record above. Load replaces the glyphs and takes one reference on the
    // named texture (Gfx::LoadTexture); false for a damaged record (a count the
    // bytes left cannot hold, a read past the records).
    void Save(IFileMapperSaver* saver) override;
    bool Load(IFileMapperLoader* loader) override;

    // ---- filled by the definition loaders ----
    // Takes over one reference on handle (the previous one is given back).
    void SetTexture(int32_t handle, const char* name);
    // Gives up the texture without releasing it: the caller now holds the reference.
    int32_t DetachTexture();
    void SetLineSpacing(int32_t dy) { lineSpacing_ = dy; }
    // glyphs[code] = glyph (a later one replaces); the letter height grows to h.
    void AddGlyph(uint16_t code, const FontGlyph& glyph);

    const std::string& GetTextureName() const { return textureName_; }
    bool HasTextureName() const { return hasTextureName_; }
    int32_t GetLineSpacing() const { return lineSpacing_; }
    int32_t GetLetterHeight() const { return letterHeight_; }
    const std::map<uint16_t, FontGlyph>& GetGlyphs() const { return glyphs_; }

private:
    std::string textureName_;
    bool hasTextureName_ = false;
    int32_t texture_ = -1;
    std::map<uint16_t, FontGlyph> glyphs_;
    int32_t lineSpacing_ = 0;
    int32_t letterHeight_ = 0;
};

// "Font": a registration (name and file: Gfx::AddFont) or, otherwise, the
// root of a definition file whose document data is the gfxFont being filled.
// A definition "Font" in a document without a font as its data is ignored.
class FontLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    // A "Letter" child: its glyph and code.
    void AddLetter(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a, int32_t c, int32_t id);

private:
    gfxFont* font_ = nullptr;
    float textureWidth_ = 0.0f;
    float textureHeight_ = 0.0f;
    bool explicitCodes_ = false;
    uint32_t nextCode_ = 0;
};

// "Letter": one glyph of the enclosing definition "Font"; ignored elsewhere.
class LetterLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};
