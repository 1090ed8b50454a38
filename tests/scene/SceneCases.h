// Scenes shared by the scene tests and scene_probe, built from the models of
// tests/fixtures/scene/models.xml (the working folder must hold it).
#pragma once

#include <string>

#include "core/Math.h"
#include "scene/Model.h"
#include "scene/TransformNode.h"

namespace scenecases {

inline Model* Place(TransformNode* parent, const char* name, const char* model, float x, float y) {
    Model* m = Model::Create(parent);
    m->SetName(name);
    m->Load(model);
    m->SetPosition(math::vector2(x, y));
    return m;
}

inline TransformNode* PlainNode(TransformNode* parent, const char* name, float x, float y) {
    auto* n = new TransformNode();
    n->SetName(name);
    n->SetParent(parent, false);
    n->SetPosition(math::vector2(x, y));
    return n;
}

// "sprites": squares in three sorts and two layers, two squares of one sort
// told apart by their x, a flipped flag, a hidden node that shows its
// children and one that does not, a frame animation half way through, and a
// DYNAMIC square. Nodes are made in this order under root.
inline void BuildSprites(TransformNode* root) {
    Place(root, "a", "sq_red", 10, 10);
    Place(root, "b", "sq_green", 18, 18);
    Place(root, "c", "sq_blue", 26, 26)->SetLayer(1, true);
    Place(root, "d", "sq_red", 70, 50)->SetSort(5, true, false);
    Place(root, "e", "sq_green", 62, 50)->SetSort(5, true, false);
    Place(root, "f", "flag", 120, 10);
    TransformNode* h = PlainNode(root, "h", 100, 50);
    h->SetVisible(false);
    h->SetShowChilds(true);
    Place(h, "g", "sq_blue", 0, 0);
    TransformNode* k = PlainNode(root, "k", 120, 50);
    k->SetVisible(false);
    Place(k, "m", "sq_red", 0, 0);
    Place(root, "s", "strip", 10, 80)->SeekFrameAnimations(0.5f);
    Place(root, "y", "sq_green", 40, 90)->SetDynamic(true, true);
}

// The scenes by name; false for an unknown one.
inline bool Build(const std::string& name, TransformNode* root) {
    if (name == "sprites") {
        BuildSprites(root);
        return true;
    }
    return false;
}

}  // namespace scenecases
