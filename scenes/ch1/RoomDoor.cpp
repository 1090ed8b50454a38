/*
 * Offers the cupboard only while its key is still to be found, and takes the highlight off a way
 * clicked with an empty hand before the base handles the click.
 */
#include "scenes/ch1/RoomDoor.h"

#include <cstring>

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch1/Chapter1.h"

namespace {

qhAdventure* MakeRoomDoor() { return new qhAdvCh1_RoomDoor(); }

SceneClassRegistration s_qhAdvCh1_RoomDoor("qhAdvCh1_RoomDoor", &MakeRoomDoor);

}  // namespace

void qhAdvCh1_RoomDoor::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    // Zero and negative values both count as not found, so a flag never set keeps the way open.
    ch1::ShowNode(this, "zone_goto_Cupboard", GetGlobalFlag("ch1_key_found") <= 0);
    HighlightObject(FindNode("zone_goto_HouseDoor"), false, true, false);
    HighlightMiddle(FindNode("zone_goto_Cupboard"), true, true, false);
    ch1::AddLivingRoomAmbience(this, 0.5f, 0.5f, 0.4f);
}

bool qhAdvCh1_RoomDoor::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && zone && std::strstr(zone->GetName(), "_goto_")) RemoveHighlight(zone, true);
    return qhAdventure::OnZoneClick(zone, held);
}
