// The drawable node: a TransformNode that owns a list of sprites built from a
// MODEL_DESCRIPTOR (gfx/ModelDescriptor.h), local and world bounds, a colour
// with its own alpha, a layer, and the shapes used for clicking on it (hit
// polygons from the definition, or a hit mask of one byte per cell). Scene
// objects, hotspots, panel controls and particle emitters are models.
//
// Sprite list order after a build: sprites kept from before (text, meshes),
// then pictures, frame animations and morph grids in record order, then a
// text sprite made later.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Update.h"
#include "scene/TransformNode.h"

class Sprite;
class SpriteAnim;
class SpriteMorph;
class SpriteText;
struct MODEL_DESCRIPTOR;

using SpriteFactory = Sprite* (*)(TransformNode* owner);

class Model : public TransformNode {
public:
    Model() = default;
    explicit Model(const char* name) { SetName(name); }
    // Frees the hit polygons, deletes every sprite, frees the mask, lets go
    // of the descriptor; then the node's own destruction.
    ~Model() override;

    // ---- creation and building ----
    // A new model under parent (null: the scene root); DYNAMIC when the parent is.
    static Model* Create(TransformNode* parent);
    // BuildFromDescriptor of the registered definition; false for a null or
    // unknown name.
    bool Load(const char* name);
    bool LoadWithLayer(const char* name, int32_t layer);
    // Clears the plain sprites and builds pictures, frame animations and
    // morph grids, bounds, hit polygons; fadeable is taken on the first build
    // only. False (and no sprites) without a descriptor.
    bool BuildFromDescriptor(MODEL_DESCRIPTOR* descriptor);
    bool BuildWithLayer(MODEL_DESCRIPTOR* descriptor, int32_t layer);
    // Sets the existing sprites up again from the descriptor when they match
    // it; a descriptor with pictures above 2048 x 1024 rebuilds the model
    // while its textures are held. False without a descriptor, or when the
    // sprites do not match.
    bool ReapplyDescriptor(MODEL_DESCRIPTOR* descriptor);
    // Deletes the hit polygons and every plain sprite (text and mesh sprites
    // stay); local bounds (0, 0, 0, 0).
    void ClearSprites();
    // Appends the factory's sprite for this model and returns it.
    Sprite* AddSprite(SpriteFactory factory);
    // Deletes the sprite; false when the list does not hold it.
    bool RemoveSprite(Sprite* sprite);
    MODEL_DESCRIPTOR* GetDescriptor() const { return descriptor_; }
    int32_t GetSpriteCount() const { return static_cast<int32_t>(sprites_.size()); }
    Sprite* GetSprite(int32_t i) const;
    std::vector<SpriteAnim*> GetSpriteAnims() const;
    std::vector<Callback*> GetCallbackSprites() const;

    // ---- text ----
    // The model's text sprite, made on first use: two sorts above the highest
    // of the model and its descendant models, in the model's layer, shown in
    // every button state (flags 0xF00), appended to the sprite list.
    SpriteText* GetTextSprite();
    // The text sprite when there is one (never makes it).
    SpriteText* FindTextSprite() const { return textSprite_; }
    // The wide text on the text sprite; returns the sprite.
    virtual SpriteText* SetTextW(const char16_t* text);
    // A text beginning "$ID_" is looked up in the localisation table (without
    // the '$', through the installed LocalisationLookup); inside the result "$name$" is replaced by name's localised text
    // (nothing when it has none), "$$" gives '$', and a name left open at the
    // end is dropped. Any other text is shown as 8-bit text. Returns the sprite.
    virtual SpriteText* SetText(const char* text);
    // An empty wide text, when there is a text sprite.
    void ClearText();
    // Flattens the model into its first picture: that picture gets a texture of
    // its own ("tmpflt_<n>", texels outside the old texture 0xFF777777), the
    // text is drawn into it at offset and the text sprite deleted, then every
    // child is released (a child model's text drawn in at the child's
    // position first). A child that others still hold leaves the model for
    // the scene root and keeps their references. True.
    bool BakeToTexture(const math::vector2& offset);

    // ---- overrides of the node ----
    // Mode 1 RGB only, 2 alpha only (the own alpha follows), else the whole
    // word; then the same call on every direct child with colour inheritance.
    void SetColor(uint32_t argb, int32_t mode) override;
    uint32_t GetColor() const override { return colour_; }
    // On every sprite, except that an ALPHAREF word only reaches sprites that
    // are ALPHAREF already.
    void SetBlend(uint32_t blend) override;
    PositionTable GetPositions() const override;
    // Shifts every sort so that the lowest (byLowest) or highest becomes sort.
    void SetSort(int32_t sort, bool byLowest, bool recursive) override;
    int32_t GetSort(bool lowest, bool recursive) const override;
    void SetLayer(int32_t layer, bool recursive) override;
    int32_t GetLayer() const override { return layer_; }
    void BeginMorph(int32_t arg) override;
    void SetMorphVertex(int32_t index, const math::vector2& vertex) override;
    void EndMorph() override {}
    void ApplySpecial(int32_t a, float b) override;
    // Alpha = own alpha times the parent's alpha; RGB is not inherited.
    void UpdateInheritedColor() override;
    bool HasVisibleAlpha() const override { return (colour_ >> 24) != 0; }
    void OnTransformChanged() override;
    bool Draw(Gfx* renderer) override;

    // ---- sorting and bounds ----
    // Adds delta to every sprite's sort (and, recursive, the child models').
    void OffsetSort(int32_t delta, bool recursive);
    // The lowest or highest sprite sort; without sprites the descriptor's
    // sort when it has bounds, else INT_MAX (lowest) or INT_MIN (highest).
    int32_t GetSortBound(bool lowest) const;
    void SetLocalBounds(const math::vector2& min, const math::vector2& max);
    math::rect& GetLocalBounds() { return localBounds_; }
    const math::rect& GetLocalBounds() const { return localBounds_; }
    const math::rect& GetWorldBounds();

    // ---- colour for the sprites ----
    // A sprite colour times the model's colour word (mode: the sprite's blend word).
    uint32_t ModulateColor(uint32_t argb, uint32_t mode) const;
    // Every channel times the model's alpha byte / 256.
    uint32_t ScaleColorByAlpha(uint32_t argb) const;
    void SetFadeable(bool on) { fadeable_ = on; }
    bool IsFadeable() const { return fadeable_; }
    float GetAlpha() const { return alpha_; }

    // ---- frame animations (every SpriteAnim of the model) ----
    void PlayFrameAnimations(float time, bool playOnce);
    void SetFrameAnimationMode(bool playOnce, bool rewindAtEnd);
    void SetFrameAnimationsReverse(bool reverse);
    void SetFrameAnimationsPlaying(bool on);
    // fraction (clamped to 0..1) of each animation's length.
    void SeekFrameAnimations(float fraction);
    // Binds the completion function of the first callback sprite only.
    void SetFrameAnimationCallback(const Callback& done);
    template <class A>
    void SetFrameAnimationCallback(void (*fn)(A)) {
        SetFrameAnimationCallback(CompletionFunction(fn));
    }

    // ---- hit testing (world points) ----
    // Hit polygons when there are any; else the world bounds, refined by the
    // hit mask when there is one.
    bool HitTest(const math::vector2& point);
    bool HitTestRadius(const math::vector2& point, float radius);
    int32_t GetHitPolygonCount() const { return static_cast<int32_t>(hitPolygons_.size()); }
    const math::polygon* GetHitPolygon(int32_t i) const;
    // The hit mask from "mask/<descriptor name>.msk", or else from the alpha
    // of the first sprite's texture (of source, or of this model when null).
    // A mask file that does not hold what it claims logs "bad mask:%s" and
    // the texture is used.
    bool LoadMask(Model* source);
    // LoadMask, then the mask written to the disk file "mask/<name>.msk";
    // false when either fails.
    bool SaveMask(Model* source);
    bool HasMask() const { return maskWidth_ > 0; }
    int32_t GetMaskWidth() const { return maskWidth_; }
    int32_t GetMaskHeight() const { return maskHeight_; }
    // Cell (x, y) of the mask; 0 outside it.
    uint8_t GetMaskCell(int32_t x, int32_t y) const;

private:
    void FreeMask();
    // The morph grid is forgotten whenever sprites are deleted.
    void ForgetMorph() { morph_ = nullptr; }

    SpriteText* textSprite_ = nullptr;
    std::vector<Sprite*> sprites_;
    math::rect localBounds_;
    math::rect worldBounds_;
    MODEL_DESCRIPTOR* descriptor_ = nullptr;
    uint32_t colour_ = 0xFFFFFFFFu;
    float alpha_ = 1.0f;
    bool fadeable_ = false;
    int32_t maskWidth_ = 0;
    int32_t maskHeight_ = 0;
    std::vector<uint8_t> maskCells_;
    std::vector<math::polygon> hitPolygons_;
    int32_t layer_ = 0;
    SpriteMorph* morph_ = nullptr;
};

// The localisation table as models see it: the text of a key, or null. The
// user interface, which owns the table, installs it (ui/PanelManager.cpp);
// without it every key has no text. The texts returned must stay unchanged
// while a model looks further keys up.
using LocalisationLookup = const char16_t* (*)(const char* key);
void SetLocalisationLookup(LocalisationLookup lookup);
