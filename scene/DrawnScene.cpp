/*
 * Answers the renderer's requests by passing them on to nodes, models and sprites, keeping no
 * state of its own. A static object installs the one instance at start-up; the renderer then
 * creates the root, hangs the pointer node below it and asks for sprites to be sorted, updated and
 * drawn. The pointer calls build on one another: GetPointerModel finds or makes the model that the
 * loading and text calls then take.
 */
#include "scene/DrawnScene.h"

#include "gfx/Gfx.h"

#include "scene/Model.h"
#include "scene/Sprite.h"
#include "scene/SpriteText.h"
#include "scene/TransformNode.h"

namespace {
struct InstallScene {
    InstallScene() { SetGfxScene(&DrawnScene::Get()); }
} s_installScene;
}  // namespace

DrawnScene& DrawnScene::Get() {
    // The constructor and destructor are protected, so a local subclass is needed to create the
    // object. Being a function static, it is built on first use, whichever static initialiser asks
    // first.
    struct Installed : DrawnScene {};
    static auto* scene = new Installed();
    return *scene;
}

// ---- the scene root and the pointer node ----

TransformNode* DrawnScene::CreateRoot() {
    auto* root = new TransformNode();
    TransformNode::SetSceneRoot(root);
    root->SetName("root");
    return root;
}

TransformNode* DrawnScene::CreatePointerNode(TransformNode* root) {
    auto* node = new TransformNode();
    node->SetParent(root, false);
    return node;
}

void DrawnScene::DestroyRoot(TransformNode* root) {
    if (!root) return;
    // The global root is cleared only if it is still this one, so destroying an older root leaves
    // its successor in place. This happens before Release, while the pointer is still good.
    if (TransformNode::GetSceneRoot() == root) TransformNode::SetSceneRoot(nullptr);
    root->Release();
}

void DrawnScene::RenderTree(TransformNode* root, Gfx* renderer) { root->Render(renderer); }

void DrawnScene::SetNodePosition(TransformNode* node, const math::vector2& position) { node->SetPosition(position); }

// ---- the draw list ----

bool DrawnScene::IsAnimated(Sprite* sprite) { return sprite->IsAnimated(); }

bool DrawnScene::IsOnScreen(Sprite* sprite) { return sprite->IsOnScreen(); }

GfxDrawOrder DrawnScene::GetDrawOrder(const Sprite* sprite) {
    GfxDrawOrder order;
    order.drawKey = sprite->GetDrawKey();
    // The field lastX is filled with the x of the sprite's first vertex.
    order.lastX = sprite->GetFirstVertexX();
    order.ownerSerial = sprite->GetOwnerSerial();
    order.serial = sprite->GetSerial();
    return order;
}

void DrawnScene::DrawSprite(Sprite* sprite) {
    // Every quad a sprite queues (its picture, a text's glyphs, an emitter's
    // particles) carries its node's tag, and nothing queued after it does.
    Gfx* gfx = Gfx::Instance();
    // The tag is the owner's address as a number; a sprite without an owner gets 0, the same as
    // untagged drawing.
    gfx->SetDrawTag(reinterpret_cast<uintptr_t>(sprite->GetOwner()));
    sprite->Draw();
    gfx->SetDrawTag(0);
}

void DrawnScene::UpdateSprite(Sprite* sprite) { sprite->Update(); }

// ---- the cursor model and caption ----

Model* DrawnScene::CreateModel(TransformNode* parent) { return Model::Create(parent); }

TransformNode* DrawnScene::GetPointerModel(TransformNode* pointer, const char* name, bool create) {
    if (!pointer) return nullptr;
    Model* model = pointer->FindByPath<Model>(name);
    if (model || !create) return model;
    model = CreateModel(pointer);
    // The name is what the lookup above searches for, so without it the next call would create a
    // second model.
    if (model) model->SetName(name);
    return model;
}

void DrawnScene::LoadPointerModel(TransformNode* model, const char* definition) {
    // The cast is unchecked: the node must really be a Model, such as one from GetPointerModel,
    // and must not be null.
    static_cast<Model*>(model)->Load(definition);
}

void DrawnScene::SetPointerText(TransformNode* node, const char* text, const char* font,
                                const math::vector2* offset) {
    auto* model = static_cast<Model*>(node);
    // A null font or offset leaves the caption's present setting as it is.
    if (font) model->GetTextSprite()->SetFont(font);
    if (offset) model->GetTextSprite()->SetOffset(*offset);
    model->SetText(text);
}

void DrawnScene::SetPointerSort(TransformNode* model, int32_t sort) { model->SetSort(sort, false, false); }

void DrawnScene::SetPointerVisible(TransformNode* model, bool visible) { model->SetVisible(visible); }

void DrawnScene::ReleasePointerModel(TransformNode* model) { model->Release(); }

// ---- the debug text sprite ----

SpriteText* DrawnScene::CreateDebugText() {
    // The caller keeps this sprite and hands it back through DeleteDebugText.
    SpriteText* sprite = SpriteText::Create(nullptr);
    sprite->SetOffset(math::vector2(10.0f, 10.0f));
    sprite->SetAlign(5);
    sprite->SetColor(0xFFFFFFFFu);
    return sprite;
}

void DrawnScene::DeleteDebugText(SpriteText* sprite) { DeleteSprite(sprite); }
