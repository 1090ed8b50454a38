/*
 * Runs the cable room from two global flags, the basement light and the taped cable, which Enter
 * copies into members to choose the overlays, pictures, zones and sound. A click is split by
 * whether an item is held: the empty hand gets hints and diary clues, and the tape on the bare
 * cable leads to Tape, but only with the light out. Nothing here switches the light, so light_
 * holds for the whole visit, while wire_ can change once, in Tape.
 */
#include "scenes/ch2/Basement1.h"

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhInventory.h"
#include "scenes/ch2/Chapter2.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeBasement1() { return new qhAdvCh2_Basement1(); }

SceneClassRegistration s_qhAdvCh2_Basement1("qhAdvCh2_Basement1", &MakeBasement1);

constexpr const char* kCable = "zone_provod";
constexpr const char* kWayOn = "zone_goto_Corridor2";
constexpr const char* kDarkWire = "Main_wire_dark";

// The diary: the cable (two lines), then the light to switch back on.
constexpr int32_t kCableClue = 4;
constexpr int32_t kCableClue2 = 5;
constexpr int32_t kLightClue = 6;

void AddOverlay(const char* name) {
    if (!PanelManager::Instance()->AddPanel(name, nullptr)) LogPrintf("panel not found:%s", name);
}

}  // namespace

void qhAdvCh2_Basement1::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    // The scene may not outlive the base's Enter; past this point members are touched, so a scene
    // that is gone must stop here.
    if (!self.IsValid()) return;
    wire_ = ch2::IsSet("ch2_wire_on");
    light_ = ch2::IsSet("ch2_Basement_Light_on");
    if (light_) AddOverlay("Main_ch2_Basement_light");
    // Lit and bare gives the light panel and "Main_wire"; dark and bare gives "Main_wire_dark"
    // alone; a taped cable gets no wire overlay in either light.
    if (!wire_) AddOverlay(light_ ? "Main_wire" : kDarkWire);
    // The bare cable is the overlays' ("Main_wire", "Main_wire_dark"): the
    // room's own picture of it stays hidden; the taped one shows once taped.
    ch2::ShowNode(this, "bg_wire1", false);
    ch2::ShowNode(this, "bg_wire2", wire_);
    ch2::ShowNode(this, kWayOn, wire_);
    ch2::ShowNode(this, "bg_background_dark", !light_);
    ch2::ShowNode(this, kCable, !wire_);
    if (light_ && !wire_) PlayLoopSound("ch2_provod", -1.0f);
    if (!light_) ch2::Darken(this);
}

bool qhAdvCh2_Basement1::OnZoneClick(TransformNode* zone, TransformNode* held) {
    return held ? OnClickHeld(zone, held) : OnClickEmpty(zone);
}

bool qhAdvCh2_Basement1::OnClickEmpty(TransformNode* zone) {
    if (ch2::Named(zone, kCable) && !wire_) {
        qhInventory::Instance()->AddNeeded("skotch");
        SetGlobalFlag("ch2_Side_EBox_highlight", 1);
        ch2::Clue(kCableClue);
        ch2::Clue(kCableClue2);
        if (light_)
            ShowHintText("$ID_CH2_Basement_LCable", 3, true);
        else
            ShowHintText("$ID_CH2_Basement_DCable", 2, true);
        return true;
    }
    if (ch2::Named(zone, "zone_water") && !wire_ && light_) {
        ShowHintText("$ID_CH2_Basement_Whater", 2, true);
        return true;
    }
    if (ch2::Named(zone, kWayOn) && !light_) {
        // No going on in the dark.
        ShowHintText(wire_ ? "$ID_CH2_Basement_Door2" : "$ID_CH2_Basement_Door", 2, true);
        return true;
    }
    return qhAdventure::OnZoneClick(zone, nullptr);
}

bool qhAdvCh2_Basement1::OnClickHeld(TransformNode* zone, TransformNode* held) {
    // Whatever is not the tape on a still bare cable belongs to the base, so below this test the
    // item and the zone are known.
    if (!ch2::Named(held, "skotch") || !ch2::Named(zone, kCable) || wire_)
        return qhAdventure::OnZoneClick(zone, held);
    if (light_) {
        // Live and lit: not with bare hands.
        ShowHintText("$ID_CH2_Basement_LCable", 3, true);
        SetGlobalFlag("ch2_Side_EBox_highlight", 1);
        ReleaseHeldItem(true);
        return true;
    }
    Tape(zone);
    return true;
}

void qhAdvCh2_Basement1::Tape(TransformNode* zone) {
    ch2::ClueDone(kCableClue);
    ch2::ClueDone(kCableClue2);
    ch2::Clue(kLightClue);
    // Only the dark overlay is looked up, because OnClickHeld turns the tape away while the light
    // is on.
    if (PaneObject* overlay = PanelManager::Instance()->FindPanel(kDarkWire)) overlay->Release();
    ch2::PlayOn(this, "bg_wire1", "fadeout", 0.5f);
    ch2::ShowNode(this, "bg_wire2", true);
    ch2::PlayOn(this, "bg_wire2", "fadein", 0.5f);
    // The member closes the cable's branches for this visit; the flag carries the taping to later
    // visits and to the first corridor, which reads it too.
    wire_ = true;
    SetGlobalFlag("ch2_wire_on", 1);
    ch2::ShowNode(this, kWayOn, true);
    ReleaseHeldItem(false);
    if (zone) zone->SetVisible(false);
    PlaySoundEffect("ch2_isolate", -1.0f);
}
