/*
 * Keeps two fires lit and records in global flags that the rake or the stone was taken; the
 * pick-up itself and most clicks are left to the base.
 */
#include "scenes/ch8/Fireplace.h"

#include <utility>

#include "game/GameFlags.h"
#include "game/SceneFactory.h"

namespace {

qhAdventure* MakeFireplace() { return new qhAdvCh8_Fireplace(); }

SceneClassRegistration s_qhAdvCh8_Fireplace("qhAdvCh8_Fireplace", &MakeFireplace);

}  // namespace

void qhAdvCh8_Fireplace::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventureCh8::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid() || !GetMainPane()) return;
    // Must follow the base's entry, which on a first visit has just moved the flames away;
    // LightTorch moves them back. Later visits find the flags set and change nothing.
    LightTorch(TorchPrefix(1), false);
    LightTorch(TorchPrefix(2), false);
}

bool qhAdvCh8_Fireplace::PickUpItem(TransformNode* item) {
    if (ch8::Named(item, "item_ch8_rake")) SetGlobalFlag("ch8_rake_taken", 1);
    else if (ch8::Named(item, "item_ch8_stone")) SetGlobalFlag("ch8_stone_taken", 1);
    return qhAdventureCh8::PickUpItem(item);
}

bool qhAdvCh8_Fireplace::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && ch8::Named(zone, "zone_grid")) {
        ch8::Text(this, "$ID_CH8_Fireplace_Ventilation");
        return true;
    }
    return qhAdventureCh8::OnZoneClick(zone, held);
}
