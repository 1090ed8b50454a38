// The sounds of the living room and the rooms off it ("Room1", "Couch",
// "RoomDoor", "Cupboard", "HouseDoor"): the rain and the wind in the trees
// outside as loops, the house's rustling, children's voices and scratching
// on the floor now and then, and the storm.
#pragma once

class qhAdventure;

namespace ch1 {

// Loops "rain_wind" at rain and "bgr_windnbrunch" at wind; the storm at storm.
void AddLivingRoomAmbience(qhAdventure* scene, float rain, float wind, float storm);

}  // namespace ch1
