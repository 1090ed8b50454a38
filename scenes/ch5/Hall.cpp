/*
 * Runs the chapter's opening room. Enter starts the music and the dialog once each and sets up the
 * way to the table from the flags. The brush and paints flags are copied into members on entry,
 * and the clue for the two is settled by whichever of Enter and PickUpItem sees both found.
 */
#include "scenes/ch5/Hall.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "scenes/ch5/Chapter5.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeHall() { return new qhAdvCh5_Hall(); }

SceneClassRegistration s_qhAdvCh5_Hall("qhAdvCh5_Hall", &MakeHall);

// The diary's clue of the paints and the brush, both needed for the mask.
constexpr int32_t kPaintsClue = 5;

}  // namespace

void qhAdvCh5_Hall::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    // A stage below 0 marks the first visit; moving it to 0 keeps later entries from starting the
    // music here again.
    if (GetStage() < 0) {
        qhGameManager::Instance()->PlayChapterMusic(chapter, true);
        SetStage(0);
    }
    brushFound_ = GetGlobalFlag("ch5_brush_finded") > 0;
    coloursFound_ = GetGlobalFlag("ch5_colors_finded") > 0;
    // Covers the brush coming last: no method here reacts to its being found, so the next entry
    // settles the clue.
    if (brushFound_ && coloursFound_) qhDiary::Instance()->DeactivateClue(kPaintsClue, false);
    const bool dialogStarted = GetSceneFlag("bnot_first") > 0;
    // Set on every entry, so the table's way shines until its search is done.
    SetGlobalFlag("ch5_TableHO1_unloked", 1);
    if (GetGlobalFlag("ch5_TableHO1_finished") <= 0 && GetGlobalFlag("ch5_TableHO1_unloked") > 0)
        HighlightStrong(FindNode("zone_goto_TableHO"), true, false, true);
    else
        ch5::ShowNode(this, "zone_goto_TableHO", false);
    if (!dialogStarted) {
        // Written before the dialog starts, so a dialog cut short is not started again on the next
        // entry.
        SetLevelFlag("bnot_first", 1, GetSceneName().c_str(), GetChapter());
        StartDialog("dialog_ch5_0");
    }
}

void qhAdvCh5_Hall::OnDialogEnd() {
    ch5::BeginDialogEnd(this);
    qhDiary::Instance()->ActivateClue(0);
}

bool qhAdvCh5_Hall::PickUpItem(TransformNode* item) {
    if (ch5::Named(item, "item_ch5colors")) {
        coloursFound_ = true;
        SetGlobalFlag("ch5_colors_finded", 1);
        if (brushFound_) qhDiary::Instance()->DeactivateClue(kPaintsClue, false);
    }
    return qhAdventure::PickUpItem(item);
}

bool qhAdvCh5_Hall::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && ch5::Named(zone, "zone_welcome")) {
        ShowHintText("$ID_CH5_Hall_Wellcome", 2, true);
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}
