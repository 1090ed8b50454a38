/*
 * Builds the background sound of chapter 1's rooms from loops and repeating ambient sounds. Each
 * room group has its own mix and ends by adding the shared storm at its own volume. Scenes call
 * these from Enter, after the base Enter has run.
 */
#include "scenes/ch1/Chapter1.h"

#include <cstring>

#include "game/qhAdventure.h"
#include "game/qhGameManager.h"
#include "ui/PanelControl.h"

void AddStormAmbience(qhAdventure* scene, float volume) {
    if (!scene) return;
    scene->AddAmbientSoundEvery("lighting1", 60.0f, false, volume);
    scene->AddAmbientSoundEvery("lighting2", 30.0f, false, volume);
    scene->AddAmbientSoundEvery("lighting3", 30.0f, false, volume);
    // The thunder follows the lightning's volume: the bathroom's 0.4 gives thunder at 0.5.
    const float thunder = volume + 0.1f;
    scene->AddAmbientSoundEvery("thunder1", 10.0f, false, thunder);
    scene->AddAmbientSoundEvery("thunder2", 10.0f, false, thunder);
    scene->AddAmbientSoundEvery("thunder3", 30.0f, false, thunder);
}

namespace ch1 {

// Only rain, wind and storm vary by room; the rustling, voices and scratching are fixed here, so
// changing them alters every room that calls this.
void AddLivingRoomAmbience(qhAdventure* scene, float rain, float wind, float storm) {
    if (!scene) return;
    scene->PlayLoopSound("rain_wind", rain);
    scene->PlayLoopSound("bgr_windnbrunch", wind);
    scene->AddAmbientSoundEvery("bgr_rustle", 30.0f, false, -1.0f);
    scene->AddAmbientSoundEvery("bgr_kids", 60.0f, false, 0.4f);
    scene->AddAmbientSoundEvery("bgr_ScratchFloor", 30.0f, false, -1.0f);
    AddStormAmbience(scene, storm);
}

// Bath and Bathroom both call this, which keeps the sound the same between the two.
void AddBathroomAmbience(qhAdventure* scene) {
    if (!scene) return;
    scene->PlayLoopSound("rain_wind", 0.5f);
    scene->PlayLoopSound("bgr_water_kap kap", -1.0f);
    scene->AddAmbientSoundEvery("bgr_voice", 60.0f, false, 0.5f);
    scene->AddAmbientSoundEvery("bgr_kids", 60.0f, false, 0.3f);
    scene->AddAmbientSoundEvery("bgr_ScratchFloor", 60.0f, false, -1.0f);
    AddStormAmbience(scene, 0.4f);
}

// Unlike the living room's mix it has no wind loop, and its storm at 0.3 puts the thunder at 0.4.
void AddSafeAmbience(qhAdventure* scene) {
    if (!scene) return;
    scene->PlayLoopSound("rain_wind", 0.3f);
    scene->AddAmbientSoundEvery("bgr_rustle", 30.0f, false, 0.7f);
    scene->AddAmbientSoundEvery("bgr_kids", 60.0f, false, 0.3f);
    scene->AddAmbientSoundEvery("bgr_ScratchFloor", 30.0f, false, -1.0f);
    AddStormAmbience(scene, 0.3f);
}

}  // namespace ch1
