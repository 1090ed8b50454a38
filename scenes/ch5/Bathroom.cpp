/*
 * Answers clicks on the cleaner by the scene's stage and moves that stage on. A stage outside 0 to
 * 2 brings his first talk, or the reminder if the first is told, and becomes 0. Enter makes it 1
 * when the stand is full, and the end of a dialog at stage 1 hands over the key and makes it 2.
 */
#include "scenes/ch5/Bathroom.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "scenes/ch5/Chapter5.h"

namespace {

qhAdventure* MakeBathroom() { return new qhAdvCh5_Bathroom(); }

SceneClassRegistration s_qhAdvCh5_Bathroom("qhAdvCh5_Bathroom", &MakeBathroom);

// Stages: he has talked once, the key talk is due, the key given.
constexpr int32_t kTalked = 0;
constexpr int32_t kKeyDue = 1;
constexpr int32_t kKeyGiven = 2;

}  // namespace

void qhAdvCh5_Bathroom::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    if (ch5::AllWeaponsOnStand()) SetStage(kKeyDue);
}

bool qhAdvCh5_Bathroom::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && ch5::Named(zone, "zone_cleaner")) return TalkToCleaner();
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh5_Bathroom::TalkToCleaner() {
    switch (GetStage()) {
        case kTalked: StartDialog(ch5::CleanersReminderDialog()); break;
        case kKeyDue: StartDialog("dialog_ch5_3"); break;
        // The click is still taken, but he has nothing more to say.
        case kKeyGiven: break;
        default:
            SetStage(kTalked);
            // His first talk, told in the entrance already, is not told twice.
            if (GetGlobalFlag("ch5_bdialog1") > 0) StartDialog(ch5::CleanersReminderDialog());
            else ch5::StartCleanersFirstDialog(this);
            break;
    }
    return true;
}

void qhAdvCh5_Bathroom::OnDialogEnd() {
    ch5::BeginDialogEnd(this);
    ch5::LearnCleanersClues();
    // The end of each of his talks arrives here; only the stage tells the key talk from the
    // others.
    if (GetStage() == kKeyDue) {
        SetStage(kKeyGiven);
        GiveInventoryItem("ch5key", false);
        qhDiary::Instance()->DeactivateClue(0, true);
        qhDiary::Instance()->DeactivateClue(2, true);
    }
}
