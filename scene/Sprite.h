// The drawable primitive of the scene: one textured quad that belongs to a node
// (its owner) and is handed to the renderer every frame in which the owner is
// drawn. This holds what the renderer's draw list needs (draw key, last x,
// owner and creation serials, on-screen test, drawing, the per-frame update);
// the sprite kinds build on it.
#pragma once

#include <cstdint>

#include "core/Math.h"
#include "gfx/GfxQuad.h"

class Gfx;
class TransformNode;

class Sprite {
public:
    explicit Sprite(TransformNode* owner = nullptr);
    // Leaves the renderer's list of sprites waiting for their update.
    virtual ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // Queues the sprite's quads for this frame (the renderer calls it in draw order).
    virtual void Draw();
    // The per-frame step of animated sprites, after a frame in which they were drawn.
    virtual void Update() {}
    // Animated sprites join the renderer's update list when they are drawn.
    virtual bool IsAnimated() { return false; }
    virtual bool IsOnScreen() { return true; }

    // Draw key = layer * 2000 + sort. Both mark the owner dirty.
    void SetLayer(int32_t layer);
    void SetSort(int32_t sort);
    int32_t GetSort() const { return sort_; }
    int32_t GetDrawKey() const { return drawKey_; }
    // The x of the first corner when the sprite was last queued (the previous
    // frame's value while the draw list is sorted).
    float GetFirstVertexX() const { return lastX_; }

    void SetBlend(uint32_t word) { quad_.blend = word; }
    uint32_t GetBlend() const { return quad_.blend; }
    void SetColor(uint32_t argb) { colour_ = argb; }
    uint32_t GetColor() const { return colour_; }
    int32_t GetTexture() const { return quad_.texture; }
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

    // Hands the quad to the renderer, then remembers its first corner's x.
    void QueueQuad();
    // Off screen when all four corners lie beyond the same edge of the render
    // size (half a pixel of slack).
    bool TestOnScreen() const;

protected:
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
    uint64_t serial_;
    uint64_t ownerSerial_ = 0;
};

// A sprite that draws itself with the device (meshes): it takes a custom-draw
// place in the quad sequence and is told before and after every device reset.
// Registered with the renderer for its lifetime.
class Sprite3D : public Sprite {
public:
    explicit Sprite3D(TransformNode* owner = nullptr);
    ~Sprite3D() override;

    void Draw() override;
    // Called by the renderer when the sprite's place in the sequence is drawn.
    virtual void DrawCustom(Gfx* renderer) = 0;
    // Device memory is about to go / has been re-made.
    virtual void OnDeviceLost(Gfx* renderer) = 0;
    virtual void OnDeviceReset(Gfx* renderer) = 0;
};
