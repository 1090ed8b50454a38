/*
 * Lets the front door open as a picture only: the first empty-handed click on it in a visit fades
 * the open door in, sets the global flag and plays the sound, and every such click gives the hint.
 * Other clicks go to the base.
 */
#include "scenes/ch2/Door.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch2/Chapter2.h"

namespace {

qhAdventure* MakeDoor() { return new qhAdvCh2_Door(); }

SceneClassRegistration s_qhAdvCh2_Door("qhAdvCh2_Door", &MakeDoor);

}  // namespace

void qhAdvCh2_Door::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    // The picture is hidden on each entry and not restored from "ch2_Door_opened", which stays
    // set.
    ch2::ShowNode(this, "bg_door", false);
    openedThisVisit_ = false;
}

bool qhAdvCh2_Door::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (held || !ch2::Named(zone, "zone_door")) return qhAdventure::OnZoneClick(zone, held);
    if (!openedThisVisit_) {
        ch2::ShowNode(this, "bg_door", true);
        ch2::PlayOn(this, "bg_door", "fadein", 0.5f);
        SetGlobalFlag("ch2_Door_opened", 1);
        PlaySoundEffect("ch1_door3", -1.0f);
        openedThisVisit_ = true;
    }
    ShowHintText("$ID_CH2_Door", 3, true);
    return true;
}
