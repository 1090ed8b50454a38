/*
 * Lets the held valve be fitted to the pipes once and keeps the result across visits. Until then a
 * click on the pipe only registers the valve as needed and shows a hint. Enter rebuilds the
 * picture from m_ventel_on, and OnZoneClick is where that flag gets set.
 */
#include "scenes/ch2/HousePipes.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhInventory.h"
#include "scenes/ch2/Chapter2.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeHousePipes() { return new qhAdvCh2_HousePipes(); }

SceneClassRegistration s_qhAdvCh2_HousePipes("qhAdvCh2_HousePipes", &MakeHousePipes);

constexpr const char* kValveZone = "zone_ventel";

}  // namespace

void qhAdvCh2_HousePipes::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    SetGlobalFlag("ch2_BaseWorkshop_HO2_unloked", 1);
    valveOn_ = ch2::IsSceneSet("m_ventel_on");
    ch2::ShowNode(this, "bg_valve", valveOn_);
    // The valve turns once, when it is fitted; until then it stands still.
    if (PanelControl* valve = FindNode("bg_valve")) valve->SetFrameAnimationsPlaying(false);
    // The zone and the fitted valve exclude each other: once valveOn_ is set, there is nothing
    // left to click.
    ch2::ShowNode(this, kValveZone, !valveOn_);
    HighlightObject(FindNode(kValveZone), false, true, false);
}

bool qhAdvCh2_HousePipes::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && ch2::Named(zone, "zone_pipe") && !valveOn_) {
        // The held item must be named "valve" below, the same name that is registered as needed
        // here.
        qhInventory::Instance()->AddNeeded("valve");
        ShowHintText("$ID_CH2_Pipes_tube", 2, true);
        RemoveHighlight(zone, true);
        return true;
    }
    if (held && ch2::Named(held, "valve") && ch2::Named(zone, kValveZone) && !valveOn_) {
        RemoveHighlight(zone, true);
        ch2::ShowNode(this, "bg_valve", true);
        ch2::PlayOn(this, "bg_valve", "fadein", 0.5f);
        if (PanelControl* valve = FindNode("bg_valve")) {
            valve->SetFrameAnimationMode(true, false);
            // Starts the frames that Enter had stopped.
            valve->SetFrameAnimationsPlaying(true);
        }
        ch2::ShowNode(this, kValveZone, false);
        // The member blocks both branches for the rest of this visit; the scene flag does so on
        // later ones, and the global flag tells other scenes.
        valveOn_ = true;
        ch2::SetOwnFlag(this, "m_ventel_on", 1);
        SetGlobalFlag("ch2_Corridor2_water_off", 1);
        ReleaseHeldItem(false);
        PlaySoundEffect("ch2_valve", -1.0f);
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}
