/*
 * Shows the way to the sorting puzzle until its done flag is set, and highlights it once looking
 * at the axe in Exposition has set the other flag.
 */
#include "scenes/ch5/ExpositionLeft.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch5/Chapter5.h"

namespace {

qhAdventure* MakeExpositionLeft() { return new qhAdvCh5_ExpositionLeft(); }

SceneClassRegistration s_qhAdvCh5_ExpositionLeft("qhAdvCh5_ExpositionLeft", &MakeExpositionLeft);

}  // namespace

void qhAdvCh5_ExpositionLeft::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    const bool done = GetGlobalFlag("ch5_MuseumEntrance") > 0;
    const bool marked = GetGlobalFlag("ch5_entrance_mg_highlight") > 0;
    ch5::ShowNode(this, "zone_gomg_MuseumEntrance", !done);
    // Both flags can be set at once; a finished puzzle then stays hidden and gets no highlight.
    if (marked && !done) HighlightStrong(FindNode("zone_gomg_MuseumEntrance"), true, false, true);
}
