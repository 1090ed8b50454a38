// What the document and file-map targets do with the objects a definition
// file or a file map registered: every model placed and drawn, every panel
// opened and run for 10 frames, every animation played and every emitter
// started for 10 steps, a text laid out with every font, every tutorial
// started. Names come from the managers' file-map listings, which every
// manager fills the same way for defined and mapped objects.
//
// Drawing has a budget per input. Every object stays inside the engine's
// limits, but a panel may hold hundreds of controls that share a model with
// a large morph grid, and every cell of every grid is moved and drawn each
// frame: one such input asked for 2.6 million cells a frame, nearly two
// minutes over the frames below in the fuzzing build. That is content asking
// for a great deal of drawing, not a reader fault, so a frame whose morph
// cells would pass what is left of the budget is updated but not drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/FileMap.h"
#include "core/Timer.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "scene/ParticleManager.h"
#include "scene/SpriteMorph.h"
#include "scene/SpriteText.h"
#include "tests/fuzz/HarnessGfx.h"
#include "ui/PanelManager.h"
#include "ui/TutorialManager.h"

namespace fuzz {

// Names of every object the mapper lists, all groups (capped: a huge listing
// is walked only so far).
inline std::vector<std::string> ListedNames(uint32_t type, size_t cap = 64) {
    std::vector<std::string> names;
    for (IFileMapper* m = IFileMapper::First(); m; m = m->Next()) {
        if (m->GetTypeId() != type) continue;
        for (uint32_t g = 0; g < m->GetGroupCount(); ++g)
            for (uint32_t i = 0; i < m->GetObjectCount(g) && names.size() < cap; ++i) {
                const char* name = nullptr;
                m->GetObjectName(name, g, i);
                if (name) names.push_back(name);
            }
    }
    return names;
}

// Morph cells drawn per input, all frames together: about 2 s of drawing in
// the fuzzing build, while no seed draws more than a few hundred a frame.
constexpr uint64_t kMorphCellBudget = 1'000'000;

// The morph cells of every model under the root, walked without recursion
// (an input may nest nodes deeply).
inline uint64_t MorphCells(TransformNode* root) {
    uint64_t cells = 0;
    std::vector<TransformNode*> pending{root};
    while (!pending.empty()) {
        TransformNode* node = pending.back();
        pending.pop_back();
        if (auto* model = dynamic_cast<Model*>(node))
            for (int32_t i = 0; i < model->GetSpriteCount(); ++i)
                if (auto* morph = dynamic_cast<SpriteMorph*>(model->GetSprite(i))) cells += morph->GetCells().size();
        for (TransformNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) pending.push_back(c);
    }
    return cells;
}

inline void Frames(Gfx* gfx, int count, uint64_t& budget) {
    Timer* timer = Timer::Instance();
    for (int i = 0; i < count; ++i) {
        timer->SetRealDelta(0.1);
        timer->SetDelta(0.1);
        if (PanelManager::Exists()) PanelManager::Instance()->Update();
        if (AnimationManager::Exists()) AnimationManager::Instance()->Update();
        if (ParticleManager::Exists()) ParticleManager::Instance()->Update(0.1f);
        const uint64_t cells = MorphCells(gfx->GetRootNode());
        if (cells <= budget) {
            budget -= cells;
            gfx->Render();
        }
        gfx->UpdateAnimatedSprites();
    }
}

inline void UseObjects(Gfx* gfx) {
    TransformNode* root = gfx->GetRootNode();
    uint64_t budget = kMorphCellBudget;
    for (const std::string& name : ListedNames(kFileMapGfx)) {
        Model* model = Model::Create(root);
        model->SetName(name.c_str());
        model->Load(name.c_str());
        model->SetPosition(math::vector2(20.0f, 20.0f));
        model->HitTest(math::vector2(24.0f, 24.0f));
        for (int32_t f = 0; f < 3; ++f) {
            SpriteText* text = model->GetTextSprite();
            text->SetFontIndex(f);
            model->SetText("Fuzz text: 0123 $ID_X wrap wrap wrap");
        }
    }
    Frames(gfx, 1, budget);
    if (PanelManager::Exists()) {
        for (const std::string& name : ListedNames(kFileMapPanels)) PanelManager::Instance()->AddPanel(name.c_str(), nullptr);
        Frames(gfx, 10, budget);
    }
    if (AnimationManager::Exists()) {
        AnimationManager* animations = AnimationManager::Instance();
        for (const std::string& name : ListedNames(kFileMapAnimations)) {
            const int32_t id = animations->FindAnimationId(name.c_str());
            if (id >= 0) animations->Animate(id, Model::Create(root));
        }
        Frames(gfx, 10, budget);
    }
    if (ParticleManager::Exists()) {
        for (const std::string& name : ListedNames(kFileMapParticles))
            ParticleManager::Instance()->CreateEmitter(root, name.c_str(), 40.0f, 40.0f);
        Frames(gfx, 10, budget);
    }
    if (TutorialManager::Exists()) {
        for (const std::string& name : ListedNames(kFileMapTutorials)) TutorialManager::Instance()->StartTutorial(name.c_str());
        Frames(gfx, 3, budget);
    }
}

}  // namespace fuzz
