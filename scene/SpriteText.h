// SpriteText: the sprite that shows a text. It keeps a font (by registry
// index), an alignment, an offset, a rotation and a scale; a text formatter
// (scene/TextLayout.h) lays a string out into one rectangle, quad and colour
// per visible character, in the owner's local space; every frame the
// rectangles are mapped through the text transform and the owner's world
// matrix and one quad per visible character is queued.
//
// A Model makes its text sprite on demand (Model::GetTextSprite). Button
// texts, the pointer caption and edit boxes set texts, fonts and alignments on
// it. One effect (TextEffect, e.g. the blinking caret of TextEdit) may be
// attached. The sprite's colour (Sprite::SetColor) is the colour of the
// characters without a colour tag.
//
// Texts: wide (UTF-16) texts get line breaks, "%...%" style tags and, with
// EXPAND, word wrapping in the owner's box; 8-bit texts are one plain line of
// the bytes 32 to 127. A text set while no font exists is dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "gfx/GfxQuad.h"
#include "scene/Sprite.h"

class gfxFont;
class TextEffect;
class TextFormatter;

// Alignment flags (the "align" vocabulary). Horizontally (flags & 3): 1 left,
// 3 centred, 2 or 0 right; vertically (flags & 0xC): 4 top, 12 centred, 8 or 0
// bottom. EXPAND wraps words in the owner's box.
enum TextAlign : int32_t {
    TEXT_LEFT = 1,
    TEXT_RIGHT = 2,
    TEXT_TOP = 4,
    TEXT_BOTTOM = 8,
    TEXT_EXPAND = 0x10,
};

class SpriteText : public Sprite {
public:
    // A text sprite for owner with font index 0.
    static SpriteText* Create(TransformNode* owner);
    // With an owner: the owner's layer, and a sort two above the owner's
    // highest (so the text lies above its pictures).
    explicit SpriteText(TransformNode* owner, int32_t fontIndex = 0);
    // Deletes the effect and the formatter.
    ~SpriteText() override;

    // ---- Sprite ----
    // The effect's update, then every laid-out character mapped and coloured;
    // the visible ones queued.
    void Draw() override;
    // The dynamic draw key, then every laid-out character's corners through
    // the text matrix times world.
    void Transform(const math::matrix3& world) override;
    // The bounding box of the visible characters' rectangles (the area the
    // text covers); (0, 0)-(0, 0) without any.
    math::rect GetTextureRect() override;
    bool IsPlainSprite() const override { return false; }

    // ---- texts ----
    // Null leaves the text empty. Nothing changes while no font can be had.
    virtual void SetTextW(const char16_t* text);
    virtual void SetText(const char* text);

    // ---- font ----
    // Stores the index and takes that font of the registry (-1: font 0).
    void SetFontIndex(int32_t index);
    int32_t GetFontIndex() const { return fontIndex_; }
    // The registry index of name (null: 0); an unknown name selects font 0.
    void SetFont(const char* name);
    gfxFont* GetFont() const { return font_; }

    // ---- placement ----
    // Every laid-out rectangle moves with the offset at once.
    void SetOffset(const math::vector2& offset);
    const math::vector2& GetOffset() const { return offset_; }
    // About the centre of the owner model's local bounds, from the next transform or draw.
    void SetRotation(float radians) { rotation_ = radians; }
    float GetRotation() const { return rotation_; }
    void SetScale(float scale) { scale_ = scale; }
    float GetScale() const { return scale_; }
    // EXPAND switches to the wrapping formatter for every later text (clearing
    // EXPAND does not switch back).
    void SetAlign(int32_t flags);
    int32_t GetAlign() const { return align_; }
    // Character corners snapped to whole pixels.
    void SetPixelAligned(bool on) { pixelAligned_ = on; }
    bool IsPixelAligned() const { return pixelAligned_; }
    // translate(-c) rotate scale translate(+c), c the centre of the owner
    // model's local bounds ((0, 0) for an owner that is not a model); the
    // identity without an owner.
    math::matrix3 GetTextMatrix() const;

    // ---- formatter ----
    // -1 prepares the formatter for a new text (emptied, or remade when the
    // wanted type differs); 1 to 5 only set the type used from the next text.
    void SetFormatter(int32_t type);
    int32_t GetFormatterType() const { return formatterType_; }
    TextFormatter* GetFormatter() const { return formatter_; }

    // ---- laid-out characters ----
    // n characters shown (true); more than there are shows all (false).
    bool SetVisibleCount(uint32_t n);
    uint32_t GetVisibleCount() const { return visibleCount_; }
    uint32_t GetCharCount() const { return charCount_; }
    // In the owner's space before the text transform; null without characters.
    math::rect* GetCharRects() { return rects_.empty() ? nullptr : rects_.data(); }
    GfxQuad* GetCharQuads() { return quads_.empty() ? nullptr : quads_.data(); }
    uint32_t* GetCharColors() { return colours_.empty() ? nullptr : colours_.data(); }
    // The character code each laid-out character shows (for tools and tests).
    const std::vector<char16_t>& GetCharCodes() const { return codes_; }

    // Draws the visible characters into the target sprite's texture (ARGB8888),
    // each at its rectangle's top-left minus the target's bounds' top-left plus
    // offset, shifted by the target's texture rectangle's top-left; glyph
    // texels whose alpha exceeds the threshold are blended over the texture in
    // the character's colour (the texture's alpha is kept). Texels outside
    // either texture are skipped.
    void BakeInto(Sprite* target, const math::vector2& offset, uint32_t alphaThreshold);

    TextEffect* GetEffect() const { return effect_; }

private:
    friend class TextFormatter;
    friend class TextEffect;

    // Corners of every laid-out character through m.
    void MapCharacters(const math::matrix3& m);
    // The owner's world matrix (the identity without an owner).
    math::matrix3 OwnerWorld() const;

    int32_t fontIndex_ = 0;
    gfxFont* font_ = nullptr;
    std::vector<math::rect> rects_;
    std::vector<GfxQuad> quads_;
    std::vector<uint32_t> colours_;
    std::vector<char16_t> codes_;
    uint32_t charCount_ = 0;
    uint32_t visibleCount_ = 0;
    math::vector2 offset_;
    float rotation_ = 0.0f;
    float scale_ = 1.0f;
    int32_t align_ = TEXT_LEFT | TEXT_TOP;
    bool pixelAligned_ = false;
    TextEffect* effect_ = nullptr;
    int32_t formatterType_ = 3;
    TextFormatter* formatter_ = nullptr;
};

// An effect attached to a text sprite (at most one: attaching deletes the
// previous one). The text sprite deletes its effect; deleting an effect
// detaches it.
class TextEffect {
public:
    explicit TextEffect(SpriteText* text);
    virtual ~TextEffect();
    TextEffect(const TextEffect&) = delete;
    TextEffect& operator=(const TextEffect&) = delete;

    // Once per drawn frame, before the characters are mapped.
    virtual void Update() = 0;

    SpriteText* GetText() const { return text_; }
    // The attached text's arrays: 0 or null without a text or characters.
    uint32_t GetCharCount() const;
    GfxQuad* GetCharQuads() const;
    math::rect* GetCharRects() const;
    uint32_t* GetCharColors() const;

protected:
    SpriteText* text_;
};
