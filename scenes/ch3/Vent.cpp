/*
 * Runs the close-up in two steps, grate and then fan, from stored flags that Enter reads back into
 * members. OnZoneClick sorts each press by zone and held item: empty hands get texts and note the
 * needed tool, the right tool changes the scene, and the rest goes to the base. TurnScrew has to
 * clear the grate before JamFan can be reached. Both store their result before the animations and
 * the delayed exit, so an interrupted visit resumes from the finished step.
 */
#include "scenes/ch3/Vent.h"

#include <cstring>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "scenes/ch3/Chapter3.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeVent() { return new qhAdvCh3_Vent(); }

SceneClassRegistration s_qhAdvCh3_Vent("qhAdvCh3_Vent", &MakeVent);

qhGameManager* VentManager() { return qhGameManager::Instance(); }

// The diary: the vent (learned at any click on it), the fan (learned when
// the grate falls, settled by the crowbar).
constexpr int32_t kVentOwnClue = 6;
constexpr int32_t kFanClue = 7;

// A screw's zone: the pattern and the number after it.
constexpr char kScrewZone[] = "zone_vint%i";
constexpr char kVent[] = "zone_vent";
constexpr char kStoppedPanel[] = "Main_ch3_Vent_stopped";
constexpr float kJamTime = 2.6f;

// Runs when a screw's animation ends. It is a free function working on the node alone, so it needs
// nothing from the scene.
void HideWhenDone(TransformNode* node) {
    if (node) node->SetVisible(false);
}

}  // namespace

void qhAdvCh3_Vent::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    grateOff_ = GetGlobalFlag("ch3_reshetka_off") > 0;
    crowbarOn_ = GetGlobalFlag("ch3_lom_on") > 0;
    ch3::ShowNode(this, "bg_in_active", false);
    ch3::ShowNode(this, "bg_out_active", !crowbarOn_);
    ch3::ShowNode(this, "bg_reshetka", !grateOff_);
    ch3::ShowNode(this, "bg_reshetka_on_floor", grateOff_);
    ch3::ShowNode(this, "bg_lom", crowbarOn_);
    // The running fan and the still propeller stand in for each other: crowbarOn_ shows exactly
    // one of them.
    ch3::ShowNode(this, "bg_vent_anim", !crowbarOn_);
    ch3::ShowNode(this, "bg_propeller", crowbarOn_);
    if (!crowbarOn_) PlayLoopSound("ch3_vent", -1.0f);
    for (int32_t i = 1; i <= kScrews; ++i) {
        // Names count from 1 and the array from 0: "vint1" fills screwOut_[0] and "vint4" fills
        // screwOut_[3]. The picture and the click zone follow the same value, so a removed screw
        // leaves neither behind.
        screwOut_[i - 1] = GetSceneFlag(StrFormat("vint%i", i)) > 0;
        ch3::ShowNode(this, StrFormat("bg_vint%i", i), !screwOut_[i - 1]);
        ch3::ShowNode(this, StrFormat(kScrewZone, i), !screwOut_[i - 1]);
    }
    SetStage(0);
}

// Takes the text before the '%' as the prefix, finds it anywhere in the name, and compares
// everything from there to the end with each full zone name. So "zone_vint3" gives 3, while
// "zone_vint12" gives 0 because "zone_vint1" does not match the whole rest. The result is
// therefore 0 or a number that is valid, less one, as an index into screwOut_.
int32_t qhAdvCh3_Vent::ScrewOf(TransformNode* zone) {
    if (!zone) return 0;
    const std::string name = zone->GetName();
    const std::string prefix(kScrewZone, std::strchr(kScrewZone, '%'));
    const size_t at = name.find(prefix);
    if (at == std::string::npos) return 0;
    // The data numbers the screws 1 to 4; any other number is no screw, and
    // the click goes on to the base.
    for (int32_t screw = 1; screw <= kScrews; ++screw)
        if (name.compare(at, std::string::npos, StrFormat(kScrewZone, screw)) == 0) return screw;
    LogPrintf("vent: %s numbers no screw (1 to %d), taken as any zone", name.c_str(), kScrews);
    return 0;
}

bool qhAdvCh3_Vent::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // A screw's zone goes with the screw: once it is out, the zone takes no
    // press.
    int32_t screw = ScrewOf(zone);
    // Cleared to 0, a removed screw gets neither the hint nor another turn below.
    if (screw > 0 && screwOut_[screw - 1]) screw = 0;
    if (!held) {
        if (ch3::Named(zone, kVent)) return ClickVent();
        if (screw > 0) {
            ch3::Clue(kVentOwnClue);
            qhInventory::Instance()->AddNeeded("Screw-driver");
            SetGlobalFlag("ch3_vint_hint_on", 1);
            ShowHintText("$ID_CH3_VENT_VINT", 2, true);
            return true;
        }
        if (zone && std::strstr(zone->GetName(), "zone_inout")) {
            if (!crowbarOn_) ShowHintText("$ID_CH3_VENT_INOUT", 2, true);
            else ShowTutorialText("$ID_CH3_VENT_INOUT_STILL");
            return true;
        }
    } else if (screw > 0 && ch3::Named(held, "Screw-driver")) {
        return TurnScrew(screw);
    } else if (ch3::Named(zone, kVent) && ch3::Named(held, "fomka") && grateOff_ && !crowbarOn_) {
        return JamFan();
    }
    return qhAdventure::OnZoneClick(zone, held);
}

// The answer follows the order of play: grate on, fan running, fan jammed. Only the middle state
// notes the crowbar as needed, since before that there is nothing to use it on.
bool qhAdvCh3_Vent::ClickVent() {
    ch3::Clue(kVentOwnClue);
    if (!grateOff_) {
        ShowTutorialText("$ID_CH3_VENT_GRID");
    } else if (!crowbarOn_) {
        qhInventory::Instance()->AddNeeded("fomka");
        ShowHintText("$ID_CH3_VENT_VENT", 2, true);
    } else {
        ShowTutorialText("$ID_CH3_VENT_JAMMED");
    }
    return true;
}

// Expects a number from 1 to 4 whose screw is still in; OnZoneClick sees to both. The order in
// which the screws come out does not matter.
bool qhAdvCh3_Vent::TurnScrew(int32_t screw) {
    ch3::Clue(kVentOwnClue);
    screwOut_[screw - 1] = true;
    SetSceneFlag(StrFormat("vint%i", screw), 1);
    ch3::ShowNode(this, StrFormat(kScrewZone, screw), false);
    PanelControl* picture = FindNode(StrFormat("bg_vint%i", screw));
    // Without its animation the screw is gone at once.
    if (picture && !picture->PlayAnimationDefaultNotify("roll_screw", &HideWhenDone)) picture->SetVisible(false);
    PlaySoundEffect("ch3_screwdriver", -1.0f);
    // The screw just turned is already marked, so this loop asks whether any other is left. With
    // 1, 2 and 4 out, turning 3 finds none and goes on to drop the grate; with only 1 and 2 out,
    // turning 3 stops here at screw 4 and the screwdriver stays in hand.
    for (const bool out : screwOut_)
        if (!out) return true;
    if (grateOff_) return true;
    ch3::Clue(kFanClue);
    SetGlobalFlag("ch3_reshetka_off", 1);
    grateOff_ = true;
    // The screwdriver is used up with the last screw.
    ReleaseHeldItem(false);
    ch3::ShowNode(this, "bg_reshetka_on_floor", true);
    ch3::PlayOn(this, "bg_reshetka_on_floor", "fadein", 0.5f);
    // The grate on the wall is only faded here; the next Enter hides its node from the stored
    // flag.
    ch3::PlayOn(this, "bg_reshetka", "fadeout", 0.5f);
    return true;
}

// The crowbar and the still propeller are not switched on here: Enter shows them from the flag on
// the next visit.
bool qhAdvCh3_Vent::JamFan() {
    ch3::ClueDone(kFanClue);
    crowbarOn_ = true;
    SetGlobalFlag("ch3_lom_on", 1);
    ch3::PlayOn(this, "bg_out_active", "fadeout", 0.5f);
    ch3::ShowNode(this, "bg_vent_anim", false);
    ReleaseHeldItem(false);
    // The panel is only for show. If it cannot be added, the sound, the input lock and the exit
    // still follow.
    if (!PanelManager::Instance()->AddPanel(kStoppedPanel, nullptr))
        LogPrintf("vent: no panel %s, the fan stops without it", kStoppedPanel);
    PlaySoundEffect("ch3_lom", -1.0f);
    StopLoopSound("ch3_vent");
    // The lock lasts as long as the delay before the exit, so the player cannot start anything
    // else in between.
    LockInputFor(kJamTime);
    VentManager()->CallLater(kJamTime, 0, &qhAdvCh3_Vent::LeaveToKoridor2, this);
    return true;
}

void qhAdvCh3_Vent::LeaveToKoridor2(int32_t) { VentManager()->StartAdventure("Koridor2", GetChapter(), true); }
