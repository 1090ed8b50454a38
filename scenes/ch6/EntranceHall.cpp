#include "scenes/ch6/EntranceHall.h"

#include <cstring>

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeEntranceHall() { return new qhAdvCh3_EntranceHall(); }

SceneClassRegistration s_qhAdvCh3_EntranceHall("qhAdvCh3_EntranceHall", &MakeEntranceHall);

constexpr const char* kMineWay = "zone_goto_Mine";
constexpr const char* kTempleWay = "zone_goto_Temple";
constexpr const char* kDoor = "zone_door";

// The hall's zones are told apart by what their names hold, so copies of a
// zone ("zone_door2") answer as the zone.
bool Holds(const TransformNode* zone, const char* part) {
    return zone && std::strstr(zone->GetName(), part) != nullptr;
}

}  // namespace

void qhAdvCh3_EntranceHall::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    templeVisited_ = GetGlobalFlag("ch6_TempleVisited") > 0;
    SetGlobalFlag("ch6_MineHO2_unloked", 1);
    if (PanelControl* temple = FindNode(kTempleWay)) HighlightMiddle(temple, true, true, false);
    if (PanelControl* mine = FindNode(kMineWay); mine && templeVisited_) HighlightMiddle(mine, true, true, false);
}

bool qhAdvCh3_EntranceHall::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && Holds(zone, kMineWay)) return ClickMineWay(zone);
    if (!held && Holds(zone, kTempleWay)) return ClickTempleWay(zone);
    if (!held && Holds(zone, kDoor)) return ClickDoor();
    return qhAdvCh6::OnZoneClick(zone, held);
}

// Taking the way opens the mine's door from this side, whether or not the
// temple was seen; only the highlight waits for the temple.
bool qhAdvCh3_EntranceHall::ClickMineWay(TransformNode* zone) {
    if (templeVisited_) RemoveHighlight(zone, true);
    SetGlobalFlag("ch6_entrance_to_mine_opened", 1);
    return qhAdvCh6::OnZoneClick(zone, nullptr);
}

bool qhAdvCh3_EntranceHall::ClickTempleWay(TransformNode* zone) {
    RemoveHighlight(zone, true);
    return qhAdvCh6::OnZoneClick(zone, nullptr);
}

bool qhAdvCh3_EntranceHall::ClickDoor() {
    ShowHintText("$ID_CH6_EntranceHall_Door", 3, true);
    return true;
}
