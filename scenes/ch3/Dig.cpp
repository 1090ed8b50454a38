/*
 * Drives a scene where a worker must be given a drink before he starts to work. Enter rebuilds the
 * nodes from global flags and the stage, OnZoneClick sorts clicks on the worker by the held item,
 * and whatever it doesn't take goes to the base. The cold drink starts a dialog, whose end leaves
 * for the next scene. workerOn_ mirrors the flag "ch3_worker_on", so the two must change together.
 */
#include "scenes/ch3/Dig.h"

#include <cstring>

#include "audio/SoundManager.h"
#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "scenes/ch3/Chapter3.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeDig() { return new qhAdvCh3_Dig(); }

SceneClassRegistration s_qhAdvCh3_Dig("qhAdvCh3_Dig", &MakeDig);

// The diary: the worker, opened on entry, settled by the cold drink.
constexpr int32_t kWorkerClue = 3;

constexpr char kWorker[] = "zone_man";
constexpr char kDialog[] = "dialog_ch3_0";

}  // namespace

void qhAdvCh3_Dig::Enter(std::string scene, int32_t chapter, std::string extra) {
    // The scene may no longer be valid after the base's entry, so self is tested before any member
    // is touched. extra is copied into that call, not moved, because it is read again below.
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, extra);
    if (!self.IsValid()) return;
    ch3::Clue(kWorkerClue);
    workerOn_ = GetGlobalFlag("ch3_worker_on") > 0;
    ch3::ShowNode(this, "bg_Light", GetGlobalFlag("ch3_Dig_light_on") > 0);
    ch3::ShowNode(this, "bg_man", !workerOn_);
    ch3::ShowNode(this, kWorker, !workerOn_);

    if (!workerOn_) HighlightMiddle(FindNode(kWorker), true, true, false);
    HighlightObject(FindNode("zone_goto_DigZoom"), false, false, false);

    // The worker's dialog runs again until it has ended once.
    if (GetStage() == 1) StartDialog(kDialog);
    // A stage outside 0 to 2, such as -1 on a first visit, becomes 0.
    if (GetStage() < 0 || GetStage() > 2) SetStage(0);

    if (extra == "Lift") {
        // The lift has come down: the end of its descent.
        if (PanelControl* lift = FindNode("bg_lift"); lift && lift->PlayAnimation("lift_down_end", -1.0f))
            lift->SetTime(1.5f);
    }
}

void qhAdvCh3_Dig::OnLeave(GameCommand* command) {
    qhAdventure::OnLeave(command);
    if (!command) return;
    if (command->argument == "Lift") {
        command->delay = 0.5f;
        command->duration = 1.0f;
        // No other way is taken while the lift rises.
        command->lockWhenQueued = true;
        ch3::PlayOn(this, "bg_lift", "lift_up_beg", -1.0f);
        PlaySoundEffect("ch3_lift", -1.0f);
    } else if (command->argument == "Koridor3") {
        command->duration = 1.3f;
    }
}

bool qhAdvCh3_Dig::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!workerOn_ && ch3::Named(zone, kWorker)) {
        if (!held) return AskForDrink(zone);
        // The hot glass is tested first because its name also contains "Plastic_glass_"; in the
        // other order it would pass as the cold drink. A plain "Plastic_glass" lacks the last
        // underscore and goes to the base.
        if (ch3::Named(held, "Plastic_glass_hot")) return RefuseHotDrink(zone);
        if (std::strstr(held->GetName(), "Plastic_glass_")) return GiveColdDrink(zone);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh3_Dig::AskForDrink(TransformNode* zone) {
    qhInventory::Instance()->AddNeeded("Plastic_glass_cold");
    ShowHintText("$ID_CH3_DIG_WORKER", 2, true);
    RemoveHighlight(zone, true);
    return true;
}

bool qhAdvCh3_Dig::RefuseHotDrink(TransformNode* zone) {
    ShowTutorialText("$ID_CH3_DIG_WORKER_HOT");
    ReleaseHeldItem(false);
    // He pours it out and hands the glass back.
    GiveInventoryItem("Plastic_glass", false);
    PlaySoundEffect("ch3_water", -1.0f);
    RemoveHighlight(zone, true);
    return true;
}

// Stage 1 and the flag are set before the dialog starts, so a scene left in mid-dialog plays it
// again on the next entry. Once workerOn_ is true, further clicks on the worker go to the base.
bool qhAdvCh3_Dig::GiveColdDrink(TransformNode* zone) {
    ch3::ClueDone(kWorkerClue);
    SetStage(1);
    ReleaseHeldItem(false);
    workerOn_ = true;
    SetGlobalFlag("ch3_worker_on", 1);
    ch3::PlayOn(this, "bg_man", "fadeout", 1.0f);
    StartDialog(kDialog);
    PlaySoundEffect("ch3_water", -1.0f);
    RemoveHighlight(zone, true);
    return true;
}

// Stage 2 is set before leaving, so a later entry doesn't start the dialog again.
void qhAdvCh3_Dig::OnDialogEnd() {
    LockInputFor(0.4f);
    qhAdventure::OnDialogEnd();
    SetStage(2);
    qhGameManager::Instance()->StartAdventure("Koridor3", GetChapter(), true);
}
