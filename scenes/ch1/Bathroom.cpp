/*
 * Dresses the bathroom on entry from two global flags that the bath scene writes, one for the
 * water and one for the highlight. Both tests use <= 0, so an absent flag counts as not done yet.
 */
#include "scenes/ch1/Bathroom.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch1/Chapter1.h"

namespace {

qhAdventure* MakeBathroom() { return new qhAdvCh1_Bathroom(); }

SceneClassRegistration s_qhAdvCh1_Bathroom("qhAdvCh1_Bathroom", &MakeBathroom);

}  // namespace

void qhAdvCh1_Bathroom::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    ch1::ShowNode(this, "bg_water", GetGlobalFlag("ch1_water_off") <= 0);
    if (GetGlobalFlag("ch1_bath_complete") <= 0) HighlightMiddle(FindNode("zone_goto_Bath"), true, false, true);
    ch1::AddBathroomAmbience(this);
}
