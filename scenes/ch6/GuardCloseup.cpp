#include "scenes/ch6/GuardCloseup.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeGuardCloseup() { return new qhAdvCh6_GuardCloseup(); }

SceneClassRegistration s_qhAdvCh6_GuardCloseup("qhAdvCh6_GuardCloseup", &MakeGuardCloseup);

constexpr const char* kGuard = "zone_guard";
constexpr const char* kGlass = "zone_glass";
constexpr const char* kHolyWater = "ch6bottle_full";

// The diary: the glass, learned when looked at, settled by the holy water.
constexpr int32_t kGlassClue = 7;

// The water's pouring, and how long the player waits before the guard.
constexpr float kPourBlock = 2.0f;
constexpr float kReturnAfter = 1.0f;

}  // namespace

void ch6::ReturnToVampireGuard(const qhAdventure* scene) {
    qhGameManager* manager = qhGameManager::Instance();
    // The starter refuses while the block runs, and the block was only there
    // to hold the player until now.
    manager->UnblockInput();
    manager->StartAdventure("VampireGuard", scene->GetChapter(), true);
}

void qhAdvCh6_GuardCloseup::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    armourFallen_ = GetGlobalFlag("ch6ArmorFallen") > 0;
    glassFull_ = GetSceneFlag("m_glas_full") > 0;
    // Risen from its seat, the guard leaves no picture and no zone there.
    ch6::ShowNode(this, "bg_vamp", !armourFallen_);
    ch6::ShowNode(this, kGuard, !armourFallen_);
    ch6::ShowNode(this, "bg_glass_ful", glassFull_);
    ch6::ShowNode(this, "bg_glass_empty", !glassFull_);
}

bool qhAdvCh6_GuardCloseup::OnZoneClick(TransformNode* zone, TransformNode* held) {
    const bool guard = ch6::Named(zone, kGuard);
    const bool glass = ch6::Named(zone, kGlass);
    if (held) {
        if (guard && !armourFallen_ && ch6::Named(held, "ch6cross")) return AskForAnotherThanCross();
        if (glass && !glassFull_ && ch6::Named(held, kHolyWater)) {
            if (armourFallen_) return PourHolyWater();
            return AskForArmourFirst(zone, held);
        }
    } else if (!armourFallen_) {
        if (guard) return DescribeGuard();
        if (glass) return DescribeGlass();
    }
    return qhAdvCh6::OnZoneClick(zone, held);
}

bool qhAdvCh6_GuardCloseup::AskForAnotherThanCross() {
    ShowHintText("$ID_CH6_VampG_Cross", 3, true);
    return true;
}

bool qhAdvCh6_GuardCloseup::PourHolyWater() {
    glassFull_ = true;
    ch6::SetOwnFlag(this, "m_glas_full", 1);
    ch6::PlayOn(this, "bg_glass_empty", "fadeout", 0.5f);
    ch6::ShowNode(this, "bg_glass_ful", true);
    ch6::PlayOn(this, "bg_glass_ful", "fadeins", 0.5f);
    SetGlobalFlag("ch6SntWhaterOn", 1);
    ReleaseHeldItem(false);
    ch6::Sound("ch3_water");
    ch6::ClueDone(kGlassClue);
    qhGameManager* manager = qhGameManager::Instance();
    manager->BlockInput(kPourBlock);
    LockInputFor(kReturnAfter);
    manager->CallLater(kReturnAfter, 0, &qhAdvCh6_GuardCloseup::ReturnToVampireGuard, this);
    return true;
}

// The guard would knock the glass away: the bottle goes back to the bar.
bool qhAdvCh6_GuardCloseup::AskForArmourFirst(TransformNode* zone, TransformNode* held) {
    ShowHintText("$ID_CH6_VampG_Whater", 3, true);
    return qhAdvCh6::OnZoneClick(zone, held);
}

bool qhAdvCh6_GuardCloseup::DescribeGuard() {
    ShowHintText("$ID_CH6_VampG_Vamp", 2, true);
    return true;
}

bool qhAdvCh6_GuardCloseup::DescribeGlass() {
    ch6::Clue(kGlassClue);
    ShowHintText("$ID_CH6_VampG_Bottle", 2, true);
    return true;
}

void qhAdvCh6_GuardCloseup::ReturnToVampireGuard(int32_t) { ch6::ReturnToVampireGuard(this); }
