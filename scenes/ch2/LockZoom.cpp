/*
 * Highlights the lock on entry, and answers an empty-handed click on it with a hint before
 * removing the highlight.
 */
#include "scenes/ch2/LockZoom.h"

#include "game/SceneFactory.h"
#include "scenes/ch2/Chapter2.h"

namespace {

qhAdventure* MakeLockZoom() { return new qhAdvCh2_LockZoom(); }

SceneClassRegistration s_qhAdvCh2_LockZoom("qhAdvCh2_LockZoom", &MakeLockZoom);

}  // namespace

void qhAdvCh2_LockZoom::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    HighlightObject(FindNode("zone_lock"), false, true, false);
}

bool qhAdvCh2_LockZoom::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // A held item or another zone goes to the base, so using something on the lock is not handled
    // here.
    if (held || !ch2::Named(zone, "zone_lock")) return qhAdventure::OnZoneClick(zone, held);
    ShowHintText("$ID_CH2_Keyhole", 3, true);
    RemoveHighlight(zone, true);
    return true;
}
