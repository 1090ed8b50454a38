#include "scenes/ch2/Corridor1.h"

#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhInventory.h"
#include "scenes/ch2/Chapter2.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeCorridor1() { return new qhAdvCh2_Corridor1(); }

SceneClassRegistration s_qhAdvCh2_Corridor1("qhAdvCh2_Corridor1", &MakeCorridor1);

constexpr const char* kBox = "zone_goto_EBox";

// The basement's searches: the first once it is lit up for the player, the
// second once the pipes are reached, each until it is finished.
bool SearchWaits() {
    if (!ch2::IsSet("ch2_BaseWorkshop_HO1_Finished")) return ch2::IsSet("ch2_BaseWorkshop_HO1_highlight");
    return !ch2::IsSet("ch2_BaseWorkshop_HO2_Finished") && ch2::IsSet("ch2_BaseWorkshop_HO2_unloked");
}

}  // namespace

void qhAdvCh2_Corridor1::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    SetGlobalFlag("ch2_BaseWorkshop_HO1_unloked", 1);
    // The basement light starts on; after that the fuse box's switch decides.
    if (GetGlobalFlag("ch2_Basement_Light_on") == -1) SetGlobalFlag("ch2_Basement_Light_on", 1);
    light_ = ch2::IsSet("ch2_Basement_Light_on");
    const bool wire = ch2::IsSet("ch2_wire_on");
    ch2::ShowNode(this, "bg_background_01", !light_);
    ch2::ShowNode(this, "bg_wireclose", wire);
    boxHighlight_ = ch2::IsSet("ch2_Side_EBox_highlight");
    if (boxHighlight_) HighlightMiddle(FindNode(kBox), true, true, false);
    ch2::ShowNode(this, kBox, !ch2::IsSet("ch2_EBox_off"));
    ch2::ShowNode(this, "bg_lock", !ch2::IsSet("ch2_EBox_lock_off"));
    ch2::ShowNode(this, "bg_open", ch2::IsSet("ch2_EBox_opened"));
    if (light_) {
        if (!PanelManager::Instance()->AddPanel("Main_ch2_Corridor1_light", nullptr))
            LogPrintf("panel not found:%s", "Main_ch2_Corridor1_light");
    } else {
        ch2::Darken(this);
    }
    if (light_ && !wire) {
        // The live cable next door hums and, now and then, sparks.
        PlayLoopSound("ch2_provod", 0.3f);
        AddAmbientSoundEvery("ch2_iskri", 6.0f, false, 0.3f);
    }
    if (SearchWaits()) HighlightStrong(FindNode("zone_goto_Small1"), true, false, true);
}

bool qhAdvCh2_Corridor1::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (!light_ && !ch2::HasFlashlight() && !ch2::Named(zone, "zone_goto_Side")) {
            // Nothing to be found in the dark but the way back up.
            qhInventory::Instance()->AddNeeded("fonarik");
            ShowHintText("$ID_CH2_Corridor1_Dark", 2, true);
            return false;
        }
        if (ch2::Named(zone, kBox) && boxHighlight_) RemoveHighlight(zone, true);
    }
    return qhAdventure::OnZoneClick(zone, held);
}
