/*
 * Highlights three zones of the portrait and answers an empty-handed click on each with its own
 * text.
 */
#include "scenes/ch2/Inside_zoom1.h"

#include "game/SceneFactory.h"
#include "scenes/ch2/Chapter2.h"

namespace {

qhAdventure* MakePortraitZoom1() { return new qhAdvCh2_Portrait_zoom1(); }

SceneClassRegistration s_qhAdvCh2_Portrait_zoom1("qhAdvCh2_Portrait_zoom1", &MakePortraitZoom1);

constexpr const char* kLookZones[] = {"zone_face", "zone_glass", "zone_apple"};

}  // namespace

void qhAdvCh2_Portrait_zoom1::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    for (const char* zone : kLookZones) HighlightObject(FindNode(zone), true, true, false);
}

bool qhAdvCh2_Portrait_zoom1::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // Looking needs an empty hand; a click with an item goes to the base.
    if (held) return qhAdventure::OnZoneClick(zone, held);
    if (ch2::Named(zone, "zone_apple"))
        ShowTutorialText("$ID_CH2_Portrait_Apple");
    else if (ch2::Named(zone, "zone_face"))
        ShowHintText("$ID_CH2_Portrait_Face", 2, true);
    else if (ch2::Named(zone, "zone_glass"))
        ShowHintText("$ID_CH2_Portrait_Glass", 2, true);
    else
        return qhAdventure::OnZoneClick(zone, held);
    // Reached only from the three named zones, since the last else has returned. A zone added to
    // kLookZones also needs its own branch above, or its click goes to the base.
    RemoveHighlight(zone, true);
    return true;
}
