/*
 * Adds one thing to the chapter's common scene: a bare click on the mattress gives the straw hint,
 * and other clicks go on to the chapter base.
 */
#include "scenes/ch8/Dorm.h"

#include <utility>

#include "game/GameFlags.h"
#include "game/SceneFactory.h"

namespace {

qhAdventure* MakeDorm() { return new qhAdvCh8_Dorm(); }

SceneClassRegistration s_qhAdvCh8_Dorm("qhAdvCh8_Dorm", &MakeDorm);

}  // namespace

void qhAdvCh8_Dorm::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventureCh8::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid() || !GetMainPane()) return;
}

bool qhAdvCh8_Dorm::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // With an item in hand the mattress is left to the base as well.
    if (!held && ch8::Named(zone, "zone_matras")) {
        ch8::Hint(this, "$ID_CH8_Dorm_Straw");
        return true;
    }
    return qhAdventureCh8::OnZoneClick(zone, held);
}
