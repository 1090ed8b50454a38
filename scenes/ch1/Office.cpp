/*
 * Dresses the scene from global progress flags once the base has entered it, and answers an
 * empty-handed click on the clock itself, leaving every other click to the base.
 */
#include "scenes/ch1/Office.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch1/Chapter1.h"

namespace {

qhAdventure* MakeOffice() { return new qhAdvCh1_Office(); }

SceneClassRegistration s_qhAdvCh1_Office("qhAdvCh1_Office", &MakeOffice);

}  // namespace

void qhAdvCh1_Office::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    // The level may be gone when the base's Enter returns; self tells, and nothing of this object
    // may be touched then.
    if (!self.IsValid()) return;
    const bool paperDone = GetGlobalFlag("ch1_PaperCracked_complete") > 0;
    ch1::ShowNode(this, "bg_valve1", GetGlobalFlag("ch1_handle_on") > 0);
    if (!paperDone) HighlightMiddle(FindNode("zone_gomg_PaperCracked"), true, false, true);
    HighlightObject(FindNode("zone_goto_Seif1"), false, false, false);
    PlayLoopSound("rain_wind", 0.5f);
    AddAmbientSoundEvery("bgr_rustle", 30.0f, false, 0.7f);
    AddAmbientSoundEvery("bgr_kids", 60.0f, false, 0.3f);
    AddAmbientSoundEvery("bgr_ScratchFloor", 30.0f, false, -1.0f);
    AddStormAmbience(this, 0.4f);
}

bool qhAdvCh1_Office::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // With an item in hand the clock gives no text: that click goes on to the base.
    if (!held && ch1::Named(zone, "zone_clock")) {
        ShowTutorialText("$ID_CH1_OFFICE_CLOCK");
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}
