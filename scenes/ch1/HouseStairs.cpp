/*
 * Sets up a scene that has nothing but its entry: once the base has entered and the scene still
 * stands, it starts the rain, rustling and storm, shows a text and stops the music.
 */
#include "scenes/ch1/HouseStairs.h"

#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "scenes/ch1/Chapter1.h"

namespace {

qhAdventure* MakeStairs() { return new qhAdvCh1_Stairs(); }

SceneClassRegistration s_qhAdvCh1_Stairs("qhAdvCh1_Stairs", &MakeStairs);

}  // namespace

void qhAdvCh1_Stairs::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    PlayLoopSound("rain_wind", 1.0f);
    AddAmbientSoundEvery("bgr_rustle", 30.0f, false, -1.0f);
    AddStormAmbience(this, 0.8f);
    ShowTutorialText("$ID_CH1_First");
    qhGameManager::Instance()->StopMusic(true);
}
