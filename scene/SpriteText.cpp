/*
 * Lays out a text through a formatter, maps its characters to the screen and queues them, or
 * blends them into another sprite's texture. Setting a text prepares the formatter, which fills
 * the parallel arrays of rectangles, quads, colours and codes; index i means the same character in
 * each. Rectangles stay in the owner's space, while quad corners are recomputed from them by
 * Transform and again by Draw. visibleCount_ limits what is drawn, measured or baked without
 * touching the layout. A font must be available before a text is set.
 */
#include "scene/SpriteText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/Gfx.h"
#include "gfx/Font.h"
#include "scene/Model.h"
#include "scene/TextLayout.h"
#include "scene/TransformNode.h"

namespace {

// The texel layout of every texture: 0xAARRGGBB.
constexpr int kAlphaShift = 24;
constexpr int kRedShift = 16;
constexpr int kGreenShift = 8;
constexpr int kBlueShift = 0;

// Maps a byte to 0 to 1, so 255 gives 1 and 51 gives 0.2.
float Channel(uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; }

// The negated test also turns NaN into 0. The fraction is cut off, so 0.5 becomes 127, and the
// limits keep the result from spilling into the neighbouring channel.
uint32_t ToByte(float value, int shift) {
    float v = value * 255.0f;
    if (!(v > 0.0f)) v = 0.0f;
    if (v > 255.0f) v = 255.0f;
    return static_cast<uint32_t>(v) << shift;
}

// NaN and values too large for the conversion give 0. Halves go up: 2.5 becomes 3 and -2.5 becomes
// -2.
int64_t RoundToInt(float value) {
    if (!(value > -1e15f && value < 1e15f)) return 0;
    return static_cast<int64_t>(std::floor(value + 0.5f));
}

// Cuts towards zero, so 2.9 becomes 2 and -0.5 becomes 0, with the same range guard as RoundToInt.
int64_t TruncToInt(float value) {
    if (!(value > -1e15f && value < 1e15f)) return 0;
    return static_cast<int64_t>(value);
}

}  // namespace

SpriteText* SpriteText::Create(TransformNode* owner) { return new SpriteText(owner, 0); }

SpriteText::SpriteText(TransformNode* owner, int32_t fontIndex) : Sprite(owner), fontIndex_(fontIndex) {
    if (owner) {
        SetLayer(owner->GetLayer());
        // Added as unsigned because signed overflow would be undefined.
        SetSort(static_cast<int32_t>(static_cast<uint32_t>(owner->GetSort(false, true)) + 2u));
    }
}

SpriteText::~SpriteText() {
    TextEffect* effect = effect_;
    // Cleared before the delete, so that the effect's destructor finds itself already detached.
    effect_ = nullptr;
    delete effect;
    delete formatter_;
    formatter_ = nullptr;
}

// ---- texts ----

void SpriteText::SetTextW(const char16_t* text) {
    if (!font_ && Gfx::Exists()) font_ = Gfx::Instance()->GetFont(fontIndex_);
    if (!font_) return;
    // Must come before the new text: it zeroes charCount_ and makes sure the formatter has the
    // wanted type.
    SetFormatter(-1);
    if (formatter_) formatter_->SetTextW(text);
    // A new text is shown in full, whatever limit SetVisibleCount had set for the old one.
    visibleCount_ = charCount_;
}

void SpriteText::SetText(const char* text) {
    if (!font_ && Gfx::Exists()) font_ = Gfx::Instance()->GetFont(fontIndex_);
    if (!font_) return;
    SetFormatter(-1);
    if (formatter_) formatter_->SetText(text);
    visibleCount_ = charCount_;
}

void SpriteText::SetFormatter(int32_t type) {
    if (type != -1) {
        formatterType_ = type;
        return;
    }
    charCount_ = 0;
    // A formatter of the right type is reused. Otherwise it is replaced, and the arrays are
    // emptied so that nothing of the old layout is left for the new one.
    if (formatter_ && formatter_->GetType() == formatterType_) {
        formatter_->Reset();
        return;
    }
    delete formatter_;
    formatter_ = nullptr;
    rects_.clear();
    quads_.clear();
    colours_.clear();
    codes_.clear();
    visibleCount_ = 0;
    formatter_ = CreateTextFormatter(this, formatterType_);
}

// ---- font and placement ----

void SpriteText::SetFontIndex(int32_t index) {
    fontIndex_ = index;
    font_ = Gfx::Instance()->GetFont(index);
}

void SpriteText::SetFont(const char* name) { SetFontIndex(name ? Gfx::Instance()->FindFont(name) : 0); }

void SpriteText::SetOffset(const math::vector2& offset) {
    // Only the difference is applied, since the rectangles already contain the old offset: going
    // from 5 to 8 moves them by 3. The quads follow at the next Transform or Draw.
    const math::vector2 delta = offset - offset_;
    offset_ = offset;
    for (math::rect& r : rects_) {
        r.min += delta;
        r.max += delta;
    }
}

void SpriteText::SetAlign(int32_t flags) {
    align_ = flags;
    if (flags & TEXT_EXPAND) formatterType_ = 4;
}

// With five characters, asking for eight shows five and returns false; asking for five returns
// true.
bool SpriteText::SetVisibleCount(uint32_t n) {
    if (n > charCount_) {
        visibleCount_ = charCount_;
        return false;
    }
    visibleCount_ = n;
    return true;
}

math::matrix3 SpriteText::GetTextMatrix() const {
    math::matrix3 m(true);
    if (!owner_) return m;
    const Model* model = GetModel();
    const math::vector2 c = model ? model->GetLocalBounds().Center() : math::vector2();
    math::matrix3 step(true);
    // Moving the centre to the origin first makes it the fixed point of rotation and scale. With c
    // = (10, 0), scale 2 and no rotation, (12, 0) becomes (2, 0), then (4, 0), then (14, 0).
    m.SetTranslation(math::vector2(-c.x, -c.y));
    step.SetRotation(rotation_);
    m *= step;
    step.SetIdentity();
    step.Scale(math::vector2(scale_, scale_));
    m *= step;
    step.SetIdentity();
    step.SetTranslation(c);
    m *= step;
    return m;
}

math::matrix3 SpriteText::OwnerWorld() const { return owner_ ? owner_->GetWorldMatrix() : math::matrix3(true); }

void SpriteText::MapCharacters(const math::matrix3& m) {
    // Maps hidden characters too, so raising the visible count needs no new mapping.
    const size_t n = std::min(rects_.size(), quads_.size());
    for (size_t i = 0; i < n; ++i) {
        if (pixelAligned_)
            quads_[i].SetRectTransformedSnapped(rects_[i], m);
        else
            quads_[i].SetRectTransformed(rects_[i], m);
    }
}

// ---- Sprite ----

void SpriteText::Transform(const math::matrix3& world) {
    UpdateDrawKey(world);
    math::matrix3 m;
    m.Multiply(GetTextMatrix(), world);
    MapCharacters(m);
}

void SpriteText::Draw() {
    // Before the mapping and the count below, so that changes the effect makes to rectangles,
    // colours or the visible count show in this same frame.
    if (effect_) effect_->Update();
    math::matrix3 m;
    // Mapped again even after Transform, because offset, rotation, scale or the effect may have
    // changed the result since.
    m.Multiply(GetTextMatrix(), OwnerWorld());
    MapCharacters(m);

    const size_t n = std::min<size_t>(visibleCount_, std::min(quads_.size(), colours_.size()));
    const Model* model = GetModel();
    // The layout writes blend 0, so WHITECOLOR colouring starts with the draw
    // after the one that copied the sprite's blend word into the quads.
    const bool white = n > 0 && quads_[0].blend == BLEND_WHITECOLOR;
    if (white) {
        // One colour for the whole text, taken from the sprite; the colours of single characters
        // are not used in this branch.
        const uint32_t colour = model ? model->ScaleColorByAlpha(colour_) : 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) quads_[i].SetColor(colour);
    } else {
        for (size_t i = 0; i < n; ++i) {
            quads_[i].SetColor(model ? model->ModulateColor(colours_[i], quad_.blend) : colours_[i]);
            quads_[i].blend = quad_.blend;
        }
    }
    Gfx* gfx = Gfx::Instance();
    const bool faded = model && model->IsFadeable();
    for (size_t i = 0; i < n; ++i) {
        if (faded)
            gfx->AddQuadFaded(&quads_[i]);
        else
            gfx->AddQuad(&quads_[i]);
    }
    if (n > 0 && !white) lastX_ = quads_[0].v[0].x;
}

math::rect SpriteText::GetTextureRect() {
    const size_t n = std::min<size_t>(visibleCount_, rects_.size());
    if (n == 0) return math::rect();
    math::rect box;
    // Starting from an empty box lets the first rectangle define it; a zero rectangle would pull
    // the origin into the result.
    box.SetEmpty();
    for (size_t i = 0; i < n; ++i) {
        box.Expand(rects_[i].min);
        box.Expand(rects_[i].max);
    }
    return box;
}

// ---- baking ----

void SpriteText::BakeInto(Sprite* target, const math::vector2& offset, uint32_t alphaThreshold) {
    if (!target || !font_) return;
    Gfx* gfx = Gfx::Instance();
    const int32_t targetTexture = target->GetTexture();
    const int32_t fontTexture = font_->GetTexture();
    // The texture rectangle is read before anything is locked.
    const math::rect targetRect = target->GetTextureRect();
    const math::vector2 targetSize = gfx->GetTextureSize(targetTexture);
    const math::vector2 fontSize = gfx->GetTextureSize(fontTexture);
    int32_t targetPitch = 0, fontPitch = 0;
    auto* dst = static_cast<uint8_t*>(gfx->LockTexture(targetTexture, &targetPitch));
    if (!dst) return;
    auto* src = static_cast<const uint8_t*>(gfx->LockTexture(fontTexture, &fontPitch));
    if (!src) {
        // The target is already locked here and has to be released on this way out too.
        gfx->UnlockTexture(targetTexture);
        return;
    }

    const int64_t tw = TruncToInt(targetSize.x), th = TruncToInt(targetSize.y);
    const int64_t fw = TruncToInt(fontSize.x), fh = TruncToInt(fontSize.y);
    const int64_t shiftX = TruncToInt(targetRect.min.x), shiftY = TruncToInt(targetRect.min.y);
    const math::rect& bounds = target->GetBounds();
    const size_t n = std::min<size_t>(visibleCount_, std::min(quads_.size(), rects_.size()));
    for (size_t i = 0; i < n; ++i) {
        const GfxQuad& q = quads_[i];
        // The glyph's area is the smallest and largest coordinate over the four corners, so the
        // order of the corners does not matter.
        float u0 = q.v[0].u, u1 = q.v[0].u, v0 = q.v[0].v, v1 = q.v[0].v;
        for (const GfxVertex& c : q.v) {
            u0 = std::min(u0, c.u), u1 = std::max(u1, c.u);
            v0 = std::min(v0, c.v), v1 = std::max(v1, c.v);
        }
        // Coordinates times texture size give texels: 0.25 in a font texture 256 wide is column
        // 64. The size copied comes from here and not from the rectangle, so the text's scale and
        // rotation have no effect on baking.
        const int64_t gx = RoundToInt(u0 * fontSize.x), gy = RoundToInt(v0 * fontSize.y);
        const int64_t gw = RoundToInt(u1 * fontSize.x) - gx, gh = RoundToInt(v1 * fontSize.y) - gy;
        const uint32_t k = colours_[i];
        // The destination origin, and the same shifted by the target's texture rectangle.
        const int64_t dx = TruncToInt(rects_[i].min.x - bounds.min.x + offset.x) + shiftX;
        // Worked as for x: a rectangle at 30, bounds at 20 and an offset of 5 give 15, and a
        // picture starting at texel 64 of its texture gives 79.
        const int64_t dy = TruncToInt(rects_[i].min.y - bounds.min.y + offset.y) + shiftY;
        for (int64_t y = 0; y < gh; ++y) {
            const int64_t sy = gy + y, ty = dy + y;
            // Tested row by row and texel by texel, so a glyph partly over an edge still gets the
            // part that fits.
            if (sy < 0 || sy >= fh || ty < 0 || ty >= th) continue;
            for (int64_t x = 0; x < gw; ++x) {
                const int64_t sx = gx + x, tx = dx + x;
                if (sx < 0 || sx >= fw || tx < 0 || tx >= tw) continue;
                uint32_t s, d;
                std::memcpy(&s, src + sy * fontPitch + sx * 4, sizeof s);
                // Compares the glyph's own alpha, before the character colour's alpha counts. 0
                // skips only fully clear texels; 255 or more skips all of them.
                if (((s >> kAlphaShift) & 0xFFu) <= alphaThreshold) continue;
                uint8_t* at = dst + ty * targetPitch + tx * 4;
                std::memcpy(&d, at, sizeof d);
                // Both alphas count: an opaque texel in a colour with alpha 51 weighs 0.2, so a
                // target value of 100 under a source value of 200 becomes about 100 * 0.8 + 200 *
                // 0.2 = 120.
                const float sa = Channel(s, kAlphaShift) * Channel(k, kAlphaShift);
                uint32_t out = d & (0xFFu << kAlphaShift);
                for (int shift : {kRedShift, kGreenShift, kBlueShift}) {
                    const float sc = Channel(s, shift) * Channel(k, shift);
                    out |= ToByte(Channel(d, shift) * (1.0f - sa) + sc * sa, shift);
                }
                std::memcpy(at, &out, sizeof out);
            }
        }
    }
    gfx->UnlockTexture(fontTexture);
    gfx->UnlockTexture(targetTexture);
}

// ---- TextEffect ----

TextEffect::TextEffect(SpriteText* text) : text_(text) {
    if (!text_) return;
    TextEffect* old = text_->effect_;
    // Cleared before the old effect is deleted, so its destructor does not touch the slot that the
    // new effect takes below.
    text_->effect_ = nullptr;
    delete old;
    text_->effect_ = this;
}

TextEffect::~TextEffect() {
    // Only the effect still registered clears the slot; one that was replaced must leave its
    // successor in place.
    if (text_ && text_->effect_ == this) text_->effect_ = nullptr;
}

// These accessors ask the text on every call; pointers from them should not be kept across a new
// text, which may resize the arrays.
uint32_t TextEffect::GetCharCount() const { return text_ ? text_->GetCharCount() : 0; }

GfxQuad* TextEffect::GetCharQuads() const { return text_ ? text_->GetCharQuads() : nullptr; }

math::rect* TextEffect::GetCharRects() const { return text_ ? text_->GetCharRects() : nullptr; }

uint32_t* TextEffect::GetCharColors() const { return text_ ? text_->GetCharColors() : nullptr; }
