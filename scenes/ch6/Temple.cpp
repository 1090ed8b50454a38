#include "scenes/ch6/Temple.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeTemple() { return new qhAdvCh3_Temple(); }

SceneClassRegistration s_qhAdvCh3_Temple("qhAdvCh3_Temple", &MakeTemple);

constexpr const char* kStalactite = "zone_stalactite";
constexpr const char* kVampires = "zone_vampires";
constexpr const char* kDynamite = "bg_tnt";
constexpr const char* kTorch = "ch6Torch";
constexpr float kFuseSeconds = 1.0f;
constexpr float kFuseBlock = 0.5f;

}  // namespace

void qhAdvCh3_Temple::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    SetGlobalFlag("ch6_TempleVisited", 1);
    dynamitePlaced_ = GetSceneFlag("m_tnt_on") > 0;
    ch6::ShowNode(this, kDynamite, dynamitePlaced_);
    ch6::Highlight(this, kStalactite);
}

bool qhAdvCh3_Temple::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (ch6::Named(zone, kStalactite)) return ClickStalactite(zone, held);
    if (!held && ch6::Named(zone, kVampires)) return ClickVampires();
    return qhAdvCh6::OnZoneClick(zone, held);
}

// While the fuse burns the torch is the base's like any other item.
bool qhAdvCh3_Temple::ClickStalactite(TransformNode* zone, TransformNode* held) {
    if (ch6::Named(held, "ch6dinamit")) return PlaceDynamite(zone);
    if (ch6::Named(held, kTorch) && !endingPending_) {
        if (dynamitePlaced_) return LightFuse(zone);
        // Without the dynamite the torch lights nothing: the stalactite asks
        // for the dynamite as it does with nothing held.
        ReleaseHeldItem(true);
        return AskForDynamite(zone);
    }
    if (held) return qhAdvCh6::OnZoneClick(zone, held);
    if (!dynamitePlaced_) return AskForDynamite(zone);
    ShowTutorialText("$ID_CH6_Temple_StalFire");
    return true;
}

bool qhAdvCh3_Temple::PlaceDynamite(TransformNode* zone) {
    dynamitePlaced_ = true;
    RemoveHighlight(zone, true);
    ReleaseHeldItem(false);
    ch6::ShowNode(this, kDynamite, true);
    ch6::PlayOn(this, kDynamite, "fadeins", 0.5f);
    ch6::SetOwnFlag(this, "m_tnt_on", 1);
    return true;
}

// The torch goes back to the bar and is used up only when the destruction
// starts: leaving before that (the menu, closing the game) drops the call
// with the scene and keeps the end of the story reachable.
bool qhAdvCh3_Temple::LightFuse(TransformNode* zone) {
    endingPending_ = true;
    ReleaseHeldItem(true);
    qhGameManager* manager = qhGameManager::Instance();
    manager->BlockInput(kFuseBlock);
    LockInputFor(kFuseBlock);
    manager->CallLater(kFuseSeconds, 0, &qhAdvCh3_Temple::StartDestruction, this);
    return qhAdvCh6::OnZoneClick(zone, GetHeldItem());
}

bool qhAdvCh3_Temple::AskForDynamite(TransformNode* zone) {
    RemoveHighlight(zone, true);
    ShowHintText("$ID_CH6_Balk_Stalaktite", 3, true);
    // Asked for by a stick, so that the bar says how many are missing.
    ch6::Need(ch6::DynamiteStick(1).c_str());
    return true;
}

bool qhAdvCh3_Temple::ClickVampires() {
    ShowHintText("$ID_CH6_Balk_Vamp", 2, true);
    return true;
}

// The flag is set in the step that starts the movie, so the end counts even
// when every closing movie is skipped or the game is closed during them.
void qhAdvCh3_Temple::StartDestruction(int32_t) {
    // Taken up again while the fuse burned, the torch is used up from the hand.
    if (ch6::Named(GetHeldItem(), kTorch))
        ReleaseHeldItem(false);
    else
        qhInventory::Instance()->RemoveByName(kTorch);
    qhGameManager* manager = qhGameManager::Instance();
    manager->UnblockInput();
    manager->StartMovie("Main_Temple_destruction", GetChapter(), true, true);
    SetGlobalFlag("GameComplete", 1);
}
