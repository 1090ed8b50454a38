#include "scenes/ch5/Exposition.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "scenes/ch5/Chapter5.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeExposition() { return new qhAdvCh5_Exposition(); }

SceneClassRegistration s_qhAdvCh5_Exposition("qhAdvCh5_Exposition", &MakeExposition);

// The diary: the axe (settled when it comes off the wall), the knife in the
// wigwam, and the pliers the sorting hides.
constexpr int32_t kAxeClue = 6;
constexpr int32_t kKnifeClue = 7;
constexpr int32_t kPliersClue = 8;

// The freed axe flies to the bar from the wall, two and a half times its
// size at first.
constexpr float kAxeFlightScale = 2.5f;

}  // namespace

void qhAdvCh5_Exposition::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    axeOff_ = GetSceneFlag("m_axe_off") > 0;
    const bool vigvamDone = GetGlobalFlag("ch5_Vigvam_complete") > 0;
    PanelControl* axe = FindNode("zone_axe");
    // The diary learns of the axe and the knife only after the cleaner's talk
    // in the entrance hall; a clue already settled stays settled.
    if (GetGlobalFlag("ch1_StorageHO1_highlight") > 0) {
        qhDiary::Instance()->ActivateClue(kAxeClue);
        qhDiary::Instance()->ActivateClue(kKnifeClue);
        if (!axeOff_) HighlightObject(axe, false, false, false);
    }
    ch5::ShowNode(this, "bg_axe", !axeOff_);
    ch5::ShowNode(this, "zone_axe", !axeOff_);
    if (vigvamDone)
        ch5::ShowNode(this, "zone_gomg_PuzzleCircle", false);
    else
        HighlightMiddle(FindNode("zone_gomg_PuzzleCircle"), true, false, true);
}

bool qhAdvCh5_Exposition::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (!axeOff_ && ch5::Named(zone, "zone_axe")) return LookAtAxe();
        if (ch5::Named(zone, "zone_vigvam")) {
            RemoveHighlight(zone, true);
            ShowHintText("$ID_CH5_Exposition_Vigvam", 2, true);
            return true;
        }
    } else if (!axeOff_ && ch5::Named(zone, "zone_axe") && ch5::Named(held, "ch5pilers")) {
        return CutAxeLoose(zone);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh5_Exposition::LookAtAxe() {
    ShowHintText("$ID_CH5_Exposition_Axe", 2, true);
    qhInventory::Instance()->AddNeeded("ch5pilers");
    SetGlobalFlag("ch5_entrance_mg_highlight", 1);
    qhDiary::Instance()->ActivateClue(kPliersClue);
    return true;
}

bool qhAdvCh5_Exposition::CutAxeLoose(TransformNode* zone) {
    qhDiary::Instance()->ActivateClue(kPliersClue);
    RemoveHighlight(zone, false);
    axeOff_ = true;
    SetLevelFlag("m_axe_off", 1, GetSceneName().c_str(), GetChapter());
    // The pliers are used up.
    ReleaseHeldItem(false);
    PlaySoundEffect("ch2_lom_lock", -1.0f);
    ch5::PlayOn(this, "bg_axe", "fadeout", 0.5f);
    zone->SetVisible(false);
    GiveItemFromNode("ch5axe", zone, kAxeFlightScale);
    qhDiary::Instance()->DeactivateClue(kAxeClue, true);
    PlaySoundEffect("ch3_cut", -1.0f);
    return true;
}
