#include "scenes/ch6/Cell.h"

#include "game/SceneFactory.h"
#include "game/qhGameManager.h"

namespace {

qhAdventure* MakeCell() { return new qhAdvCh6_Cell(); }

SceneClassRegistration s_qhAdvCh6_Cell("qhAdvCh6_Cell", &MakeCell);

constexpr const char* kWindowWay = "zone_goto_CellWindow";
constexpr const char* kLockWay = "zone_goto_Lock";

// The diary: the way out of the cell and the knife, both opened here.
constexpr int32_t kWayOutClue = 0;
constexpr int32_t kKnifeClue = 1;

}  // namespace

void qhAdvCh6_Cell::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    ch6::Clue(kWayOutClue);
    ch6::Clue(kKnifeClue);
    if (GetStage() < 0) {
        qhGameManager::Instance()->PlayChapterMusic(chapter, true);
        SetStage(0);
    }
    ch6::Highlight(this, kWindowWay);
    ch6::Highlight(this, kLockWay);
}

// Both ways shine until first taken; the base navigates.
bool qhAdvCh6_Cell::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && (ch6::Named(zone, kWindowWay) || ch6::Named(zone, kLockWay))) ch6::Unhighlight(this, zone);
    return qhAdvCh6::OnZoneClick(zone, held);
}
