/*
 * Takes a snapshot of a scene and compares two of them field by field. LookAt asks a manager only
 * when it exists and otherwise leaves the field's default, then flattens the scene's two pane
 * trees into one list through AddNodes and LookOf. The comparison uses the stored pointers as
 * identities and does not follow them, so it can still run after a node or panel has died.
 */
#include "game/SceneLook.h"

#include <cstring>

#include "app/Application.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "scene/SpriteAnim.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"
#include "ui/TutorialManager.h"

namespace {

SceneLook::NodeLook LookOf(TransformNode* node, AnimationManager* animations) {
    SceneLook::NodeLook look;
    look.node = node;
    look.shown = node->IsVisible(false);
    look.value = node->GetValue();
    look.position = node->GetPosition();
    look.rotation = node->GetRotation();
    look.colour = node->GetColor();
    look.animated = animations && animations->FindAnimator(node) != nullptr;
    // A playing animation is stored as -1, so its advancing frames are no difference, but starting
    // or stopping is: stopped at frame 3 gives 3, playing gives -1.
    if (auto* model = dynamic_cast<Model*>(node))
        for (int32_t i = 0; i < model->GetSpriteCount(); ++i)
            if (auto* frames = dynamic_cast<SpriteAnim*>(model->GetSprite(i)))
                look.frames.push_back(frames->IsPlaying() ? -1 : frames->GetCurrentFrame());
    return look;
}

// Siblings are walked by the loop and children by recursion, each parent ahead of its children. A
// null node ends at once, so a childless node needs no check.
void AddNodes(TransformNode* node, AnimationManager* animations, std::vector<SceneLook::NodeLook>* out) {
    for (; node; node = node->GetNextSibling()) {
        out->push_back(LookOf(node, animations));
        AddNodes(node->GetFirstChild(), animations, out);
    }
}

}  // namespace

// Floats are compared exactly, so the smallest move or turn counts as a change.
bool SceneLook::NodeLook::operator==(const NodeLook& o) const {
    return node == o.node && shown == o.shown && value == o.value && frames == o.frames &&
           position.x == o.position.x && position.y == o.position.y && rotation == o.rotation &&
           colour == o.colour && animated == o.animated;
}

// The lists must match in length and order, so one added node or panel makes the looks differ.
bool SceneLook::operator==(const SceneLook& o) const {
    return level == o.level && panels == o.panels && text == o.text && textAnimating == o.textAnimating &&
           tutorials == o.tutorials && held == o.held && pause == o.pause && inputLocked == o.inputLocked &&
           fade == o.fade && commands == o.commands && delayedCalls == o.delayedCalls && flags == o.flags &&
           sceneFlags == o.sceneFlags && items == o.items && nodes == o.nodes;
}

SceneLook LookAt(const qhAdventure& scene) {
    SceneLook look;
    look.level = qhApplication::Exists() ? qhApplication::Instance()->GetCurrentLevel() : nullptr;
    if (PanelManager::Exists()) {
        // A closing panel is left out, so a click that starts closing one already shortens the
        // list.
        for (PaneObject* pane : PanelManager::Instance()->FindPanels("*")) {
            // The text popup is told by the text it shows.
            if (pane->IsClosing() || (pane->GetName() && std::strcmp(pane->GetName(), "AdvTutorial") == 0)) continue;
            look.panels.push_back(pane);
        }
    }
    look.text = scene.GetShownText();
    look.textAnimating = scene.IsTextAnimating();
    if (TutorialManager::Exists()) look.tutorials = TutorialManager::Instance()->GetActiveNames();
    look.held = scene.GetHeldItem();
    look.pause = GetGlobalPauseCount();
    look.inputLocked = scene.IsInputLocked();
    if (qhGameManager::Exists()) {
        qhGameManager* manager = qhGameManager::Instance();
        look.fade = manager->GetFadeCommand() != nullptr;
        // Only the number is kept: 2 pending before and 3 after is a difference.
        look.commands = manager->GetTimedCommands().size();
        look.delayedCalls = manager->GetDelayedCallCount();
    }
    // Without a current player both flag fields stay empty.
    if (qhUnique* player = qhUnique::Current()) {
        look.flags = player->GetGlobalFlags();
        for (const qhUnique::SceneRecord& record : player->GetSceneRecords()) look.sceneFlags.push_back(record.flags);
    }
    // A record named "Key" with count 2 and total 5 becomes "Key 2/5", so a change in either
    // number shows.
    if (qhInventory::Exists())
        for (const qhInventory::Record& r : qhInventory::Instance()->GetRecords())
            look.items.push_back(r.name + " " + std::to_string(r.count) + "/" + std::to_string(r.total));
    AnimationManager* animations = AnimationManager::Exists() ? AnimationManager::Instance() : nullptr;
    for (PaneObject* pane : {scene.GetMainPane(), scene.GetMainPanel()}) {
        if (!pane) continue;
        // The pane is added by itself, and AddNodes starts at its first child, because given the
        // pane it would also walk the pane's siblings.
        look.nodes.push_back(LookOf(pane, animations));
        AddNodes(pane->GetFirstChild(), animations, &look.nodes);
    }
    return look;
}
