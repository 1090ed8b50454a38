/*
 * Keeps a font's glyphs by 16-bit code together with one texture, and measures text by adding up
 * glyph advances. A font is filled in one of two ways: Load reads back the record Save wrote, or
 * the document loaders build it. In a document, FontLoad::Begin must run first, because it finds
 * the font, its texture size and the way codes are given; each LetterLoad then passes its numbers
 * to AddLetter, which stores a glyph. The font releases its texture when it is replaced or the
 * font dies, unless DetachTexture took it away.
 */
#include "gfx/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Document.h"
#include "core/Log.h"
#include "core/Math.h"
#include "gfx/Gfx.h"

namespace {

LoaderRegistration<FontLoad> s_fontLoad("Font");
LoaderRegistration<LetterLoad> s_letterLoad("Letter");

}  // namespace

// ---- gfxFont ----

gfxFont::~gfxFont() {
    if (texture_ != -1 && Gfx::Exists()) Gfx::Instance()->ReleaseTexture(texture_);
}

const FontGlyph* gfxFont::GetGlyph(uint16_t code) const {
    auto it = glyphs_.find(code);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// The byte is sign-extended, so 0xE9 looks up code 0xFFE9, not 0x00E9. Glyphs for bytes of 0x80
// and above must be stored under such codes.
const FontGlyph* gfxFont::GetGlyphByte(char byte) const {
    return GetGlyph(static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(byte))));
}

// Made whole for each glyph, so scaled widths do not add up exactly: two advances of 3.5 cannot
// sum to 7.
int32_t gfxFont::GetAdvance(char byte, float scale) const {
    const FontGlyph* g = GetGlyphByte(byte);
    return g ? math::TruncToInt(g->Advance() * scale) : 0;
}

int32_t gfxFont::MeasureLine(const char* text, int32_t* count) const {
    // Summed in 64 bits and held to the int range: a font file's glyphs may
    // be any size, and a line of huge ones must not wrap to a small width.
    int64_t width = 0;
    int32_t n = 0;
    for (const char* p = text; p && *p && *p != '\n'; ++p, ++n) width += GetAdvance(*p, 1.0f);
    if (count) *count = n;
    return static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

// Setting the handle already held must not release it. A null name is remembered apart from an
// empty one, so that Save can write it as null.
void gfxFont::SetTexture(int32_t handle, const char* name) {
    if (texture_ != -1 && texture_ != handle && Gfx::Exists()) Gfx::Instance()->ReleaseTexture(texture_);
    texture_ = handle;
    hasTextureName_ = name != nullptr;
    textureName_ = name ? name : "";
}

// The caller now owns the handle; the name stays, so Save still writes it.
int32_t gfxFont::DetachTexture() {
    const int32_t handle = texture_;
    texture_ = -1;
    return handle;
}

void gfxFont::AddGlyph(uint16_t code, const FontGlyph& glyph) {
    if (glyph.h > letterHeight_) letterHeight_ = glyph.h;
    glyphs_[code] = glyph;
}

void gfxFont::Save(IFileMapperSaver* saver) {
    saver->WriteUInt(saver->GetStringOffset(hasTextureName_ ? textureName_.c_str() : nullptr));
    saver->WriteUInt(static_cast<uint32_t>(glyphs_.size()));
    for (const auto& [code, g] : glyphs_) {
        saver->WriteUInt(code);
        for (float f : {g.u0, g.v0, g.u1, g.v1}) saver->WriteFloat(f);
        for (int32_t i : {g.w, g.h, g.a, g.c}) saver->WriteInt(i);
    }
    saver->WriteInt(lineSpacing_);
    saver->WriteInt(letterHeight_);
}

// Must read in the order Save writes. Everything goes into locals first, so a failed load leaves
// the old glyphs and texture in place; the texture is loaded only once all reads succeeded.
bool gfxFont::Load(IFileMapperLoader* loader) {
    const char* name = loader->GetString(loader->ReadUInt());
    const uint32_t count = loader->ReadUInt();
    // The count is checked against the bytes that can hold it before anything is made.
    if (loader->HasError() || static_cast<uint64_t>(count) * kGlyphRecordSize > loader->GetBytesLeft()) return false;
    std::map<uint16_t, FontGlyph> glyphs;
    for (uint32_t i = 0; i < count; ++i) {
        const auto code = static_cast<uint16_t>(loader->ReadUInt());
        FontGlyph g;
        for (float* f : {&g.u0, &g.v0, &g.u1, &g.v1}) *f = loader->ReadFloat();
        for (int32_t* v : {&g.w, &g.h, &g.a, &g.c}) *v = loader->ReadInt();
        glyphs[code] = g;
    }
    const int32_t spacing = loader->ReadInt();
    const int32_t height = loader->ReadInt();
    if (loader->HasError()) return false;

    glyphs_.swap(glyphs);
    lineSpacing_ = spacing;
    letterHeight_ = height;
    SetTexture(name ? Gfx::Instance()->LoadTexture(name) : -1, name);
    return true;
}

// ---- loaders ----

void FontLoad::Begin(ILoadable* parent, IElementLoad* element) {
    (void)parent;
    const char* name = element->Attribute("name").AsString();
    const char* file = element->Attribute("file").AsString();
    if (name && file) {
        Gfx::Instance()->AddFont(name, file);
        return;
    }
    IDocumentLoad* document = element->GetDocument();
    font_ = document ? dynamic_cast<gfxFont*>(document->GetData()) : nullptr;
    if (!font_) return;

    Gfx* gfx = Gfx::Instance();
    const char* texture = element->Attribute("texture").AsString();
    font_->SetTexture(gfx->LoadTexture(texture), texture);
    const math::vector2 size = gfx->GetTextureSize(font_->GetTexture());
    textureWidth_ = size.x;
    textureHeight_ = size.y;
    const auto first = static_cast<uint32_t>(element->GetHex("first"));
    const auto last = static_cast<uint32_t>(element->GetHex("last"));
    // With both zero, each letter carries its own id. Otherwise codes count up from `first`: 0x20
    // gives 0x20, 0x21 and so on, and `last` sets no limit.
    explicitCodes_ = first == 0 && last == 0;
    nextCode_ = first;
    font_->SetLineSpacing(element->Attribute("dy").AsInt());
}

// An empty letter is skipped before the counter moves, so it uses up no code. Texture coordinates
// are fractions: x 32 and w 16 in a texture 256 wide give u0 0.125 and u1 0.1875.
void FontLoad::AddLetter(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a, int32_t c, int32_t id) {
    if (!font_ || w == 0 || h == 0) return;
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    FontGlyph g;
    g.u0 = fx / textureWidth_;
    g.v0 = fy / textureHeight_;
    g.u1 = (fx + static_cast<float>(w)) / textureWidth_;
    g.v1 = (fy + static_cast<float>(h)) / textureHeight_;
    g.w = w;
    g.h = h;
    g.a = a;
    g.c = c;
    uint16_t code;
    if (explicitCodes_) {
        code = static_cast<uint16_t>(id);
    } else {
        code = static_cast<uint16_t>(nextCode_);
        ++nextCode_;
    }
    font_->AddGlyph(code, g);
}

void LetterLoad::Begin(ILoadable* parent, IElementLoad* element) {
    auto* font = dynamic_cast<FontLoad*>(parent);
    if (!font) return;
    font->AddLetter(element->Attribute("x").AsInt(), element->Attribute("y").AsInt(), element->Attribute("w").AsInt(),
                    element->Attribute("h").AsInt(), element->Attribute("a").AsInt(), element->Attribute("c").AsInt(),
                    element->Attribute("id").AsInt());
}
