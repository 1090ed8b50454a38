// What chapter 1's scenes share: the thunderstorm every one of them (but the
// entrance search) plays, the sounds of the rooms that share them, and the
// small node helpers their click tables use.
#pragma once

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

// Whether the node is there and has exactly that name.
bool Named(const TransformNode* node, const char* name);
// Shows or hides the scene's node of that name (nothing when it has none).
void ShowNode(qhAdventure* scene, const char* name, bool visible);
// Plays the named animation on the scene's node of that name over seconds.
void PlayOn(qhAdventure* scene, const char* name, const char* animation, float seconds);
// The current player's difficulty is "Nightmare".
bool IsNightmare();

}  // namespace ch1
