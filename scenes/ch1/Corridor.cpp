/*
 * Gives the corridor its own mix of house sounds plus the shared storm, and answers a click on the
 * mirror with a text. Other clicks go to the base class.
 */
#include "scenes/ch1/Corridor.h"

#include "game/SceneFactory.h"
#include "platform/base/Crt.h"
#include "scenes/ch1/Chapter1.h"

namespace {

qhAdventure* MakeCorridor() { return new qhAdvCh1_Corridor(); }

SceneClassRegistration s_qhAdvCh1_Corridor("qhAdvCh1_Corridor", &MakeCorridor);

}  // namespace

void qhAdvCh1_Corridor::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    PlayLoopSound("rain_wind", 0.3f);
    AddAmbientSoundEvery("bgr_rustle", 30.0f, false, 0.7f);
    // Drawn anew on each entry: an even number adds the voice, an odd one leaves this visit
    // without it.
    if (platform::Rand() % 2 == 0) AddAmbientSound("bgr_kids", 0.0f, 3.0f, true, 0.5f);
    AddAmbientSoundEvery("bgr_ScratchFloor", 30.0f, false, -1.0f);
    AddStormAmbience(this, 0.3f);
}

bool qhAdvCh1_Corridor::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // The text answers an empty hand only; an item used on the mirror is left to the base class.
    if (!held && ch1::Named(zone, "zone_mirror")) {
        ShowTutorialText("$ID_CH1_CORRIDOR_MIRROR");
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}
