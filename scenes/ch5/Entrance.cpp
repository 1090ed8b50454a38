/*
 * Decides from global flags and the scene's stage what the entrance hall shows, and runs the
 * cleaner's one-time talk. Enter sets up the pictures and, while the stage is still -1, schedules
 * OnCleanerDialogDue, which starts the dialog and moves the stage to 0. OnDialogEnd then brings in
 * the small cleaner that Enter left hidden.
 */
#include "scenes/ch5/Entrance.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "scenes/ch5/Chapter5.h"

namespace {

qhAdventure* MakeEntrance() { return new qhAdvCh5_Entrance(); }

SceneClassRegistration s_qhAdvCh5_Entrance("qhAdvCh5_Entrance", &MakeEntrance);

qhGameManager* Manager() { return qhGameManager::Instance(); }

}  // namespace

void qhAdvCh5_Entrance::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    // The base entry can end the scene; after that no member may be touched.
    if (!self.IsValid()) return;
    // The corridor's storage way shines only once the player has been here.
    SetGlobalFlag("ch1_StorageHO1_highlight", 1);
    const bool maskPainted = GetGlobalFlag("ch5_Mask_Painted") > 0;
    const bool doorOpened = GetGlobalFlag("ch5_door_opened") > 0;
    const bool standComplete = GetGlobalFlag("ch5_stand_complete") > 0;
    ch5::ShowNode(this, "bg_closeright", !doorOpened);
    ch5::ShowNode(this, "bg_masck_crash", !maskPainted);
    ch5::ShowWeapons(this);
    const bool first = GetStage() == -1;
    ch5::ShowNode(this, "bg_cleaner_big", first);
    ch5::ShowNode(this, "bg_cleaner_small", GetStage() == 0 && !standComplete);
    if (first) {
        Manager()->CallLater(1.0f, 0, &qhAdvCh5_Entrance::OnCleanerDialogDue, this);
        // Lasts 0.1 s longer than the call's delay of 1.0 s, so the hold still stands when the
        // dialog falls due.
        LockInputFor(1.1f);
        Manager()->BlockInput(1.1f);
    }
}

void qhAdvCh5_Entrance::OnCleanerDialogDue(int32_t) {
    ch5::StartCleanersFirstDialog(this);
    SetStage(0);
    ch5::LearnCleanersClues();
    ch5::PlayOn(this, "bg_cleaner_big", "fadeout", 0.3f);
}

void qhAdvCh5_Entrance::OnDialogEnd() {
    ch5::BeginDialogEnd(this);
    // He steps back: hidden since the entry, while the big one stood in front.
    ch5::ShowNode(this, "bg_cleaner_small", true);
    ch5::PlayOn(this, "bg_cleaner_small", "fadeins", 0.3f);
}
