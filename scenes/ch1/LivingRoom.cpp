/*
 * Starts one shared set of sounds on the scene passed in, so that callers differ only in their
 * three levels; a null scene is ignored.
 */
#include "scenes/ch1/LivingRoom.h"

#include "game/qhAdventure.h"
#include "scenes/ch1/Chapter1.h"

namespace ch1 {

void AddLivingRoomAmbience(qhAdventure* scene, float rain, float wind, float storm) {
    if (!scene) return;
    scene->PlayLoopSound("rain_wind", rain);
    scene->PlayLoopSound("bgr_windnbrunch", wind);
    scene->AddAmbientSoundEvery("bgr_rustle", 30.0f, false, -1.0f);
    scene->AddAmbientSoundEvery("bgr_kids", 60.0f, false, 0.4f);
    scene->AddAmbientSoundEvery("bgr_ScratchFloor", 30.0f, false, -1.0f);
    AddStormAmbience(scene, storm);
}

}  // namespace ch1
