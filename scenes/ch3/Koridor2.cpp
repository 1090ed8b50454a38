#include "scenes/ch3/Koridor2.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhInventory.h"
#include "scenes/ch3/Chapter3.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeKoridor2() { return new qhAdvCh3_Koridor2(); }

SceneClassRegistration s_qhAdvCh3_Koridor2("qhAdvCh3_Koridor2", &MakeKoridor2);

// The diary: the camera for the locker, learned from his last talk.
constexpr int32_t kCameraClue = 8;

constexpr int32_t kFirstVisits = 0;
constexpr int32_t kScrewTried = 1;
constexpr int32_t kGrateOff = 2;
constexpr int32_t kCodeUnlocked = 3;
// Stages up to this one are a visit's own; anything else is a first visit.
constexpr int32_t kLastKnownStage = 4;

constexpr char kKoridor2Worker[] = "zone_Man";

}  // namespace

void qhAdvCh3_Koridor2::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    SetGlobalFlag("ch3_koridor2_on", 1);
    grateOff_ = GetGlobalFlag("ch3_reshetka_off") > 0;
    crowbarOn_ = GetGlobalFlag("ch3_lom_on") > 0;
    screwHint_ = GetGlobalFlag("ch3_vint_hint_on") > 0;

    ch3::ShowNode(this, "bg_in_active", false);
    ch3::ShowNode(this, "bg_out_active", !crowbarOn_);
    ch3::ShowNode(this, "bg_reshetka", !grateOff_);
    ch3::ShowNode(this, "bg_reshetka_on_floor", grateOff_);
    ch3::ShowNode(this, "bg_lom_inside", crowbarOn_);
    ch3::ShowNode(this, "bg_vent_anim", !crowbarOn_);
    if (!crowbarOn_) PlayLoopSound("ch3_vent", -1.0f);

    if (screwHint_ && GetStage() == kFirstVisits) SetStage(kScrewTried);
    if (GetStage() <= kScrewTried && grateOff_) SetStage(kGrateOff);
    // Until its end moves on to stage 3, every entry with the fan jammed
    // plays his last talk.
    if (GetStage() <= kGrateOff && crowbarOn_) StartDialog("dialog_ch3_6");
    if (GetStage() < kFirstVisits || GetStage() > kLastKnownStage) {
        SetStage(kFirstVisits);
        StartDialog("dialog_ch3_3");
    }
}

void qhAdvCh3_Koridor2::OnDialogEnd() {
    LockInputFor(0.4f);
    qhAdventure::OnDialogEnd();
    if (GetStage() != kGrateOff) return;
    qhInventory::Instance()->AddNeeded("Photocamera");
    SetStage(kCodeUnlocked);
    SetGlobalFlag("ch3_unlock_code", 1);
    ch3::Clue(kCameraClue);
}

bool qhAdvCh3_Koridor2::TalkOnce(const char* dialog) {
    if (GetSeenCount(dialog) < 0) StartDialog(dialog);
    SetSeenCount(dialog, 1);
    return true;
}

bool qhAdvCh3_Koridor2::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (held) return qhAdventure::OnZoneClick(zone, held);
    if (ch3::Named(zone, kKoridor2Worker)) {
        if (GetStage() < kScrewTried) return TalkOnce("dialog_ch3_4");
        if (GetStage() == kScrewTried && !qhInventory::Instance()->FindItemNode("Screw-driver") && screwHint_)
            return TalkOnce("dialog_ch3_5");
        if (GetStage() >= kCodeUnlocked) return TalkOnce("dialog_ch3_6");
    }
    // Any other click on the worker is taken as one on the gate.
    if (ch3::Named(zone, kKoridor2Worker) || ch3::Named(zone, "zone_Gate")) {
        ShowTutorialText("$ID_CH3_GATE");
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}
