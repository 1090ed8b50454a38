// The scene as the renderer draws it (gfx/GfxScene.h): the root and the
// pointer node are plain nodes, the cursor model and the caption are models
// (Model::Create, Model::Load, Model::SetText), and sprites answer for
// themselves. The scene library installs its one DrawnScene before main;
// tests may install a subclass that watches what the renderer asks, and put
// Get() back afterwards.
#pragma once

#include "gfx/GfxScene.h"

class Model;

class DrawnScene : public IGfxScene {
public:
    // The scene installed at start (never destroyed: renderers die late).
    static DrawnScene& Get();

    TransformNode* CreateRoot() override;
    TransformNode* CreatePointerNode(TransformNode* root) override;
    void DestroyRoot(TransformNode* root) override;
    void RenderTree(TransformNode* root, Gfx* renderer) override;
    void SetNodePosition(TransformNode* node, const math::vector2& position) override;

    bool IsAnimated(Sprite* sprite) override;
    bool IsOnScreen(Sprite* sprite) override;
    GfxDrawOrder GetDrawOrder(const Sprite* sprite) override;
    void DrawSprite(Sprite* sprite) override;
    void UpdateSprite(Sprite* sprite) override;

    TransformNode* GetPointerModel(TransformNode* pointer, const char* name, bool create) override;
    void LoadPointerModel(TransformNode* model, const char* definition) override;
    void SetPointerText(TransformNode* model, const char* text, const char* font,
                        const math::vector2* offset) override;
    void SetPointerSort(TransformNode* model, int32_t sort) override;
    void SetPointerVisible(TransformNode* model, bool visible) override;
    void ReleasePointerModel(TransformNode* model) override;

    SpriteText* CreateDebugText() override;
    void DeleteDebugText(SpriteText* sprite) override;

protected:
    DrawnScene() = default;
    ~DrawnScene() = default;
    // A new model attached under the parent.
    virtual Model* CreateModel(TransformNode* parent);
};
