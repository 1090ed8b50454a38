/*
 * Lets two wires be cut, each giving one item. Enter hides the wires already cut and, once the
 * wire is live, unlocks the search that gives the scissors. OnZoneClick looks the clicked zone up
 * in a small table and then cuts, asks for scissors or leaves the click to the base.
 */
#include "scenes/ch7/Lamp.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch7/Chapter7.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeLamp() { return new qhAdvCh7_Lamp(); }

SceneClassRegistration s_qhAdvCh7_Lamp("qhAdvCh7_Lamp", &MakeLamp);

constexpr const char* kScissors = "ch7_scissors";

}  // namespace

void qhAdvCh7_Lamp::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    lampsOn_ = GetGlobalFlag("ch7_lamps_on") > 0;
    wireOn_ = GetGlobalFlag("ch7_wire_on") > 0;
    // The wires can only be cut with the second search's scissors.
    if (wireOn_) SetGlobalFlag("ch7_TableHO2_unloked", 1);
    wire1Cut_ = GetGlobalFlag("ch7_wire1_off") > 0;
    wire2Cut_ = GetGlobalFlag("ch7_wire2_off") > 0;
    ch7::ShowNode(this, "bg_wire1", !wire1Cut_);
    ch7::ShowNode(this, "zone_wire1", !wire1Cut_);
    ch7::ShowNode(this, "bg_wire2", !wire2Cut_);
    ch7::ShowNode(this, "zone_wire2", !wire2Cut_);
    if (GetGlobalFlag("ch7_fire2_off") <= 0) ch7::Loop(this, "ch7_fire", 0.3f);
}

bool qhAdvCh7_Lamp::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // The member pointer in each row lets one loop and one CutWire serve both wires.
    static const Wire kWires[] = {
        {"zone_wire1", "ch7_wire1_off", "bg_wire1", "ch7_wire_index1_5", &qhAdvCh7_Lamp::wire1Cut_},
        {"zone_wire2", "ch7_wire2_off", "bg_wire2", "ch7_wire_index2_5", &qhAdvCh7_Lamp::wire2Cut_},
    };
    for (const Wire& wire : kWires) {
        if (!ch7::Named(zone, wire.zone)) continue;
        // The live wire is not tested here, as the scissors come from the search that Enter
        // unlocks only when it is live. Any other held item falls through to the base.
        if (ch7::Named(held, kScissors) && !(this->*wire.cut)) return CutWire(zone, wire);
        if (!held && wireOn_ && !(wire1Cut_ && wire2Cut_)) return AskForScissors();
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh7_Lamp::CutWire(TransformNode* zone, const Wire& wire) {
    SetGlobalFlag(wire.flag, 1);
    this->*wire.cut = true;
    zone->SetVisible(false);
    ch7::Unhighlight(this, zone);
    ch7::Sound("ch3_cut");
    ch7::PlayOn(this, wire.picture, "fadeout", 0.2f);
    // The scissors stay in hand for the other wire.
    if (wire1Cut_ && wire2Cut_) ReleaseHeldItem(false);
    // The zone is hidden by now but still serves as the node the part comes from.
    GiveItemFromNode(wire.part, zone, 1.0f);
    ch7::SettleWholeItems();
    return true;
}

bool qhAdvCh7_Lamp::AskForScissors() {
    ch7::Need(kScissors);
    ShowTutorialText("$ID_CH7_Lamp_Wire");
    return true;
}
