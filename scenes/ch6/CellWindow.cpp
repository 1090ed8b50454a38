/*
 * Plays a movie on the window's first use and hands over the knife on the entry that follows it.
 * The scene flag carries the state across that re-entry: ClickWindow writes 0 before the movie
 * starts, and Enter, on finding 0, gives the knife and writes 1.
 */
#include "scenes/ch6/CellWindow.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"

namespace {

qhAdventure* MakeCellWindow() { return new qhAdvCh6_CellWindow(); }

SceneClassRegistration s_qhAdvCh6_CellWindow("qhAdvCh6_CellWindow", &MakeCellWindow);

constexpr const char* kWindow = "zone_window";
constexpr const char* kKnifeFlag = "ch6_Knife_taken";

// The diary: the knife, settled once it is given.
constexpr int32_t kWindowKnifeClue = 1;

}  // namespace

void qhAdvCh6_CellWindow::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    knifeState_ = GetSceneFlag("ch6_Knife_taken");
    // Only 0 means the knife is due; both the unused window and the settled one stop here.
    if (knifeState_ != 0) {
        ch6::Highlight(this, kWindow);
        return;
    }
    // Back from the movie: the music it stopped starts again, and the knife
    // comes out of the window.
    qhGameManager::Instance()->PlayChapterMusic(chapter, true);
    GiveInventoryItem("ch6knife", false);
    // Stored along with the gift, so that later entries read 1 and give no second knife.
    ch6::SetOwnFlag(this, kKnifeFlag, 1);
    knifeState_ = 1;
    ch6::ClueDone(kWindowKnifeClue);
}

bool qhAdvCh6_CellWindow::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && ch6::Named(zone, kWindow)) return ClickWindow(zone);
    return qhAdvCh6::OnZoneClick(zone, held);
}

bool qhAdvCh6_CellWindow::ClickWindow(TransformNode* zone) {
    // Both 0 and 1 count as used, so the movie starts once and later clicks get the hint.
    if (knifeState_ >= 0) {
        ShowHintText("$ID_CH6_Window", 2, true);
        return true;
    }
    knifeState_ = 0;
    ch6::SetOwnFlag(this, kKnifeFlag, 0);
    ch6::Unhighlight(this, zone);
    qhGameManager::Instance()->StartMovieThenAdventure("Main_T1_Temple_prison", GetChapter(), GetChapter(),
                                                      "CellWindow", false, true);
    return true;
}
