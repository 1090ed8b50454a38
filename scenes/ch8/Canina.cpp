/*
 * Sets up the canteen on each visit: the way to the search is lit or hidden by four flags, and
 * both torches are lit. Clicks go to the chapter's base class, except an empty-handed one on the
 * tables, which shows a text.
 */
#include "scenes/ch8/Canina.h"

#include <utility>

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeCanina() { return new qhAdvCh8_Canina(); }

SceneClassRegistration s_qhAdvCh8_Canina("qhAdvCh8_Canina", &MakeCanina);

}  // namespace

void qhAdvCh8_Canina::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventureCh8::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid() || !GetMainPane()) return;
    const bool f1 = GetGlobalFlag("ch8_CaninaHO1_finished") > 0;
    const bool u1 = GetGlobalFlag("ch8_CaninaHO1_unloked") > 0;
    const bool f2 = GetGlobalFlag("ch8_CaninaHO2_finished") > 0;
    const bool u2 = GetGlobalFlag("ch8_CaninaHO2_unloked") > 0;
    // A search waits: the first, once open, or the second, once the first is done and it is open.
    const bool waits = (!f1 && u1) || (f1 && !f2 && u2);
    // First finished, second unlocked but not finished: the way shines. With the second unlocked
    // but the first neither unlocked nor finished, it stays hidden.
    if (waits) ch8::HS(this, "zone_goto_CaninaHO", true, false, true);
    else ch8::ShowNode(this, "zone_goto_CaninaHO", false);
    LightTorch(TorchPrefix(1), false);
    LightTorch(TorchPrefix(2), false);
}

bool qhAdvCh8_Canina::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && ch8::Named(zone, "zone_tables")) {
        ch8::Text(this, "$ID_CH8_Cantina_Tables");
        return true;
    }
    return qhAdventureCh8::OnZoneClick(zone, held);
}
