// What the document and file-map targets do with the objects a definition
// file or a file map registered: every model placed and drawn, every panel
// opened and run for 10 frames, every animation played and every emitter
// started for 10 steps, a text laid out with every font, every tutorial
// started. Names come from the managers' file-map listings, which every
// manager fills the same way for defined and mapped objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/FileMap.h"
#include "core/Timer.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "scene/ParticleManager.h"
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

inline void Frames(Gfx* gfx, int count) {
    Timer* timer = Timer::Instance();
    for (int i = 0; i < count; ++i) {
        timer->SetRealDelta(0.1);
        timer->SetDelta(0.1);
        if (PanelManager::Exists()) PanelManager::Instance()->Update();
        if (AnimationManager::Exists()) AnimationManager::Instance()->Update();
        if (ParticleManager::Exists()) ParticleManager::Instance()->Update(0.1f);
        gfx->Render();
        gfx->UpdateAnimatedSprites();
    }
}

inline void UseObjects(Gfx* gfx) {
    TransformNode* root = gfx->GetRootNode();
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
    Frames(gfx, 1);
    if (PanelManager::Exists()) {
        for (const std::string& name : ListedNames(kFileMapPanels)) PanelManager::Instance()->AddPanel(name.c_str(), nullptr);
        Frames(gfx, 10);
    }
    if (AnimationManager::Exists()) {
        AnimationManager* animations = AnimationManager::Instance();
        for (const std::string& name : ListedNames(kFileMapAnimations)) {
            const int32_t id = animations->FindAnimationId(name.c_str());
            if (id >= 0) animations->Animate(id, Model::Create(root));
        }
        Frames(gfx, 10);
    }
    if (ParticleManager::Exists()) {
        for (const std::string& name : ListedNames(kFileMapParticles))
            ParticleManager::Instance()->CreateEmitter(root, name.c_str(), 40.0f, 40.0f);
        Frames(gfx, 10);
    }
    if (TutorialManager::Exists()) {
        for (const std::string& name : ListedNames(kFileMapTutorials)) TutorialManager::Instance()->StartTutorial(name.c_str());
        Frames(gfx, 3);
    }
}

}  // namespace fuzz
