/*
 * Picks on entry, by one flag, which of two ways out is offered, and drops a way's highlight as it
 * is clicked.
 */
#include "scenes/ch1/Room1.h"

#include <cstring>

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch1/Chapter1.h"

namespace {

qhAdventure* MakeRoom1() { return new qhAdvCh1_Room1(); }

SceneClassRegistration s_qhAdvCh1_Room1("qhAdvCh1_Room1", &MakeRoom1);

}  // namespace

void qhAdvCh1_Room1::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    const bool office = GetGlobalFlag("ch1_office_opened") > 0;
    // The two ways exclude each other: with the flag at 1 RoomDoor hides while Office and the open
    // door show; at 0 or below it is the reverse.
    ch1::ShowNode(this, "zone_goto_RoomDoor", !office);
    ch1::ShowNode(this, "zone_goto_Office", office);
    ch1::ShowNode(this, "bg_door_open", office);
    if (office) HighlightMiddle(FindNode("zone_goto_Office"), true, true, true);
    if (GetGlobalFlag("ch1_couch_complete") <= 0) HighlightObject(FindNode("zone_goto_Couch"), false, false, false);
    ch1::AddLivingRoomAmbience(this, 0.5f, 0.5f, 0.4f);
}

// The zone is tested for null before its name is read; a click with an item in hand leaves the
// highlight alone.
bool qhAdvCh1_Room1::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // The couch's highlight stays until its item is taken (Enter asks the flag).
    if (!held && zone && std::strstr(zone->GetName(), "_goto_") && !ch1::Named(zone, "zone_goto_Couch"))
        RemoveHighlight(zone, true);
    // Taking a highlight off does not use up the click.
    return qhAdventure::OnZoneClick(zone, held);
}
