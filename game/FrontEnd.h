// The smaller front-end callbacks: the cut-scene gallery, the logo and
// loading screens, the pause panels, the HUD panels' hooks, the test jump
// into a scene and the walkthrough book's render size. The named-callback
// table (game/GameCallbacks.h) registers them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Ref.h"
#include "core/Update.h"
#include "scene/Animation.h"
#include "ui/CustomData.h"

class PaneObject;
class PanelControl;
class PanelControlButton;
class TransformNode;

// The buttons among the node's children whose names match the pattern; with
// recursive each child's own matches follow it (depth first, a node before
// its descendants).
std::vector<PanelControlButton*> CollectButtons(TransformNode* node, const char* pattern, bool recursive);

// The story position up to which the gallery's cut-scenes are open for a
// saved chapter (chapters in story order 1, 5, 2, 4, 3, 7, 6; the bonus
// chapter 8 opens all).
int32_t GalleryLimit(int32_t savedChapter);

// The gallery's two-movie buttons: "sm_<N>" plays pair N's first movie, then
// its second.
struct GalleryPair {
    const char* first;
    const char* second;
};
const std::vector<GalleryPair>& GalleryPairs();

// The gallery panel's helper: while the pointer is over one of the "zone"
// controls, the caption "name" shows that cut-scene's title.
class CutHelper : public CustomData, public IUpdate {
public:
    explicit CutHelper(PaneObject* pane);
    bool Update(float dt) override;

    PanelControl* GetHovered() const { return hovered_.Get(); }
    PanelControl* GetCaption() const { return caption_.Get(); }
    size_t GetZoneCount() const { return zones_.size(); }

private:
    std::vector<ref<PanelControl>> zones_;
    ref<PanelControl> hovered_;
    ref<PanelControl> caption_;
};

// The loading screen's picture fading in with the animated node's progress:
// white with alpha trunc(t * 255).
class LoadFadein : public IAnimation {
public:
    explicit LoadFadein(TransformNode* target) : target_(target) {}
    void Apply(float t, TransformNode* node) override;

private:
    ref<TransformNode> target_;
};

namespace frontend {

// A logo panel whose fader has ended and asked for the next logo.
constexpr int32_t kLogoAdvanced = 1;

void CutscenesCreated(PaneObject* pane);
void CutscenesAction(PanelControl* button);
void LogoCreated(PaneObject* pane);
void LogoDestroyed(PaneObject* pane);
void LogoAction(PanelControl* control);
void LogoFaderEnded(TransformNode* fader);
void LoadCreated(PaneObject* pane);
void PauseCreated(PaneObject* pane);
void ResumeDestroyed(PaneObject* pane);
void GlobalPauseDestroyed(PaneObject* pane);
void DemoCreated(PaneObject* pane);
void DemoOk(PanelControl* control);
void LevelCreated(PaneObject* pane);
void HintSkipCreated(PaneObject* pane);
void MinigameFrameDestroyed(PaneObject* pane);
void VideoCreated(PaneObject* pane);
void TestHO(PanelControl* button);
void StartWalktrough(PanelControl* control);
void BackToGame(PanelControl* control);
void WMainMenuCreated(PaneObject* pane);

// The current level's callbacks.
void AdvTutAnimComplete(PaneObject* pane);
void OnDialogEnd(PanelControl* control);
void MGBack(PanelControl* button);

}  // namespace frontend
