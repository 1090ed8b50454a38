/*
 * Enter turns saved flags into the scene's members and into which nodes show, and the click
 * handlers then decide from those members. A click with an empty hand is offered to the hall door
 * or the stones first. Whatever they don't handle, and a click with an item held, goes to the
 * base.
 */
#include "scenes/ch6/Mine.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeMine() { return new qhAdvCh6_Mine(); }

SceneClassRegistration s_qhAdvCh6_Mine("qhAdvCh6_Mine", &MakeMine);

constexpr const char* kIcons = "zone_gomg_PrisonMine";
constexpr const char* kMineSearchWay = "zone_goto_MineHO";
constexpr const char* kHallDoor = "zone_goto_EntranceHall";
constexpr const char* kStones = "zone_stones";
constexpr const char* kStoneItem = "item_ch6stone";

}  // namespace

void qhAdvCh6_Mine::Enter(std::string scene, int32_t chapter, std::string extra) {
    // Watches this scene across the base's entry: if the scene is gone afterwards, no member may
    // be touched.
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    entranceOpened_ = GetGlobalFlag("ch6_entrance_to_mine_opened") > 0;
    stoneTaken_ = GetSceneFlag("m_stone_taken") > 0;
    const bool iconsWon = GetGlobalFlag("ch6PrisonMine_complete") > 0;
    if (PanelControl* icons = FindNode(kIcons)) {
        icons->SetVisible(!iconsWon);
        if (!iconsWon) HighlightMiddle(icons, true, false, true);
    }
    ch6::ShowNode(this, "bg_open", entranceOpened_);
    ch6::ShowNode(this, kStones, stoneTaken_);
    SetGlobalFlag("ch6_MineHO1_unloked", 1);
    // Read before ShowSearchWay, which relies on this member being current.
    secondSearchFinished_ = GetGlobalFlag("ch6_MineHO2_finished") > 0;
    ShowSearchWay();
    PanelControl* door = FindNode(kHallDoor);
    if (door && secondSearchFinished_ && entranceOpened_) HighlightMiddle(door, true, true, false);
    ch6::ShowNode(this, kHallDoor, entranceOpened_);
}

// The way into the searches shines while one waits for the player and is
// gone otherwise; the first search is always open here.
void qhAdvCh6_Mine::ShowSearchWay() {
    PanelControl* way = FindNode(kMineSearchWay);
    if (!way) return;
    bool waits = true;
    // With the first search finished and the second not yet opened (1 and 0) the way is hidden;
    // once the second opens it shows until that one is finished too.
    if (GetGlobalFlag("ch6_MineHO1_finished") > 0)
        waits = GetGlobalFlag("ch6_MineHO2_unloked") > 0 && !secondSearchFinished_;
    way->SetVisible(waits);
    if (waits) HighlightStrong(way, true, false, true);
}

bool qhAdvCh6_Mine::PickUpItem(TransformNode* item) {
    if (ch6::Named(item, kStoneItem)) {
        // Member and saved flag change together, so clicks on this visit and the next Enter agree.
        stoneTaken_ = true;
        ch6::SetOwnFlag(this, "m_stone_taken", 1);
        ShowTutorialText("$ID_CH6_Mine_Stone");
    }
    return qhAdvCh6::PickUpItem(item);
}

bool qhAdvCh6_Mine::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && ch6::Named(zone, kHallDoor) && ClickHallDoor(zone)) return true;
    if (!held && stoneTaken_ && ch6::Named(zone, kStones)) return ClickStones();
    return qhAdvCh6::OnZoneClick(zone, held);
}

// Shut, the door explains itself (it opens from the hall's side); open,
// the base takes the player through.
bool qhAdvCh6_Mine::ClickHallDoor(TransformNode* zone) {
    if (!entranceOpened_) {
        ShowHintText("$ID_CH6_Mine_Door", 3, true);
        return true;
    }
    // Enter lights the door only when it is open and the second search finished; the door is known
    // to be open here, so one test is enough.
    if (secondSearchFinished_) RemoveHighlight(zone, true);
    return false;
}

bool qhAdvCh6_Mine::ClickStones() {
    ShowHintText("$ID_CH6_Mine_Stone2", 2, true);
    return true;
}
