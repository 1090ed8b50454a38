/*
 * Draws the room's door from a stored global flag and turns a click with the key into the opened
 * state. Enter copies the flag into toolsOpened_, which decides both what is shown and how
 * OnZoneClick answers the door. OpenDoor writes the flag and the member together, so this visit
 * and the next agree. Clicks not answered here go on to the base.
 */
#include "scenes/ch3/Tools.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "scenes/ch3/Chapter3.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeTools() { return new qhAdvCh3_Tools(); }

SceneClassRegistration s_qhAdvCh3_Tools("qhAdvCh3_Tools", &MakeTools);

constexpr char kToolsDoor[] = "zone_goto_Lockers";
constexpr char kCooler[] = "zone_goto_Cooler";

}  // namespace

void qhAdvCh3_Tools::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    // A flag counts as set only above zero, so zero and negative values both leave the door shut.
    toolsOpened_ = GetGlobalFlag("ch3_tools_opened") > 0;
    const bool workerOn = GetGlobalFlag("ch3_worker_on") > 0;
    ch3::ShowNode(this, "bg_door", toolsOpened_);
    ch3::ShowNode(this, "bg_door_shut", !toolsOpened_);
    ch3::ShowNode(this, kToolsDoor, toolsOpened_);
    ch3::ShowNode(this, kCooler, !workerOn);
    if (!workerOn) {
        // Once the lift works the cooler is the next step: it shines more.
        if (GetGlobalFlag("LiftPuzzleComplete") > 0) HighlightMiddle(FindNode(kCooler), true, true, false);
        else HighlightObject(FindNode(kCooler), false, true, false);
    }
    SetStage(0);
}

bool qhAdvCh3_Tools::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (ch3::Named(zone, kToolsDoor) && !toolsOpened_) {
        if (!held) {
            ShowHintText("$ID_CH3_TOOLS_DOOR", 2, true);
            PlaySoundEffect("ch3_doorclose", -1.0f);
            return true;
        }
        if (ch3::Named(held, "ToolsKey")) return OpenDoor();
    }
    // The shine ends with the first empty-handed click, but the click itself is not used up: the
    // base below still gets it.
    if (ch3::Named(zone, kCooler) && !held) RemoveHighlight(zone, true);
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh3_Tools::OpenDoor() {
    // Stored before the fade starts, so leaving halfway through it still finds the door open on
    // the next entry.
    SetGlobalFlag("ch3_tools_opened", 1);
    toolsOpened_ = true;
    ch3::ShowNode(this, kToolsDoor, true);
    ch3::ShowNode(this, "bg_door", true);
    // The open door comes in over the shut one, which goes once the open
    // one is whole: nothing behind the door shows through as it opens.
    PanelControl* open = FindNode("bg_door");
    // With no node or no animation the end callback would not come, so it is called directly;
    // otherwise the shut door would stay drawn. It ignores its argument, so a null node does no
    // harm.
    if (!open || !PlayAnimationByNameThen(open, "fadein", 1.0f, &qhAdvCh3_Tools::OnDoorOpen, this))
        OnDoorOpen(open);
    ReleaseHeldItem(false);
    PlaySoundEffect("ch3_key", -1.0f);
    return true;
}

void qhAdvCh3_Tools::OnDoorOpen(TransformNode*) { ch3::ShowNode(this, "bg_door_shut", false); }
