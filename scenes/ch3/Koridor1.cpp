#include "scenes/ch3/Koridor1.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "scenes/ch3/Chapter3.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeKoridor1() { return new qhAdvCh3_Koridor1(); }

SceneClassRegistration s_qhAdvCh3_Koridor1("qhAdvCh3_Koridor1", &MakeKoridor1);

constexpr const char* kCable = "zone_Wire";
constexpr const char* kSearch = "zone_goto_Koridor4ho";
// The worker's shadow in the scene's second panel, put off screen while he
// is not here.
constexpr const char* kShadow = "6_shadow.png";

}  // namespace

void qhAdvCh3_Koridor1::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    // Read by name here rather than through ch3::IsSet, so that the scene
    // lint pairs these reads with the scenes that write them (the vent, the
    // worker's corridors, the dig).
    grateOff_ = GetGlobalFlag("ch3_reshetka_off") > 0;
    crowbarOn_ = GetGlobalFlag("ch3_lom_on") > 0;
    koridor2On_ = GetGlobalFlag("ch3_koridor2_on") > 0;
    cableOff_ = ch3::IsSceneSet("m_kabel_off");
    const bool workerOn = GetGlobalFlag("ch3_worker_on") > 0;

    ch3::ShowNode(this, "bg_reshetka_on_wall", !grateOff_);
    ch3::ShowNode(this, "bg_reshetka_on_floor", grateOff_);
    ch3::ShowNode(this, "bg_lom", crowbarOn_);
    ch3::ShowNode(this, "bg_Wire", !cableOff_);
    ch3::ShowNode(this, kCable, !cableOff_);
    ch3::ShowNode(this, "bg_man", workerOn);

    if (koridor2On_) HighlightObject(FindNode(kCable), false, true, false);
    // The fan hums until the crowbar jams it.
    if (!crowbarOn_) PlayLoopSound("ch3_vent", 0.5f);
    if (!workerOn) {
        if (PanelControl* shadow = FindNode(kShadow, GetMainPanel()))
            shadow->SetPosition(math::vector2(-10000.0f, 0.0f));
    }

    // The corridor search is offered until its list is done, and again, for
    // its silhouettes, once the fan is jammed.
    const char* searchDone = crowbarOn_ ? "ch3_Koridor4_Shapes_Finished" : "ch3_Koridor4_HO_Finished";
    if (!ch3::IsSet(searchDone))
        HighlightStrong(FindNode(kSearch), true, false, true);
    else
        ch3::ShowNode(this, kSearch, false);

    // Once "Koridor2" has been entered, the way to the worker's corridors
    // leads there.
    if (koridor2On_) {
        if (PanelControl* way = FindNode("zone_goto_Koridor3")) way->SetName("zone_goto_Koridor2");
    }

    SetStage(0);
    // Forced on every entry: the music manager refuses the track it plays.
    qhGameManager::Instance()->PlayChapterMusic(chapter, true);
}

bool qhAdvCh3_Koridor1::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!cableOff_ && ch3::Named(zone, kCable)) {
        if (!held) {
            ShowHintText("$ID_CH3_KORIDOR1_CABLE", 2, true);
            qhInventory::Instance()->AddNeeded("Kusachki");
            return true;
        }
        if (ch3::Named(held, "Kusachki")) return CutCable(zone);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh3_Koridor1::CutCable(TransformNode* zone) {
    ch3::SetOwnFlag(this, "m_kabel_off", 1);
    cableOff_ = true;
    ch3::PlayOn(this, "bg_Wire", "fadeout", 0.3f);
    ch3::ShowNode(this, kCable, false);
    // The cutters are used up; the cut cable flies to the bar as the wire.
    ReleaseHeldItem(false);
    GiveItemFromNode("Wire", zone, 1.5f);
    RemoveHighlight(zone, true);
    PlaySoundEffect("ch3_cut", -1.0f);
    return true;
}
