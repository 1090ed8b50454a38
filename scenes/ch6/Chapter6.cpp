/*
 * Gives the chapter's scenes a shared entry and a fallback for clicks: a scene handles its own
 * zones first and passes the rest down to here.
 */
#include "scenes/ch6/Chapter6.h"

#include <utility>

#include "core/Log.h"
#include "game/qhInventory.h"

std::string ch6::DynamiteStick(int32_t index) {
    // Stick 2 of the four becomes "ch6dinamit_index2_4".
    return StrFormat("ch6dinamit_index%i_%i", index, kDynamiteSticks);
}

void qhAdvCh6::Enter(std::string scene, int32_t chapter, std::string extra) {
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    RandomizeAnimationPhases(GetMainPane(), "*");
}

bool qhAdvCh6::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && ch6::Named(zone, "zone_wrong_fakel")) {
        if (qhInventory::Instance()->FindItemNode("ch6Torch"))
            ShowTutorialText("$ID_CH6_Window_Fakel_Wrong2");
        else
            ShowHintText("$ID_CH6_Window_Fakel_Wrong1", 2, true);
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}
