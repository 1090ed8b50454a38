// The drawable primitive of the scene: one textured quad that belongs to a node
// (its owner, nearly always a Model) and is handed to the renderer every frame
// in which the owner is drawn. A sprite knows its rectangle in the owner's
// local space, its quad and blend word, a draw key made of a layer and a sort,
// a colour and a flag word. The kinds derive from it: frame animations
// (scene/SpriteAnim.h), pictures (scene/SpriteImage.h), morph grids, meshes,
// texts and particles.
//
// Draw order (the renderer's): ascending draw key, then the larger x of the
// first corner when the sprite was last queued, then the later-created owner,
// then the later-created sprite.
#pragma once

#include <cstdint>

#include "core/Math.h"
#include "gfx/GfxMesh.h"
#include "gfx/GfxQuad.h"

class Gfx;
class Model;
class TransformNode;
struct SPRITE_DESCRIPTOR;

// Flag bits sprites act on.
enum SpriteFlags : uint32_t {
    SPRITE_DYNAMIC = 0x10,  // the draw key adds the owner's world y
    SPRITE_VIDEO_LOOP = 0x1000,
    SPRITE_A_ONCE = 0x80000,    // animation definitions: play once
    SPRITE_A_RESET = 0x100000,  // animation definitions: back to the first frame at the end
};

class Sprite {
public:
    explicit Sprite(TransformNode* owner = nullptr);
    // Leaves the renderer's list of sprites waiting for their update; gives
    // back nothing else (each kind returns what it holds).
    virtual ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // ---- virtual operations ----
    // Set up from a picture record; nothing in the base.
    virtual void Setup(const SPRITE_DESCRIPTOR& record);
    // Queues the sprite's quads for this frame (the renderer calls it in draw order).
    virtual void Draw();
    // The per-frame step of animated sprites, after a frame in which they were drawn.
    virtual void Update() {}
    // Takes the owner's new world matrix; nothing in the base.
    virtual void Transform(const math::matrix3& world) { (void)world; }
    // The pixel rectangle the quad shows: the corners' texture coordinates
    // times the texture's size, top-left to bottom-right.
    virtual math::rect GetTextureRect();
    virtual void SetFps(float fps) { (void)fps; }
    // Animated sprites join the renderer's update list when they are drawn.
    virtual bool IsAnimated() { return false; }
    // False for text and mesh sprites, which survive Model::ClearSprites.
    virtual bool IsPlainSprite() const { return true; }
    // A "special" animation key forwarded by the owner; no kind acts on it.
    virtual void ApplySpecial(int32_t a, float b) {
        (void)a;
        (void)b;
    }
    virtual bool IsOnScreen() { return true; }

    // ---- draw key ----
    // Draw key = layer * kSortsPerLayer + sort (not clamped). Both mark the
    // owner dirty.
    static constexpr int32_t kSortsPerLayer = 2000;
    void SetLayer(int32_t layer);
    void SetSort(int32_t sort);
    int32_t GetSort() const { return sort_; }
    int32_t GetDrawKey() const { return drawKey_; }
    // The x of the first corner when the sprite was last queued (the previous
    // frame's value while the draw list is sorted).
    float GetFirstVertexX() const { return lastX_; }

    // ---- appearance ----
    void SetBlend(uint32_t word) { quad_.blend = word; }
    uint32_t GetBlend() const { return quad_.blend; }
    void SetColor(uint32_t argb) { colour_ = argb; }
    uint32_t GetColor() const { return colour_; }
    int32_t GetTexture() const { return quad_.texture; }
    // Stores the handle and adds a reference to it; with a pixel rectangle the
    // texture coordinates become that rectangle over the texture's size. The
    // reference held on the previous handle is kept.
    void SetTexture(int32_t handle, const math::rect* pixelRect);
    void AddFlags(uint32_t bits) { flags_ |= bits; }
    void RemoveFlags(uint32_t bits) { flags_ &= ~bits; }
    uint32_t GetFlags() const { return flags_; }

    TransformNode* GetOwner() const { return owner_; }
    void SetOwner(TransformNode* owner);
    math::rect& GetBounds() { return bounds_; }
    GfxQuad& GetQuad() { return quad_; }

    // Creation serials: the draw order's last keys, so that equal sprites keep
    // one order in every run whatever their addresses (later-created first).
    uint64_t GetSerial() const { return serial_; }
    uint64_t GetOwnerSerial() const { return ownerSerial_; }

    // ---- steps shared by the kinds ----
    // Hands the quad to the renderer (faded when the owner model is
    // fadeable), then remembers its first corner's x.
    void QueueQuad();
    // The dynamic draw key, then the bounds' corners through the matrix.
    void TransformQuad(const math::matrix3& world);
    // Off screen when all four corners lie beyond the same edge of the render
    // size (half a pixel of slack).
    bool TestOnScreen() const;

protected:
    // Draw key step of every transform: DYNAMIC owners and sprites add the
    // world y, truncated toward zero, to the base key.
    void UpdateDrawKey(const math::matrix3& world);
    // The owner as a model, or null.
    Model* GetModel() const { return model_; }
    // The sprite's colour times the owner model's colour (unchanged without one).
    uint32_t ModulatedColor() const;
    // Extends the owner model's local bounds by a picture's corners.
    void ExtendOwnerBounds(const math::rect& r) const;
    // The owner's layer (0 without owner).
    int32_t OwnerLayer() const;

    math::rect bounds_;
    GfxQuad quad_;
    TransformNode* owner_ = nullptr;
    int32_t sort_ = 0;
    int32_t layerTerm_ = 0;
    int32_t drawKey_ = 0;
    int32_t baseKey_ = 0;
    uint32_t colour_ = 0xFFFFFFFFu;
    uint32_t flags_ = 0;
    float lastX_ = 0.0f;

private:
    Model* model_ = nullptr;
    uint64_t serial_;
    uint64_t ownerSerial_ = 0;
};

// Deletes through the virtual destructor; null is ignored.
void DeleteSprite(Sprite* sprite);

// A sprite that draws itself with the device (meshes): it takes a custom-draw
// place in the quad sequence and is told before and after every device reset
// (gfx/GfxMesh.h). Registered with the renderer for its lifetime.
class Sprite3D : public Sprite, public GfxCustomDraw {
public:
    explicit Sprite3D(TransformNode* owner = nullptr);
    ~Sprite3D() override;

    void Draw() override;
    bool IsPlainSprite() const override { return false; }
};
