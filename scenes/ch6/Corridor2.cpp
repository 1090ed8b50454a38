/*
 * Answers an empty-handed click on the tomb with a text and leaves the entry and all other clicks
 * to the chapter base.
 */
#include "scenes/ch6/Corridor2.h"

#include "game/SceneFactory.h"

namespace {

qhAdventure* MakeCorridor2() { return new qhAdvCh6_Corridor2(); }

SceneClassRegistration s_qhAdvCh6_Corridor2("qhAdvCh6_Corridor2", &MakeCorridor2);

constexpr const char* kTomb = "zone_tomb";

}  // namespace

void qhAdvCh6_Corridor2::Enter(std::string scene, int32_t chapter, std::string extra) {
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
}

bool qhAdvCh6_Corridor2::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // With something in hand the tomb is not answered here, so the held item goes on to the base.
    if (!held && ch6::Named(zone, kTomb)) return ClickTomb(zone);
    return qhAdvCh6::OnZoneClick(zone, held);
}

bool qhAdvCh6_Corridor2::ClickTomb(TransformNode* zone) {
    ch6::Unhighlight(this, zone);
    ShowTutorialText("$ID_CH6_Corridor2_Tomb");
    return true;
}
