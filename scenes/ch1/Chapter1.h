// What chapter 1's scenes share: the thunderstorm every one of them (but the
// entrance search) plays and the sounds of the rooms that share them; the node
// helpers of every chapter (SceneShorthands.h) under the chapter's name.
#pragma once

#include "scenes/SceneShorthands.h"

class TransformNode;
class qhAdventure;

// The storm: three lightnings at the volume, three thunders a little louder.
void AddStormAmbience(qhAdventure* scene, float volume);

namespace ch1 {

// The sounds that several rooms share, each with the storm:
// the living room and the rooms off it ("Room1", "Couch", "RoomDoor",
// "Cupboard", "HouseDoor"): "rain_wind" at rain and the wind in the trees
// "bgr_windnbrunch" at wind as loops, the house's rustling, children's
// voices and scratching on the floor now and then, the storm at storm;
void AddLivingRoomAmbience(qhAdventure* scene, float rain, float wind, float storm);
// the bathroom and the bath: rain, dripping water, voices;
void AddBathroomAmbience(qhAdventure* scene);
// the safe's front and its niche: rain, rustling.
void AddSafeAmbience(qhAdventure* scene);

}  // namespace ch1

namespace ch1 {

using shorthand::IsNightmare;
using shorthand::Named;
using shorthand::PlayOn;
using shorthand::ShowNode;

}  // namespace ch1
