// What the renderer needs of the scene it draws. The renderer owns the scene
// root and the pointer node that follows the mouse, collects the sprites the
// traversal hands it (Gfx::AddToDrawList) into its draw list, updates the
// animated ones, and keeps the cursor model, the cursor caption and a debug
// text sprite. All of those are scene objects, which this library knows only
// by name: every use goes through this interface.
//
// The scene library implements it (scene/DrawnScene.h) and installs its
// implementation before main. A renderer without one has no root and draws
// empty frames.
#pragma once

#include <cstdint>

#include "core/Math.h"

class Gfx;
class Sprite;
class SpriteText;
class TransformNode;

// The keys of the draw order a sprite carries (Gfx::CompareDrawOrder).
struct GfxDrawOrder {
    int32_t drawKey = 0;
    float lastX = 0.0f;  // the x of the first corner when the sprite was last queued
    uint64_t ownerSerial = 0;
    uint64_t serial = 0;
};

class IGfxScene {
public:
    // ---- the scene root and the pointer node ----
    // A new node named "root" that becomes the scene root.
    virtual TransformNode* CreateRoot() = 0;
    // A new node under the root: the pointer node.
    virtual TransformNode* CreatePointerNode(TransformNode* root) = 0;
    // The root and everything under it go; it stops being the scene root.
    virtual void DestroyRoot(TransformNode* root) = 0;
    // The traversal from the root: nodes hand their sprites to the renderer.
    virtual void RenderTree(TransformNode* root, Gfx* renderer) = 0;
    virtual void SetNodePosition(TransformNode* node, const math::vector2& position) = 0;

    // ---- the draw list ----
    virtual bool IsAnimated(Sprite* sprite) = 0;
    virtual bool IsOnScreen(Sprite* sprite) = 0;
    virtual GfxDrawOrder GetDrawOrder(const Sprite* sprite) = 0;
    // Queues the sprite's quads.
    virtual void DrawSprite(Sprite* sprite) = 0;
    // The per-frame step of an animated sprite after a frame that drew it.
    virtual void UpdateSprite(Sprite* sprite) = 0;

    // ---- the cursor model and caption: models under the pointer node ----
    // The pointer node's child model of that name; with create, one is made
    // and named when there is none. Null when there is none or none can be made.
    virtual TransformNode* GetPointerModel(TransformNode* pointer, const char* name, bool create) = 0;
    // The model takes the look of the named model definition.
    virtual void LoadPointerModel(TransformNode* model, const char* definition) = 0;
    // The model shows the text ("$ID_" texts localised), with the font and
    // the offset when they are given.
    virtual void SetPointerText(TransformNode* model, const char* text, const char* font,
                                const math::vector2* offset) = 0;
    virtual void SetPointerSort(TransformNode* model, int32_t sort) = 0;
    virtual void SetPointerVisible(TransformNode* model, bool visible) = 0;
    virtual void ReleasePointerModel(TransformNode* model) = 0;

    // ---- the debug text sprite ----
    // A text sprite without owner at (10, 10), left-top, white.
    virtual SpriteText* CreateDebugText() = 0;
    virtual void DeleteDebugText(SpriteText* sprite) = 0;

protected:
    ~IGfxScene() = default;
};

IGfxScene* GetGfxScene();
void SetGfxScene(IGfxScene* scene);
