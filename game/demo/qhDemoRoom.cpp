/*
 * Runs a room scene on top of the adventure base, which opens the panel and hands over presses on
 * zones. Progress lives in two scene flags: a click sets the flag and changes the picture at once,
 * and entering reads the flags back to rebuild that picture. The darkness is kept only in the
 * object, so a newly made room starts without it.
 */
#include "game/demo/qhDemoRoom.h"

#include <cstring>

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeDemoRoom() { return new qhDemoRoom(); }

SceneRegistration s_DemoRoom("DemoRoom", 1, &MakeDemoRoom);

// A null node matches no name, so an empty hand can be passed unchecked.
bool Named(TransformNode* node, const char* name) { return node && std::strcmp(node->GetName(), name) == 0; }

}  // namespace

void qhDemoRoom::Enter(std::string scene, int32_t chapter, std::string extra) {
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    // The base has selected this scene's flags by now; without a pane there is nothing to restore.
    if (!GetMainPane()) return;
    qhDiary::Instance()->ActivateClue(kClue);
    if (GetSceneFlag("m_lamp_on") > 0) {
        if (PanelControl* lit = FindNode("bg_lit")) lit->SetVisible(true);
        if (PanelControl* plug = FindNode("plug_Parts")) {
            plug->SetVisible(false);
            // Hiding is not enough: the base lets a part with a value above 0 be taken in hand
            // even while hidden.
            plug->SetValue(0);
        }
    }
    if (GetSceneFlag("m_hatch_open") > 0) ShowOpenHatch();
    PlayLoopSound("demo_hum", -1.0f);
    AddAmbientSoundEvery("demo_drip", 6.0f, false, -1.0f);
}

bool qhDemoRoom::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (Named(zone, "zone_bell")) {
        ShowHintText("$ID_DEMO_BELL", 2, true);
        return true;
    }
    if (Named(zone, "zone_lamp")) {
        dark_ = !dark_;
        SetDarkness(dark_, true);
        return true;
    }
    // With anything else in hand the press falls through to the base, which refuses it, and the
    // held thing is put back.
    if (Named(zone, "zone_socket") && Named(held, "plug_Parts")) {
        TransformNode* plug = held;
        ReleaseHeldItem(false);
        plug->SetValue(0);
        if (PanelControl* lit = FindNode("bg_lit")) {
            lit->SetVisible(true);
            lit->PlayAnimation("fadein", 0.5f);
        }
        SetSceneFlag("m_lamp_on", 1);
        qhDiary::Instance()->DeactivateClue(kClue, false);
        return true;
    }
    // The locked hatch wants the key: without it the key shows on the bar
    // as needed; with it in hand, the key is used up and the hatch opens.
    if (Named(zone, "zone_hatch") && GetSceneFlag("m_hatch_open") <= 0) {
        if (!Named(held, "DemoKey")) {
            qhInventory::Instance()->AddNeeded("DemoKey");
            return true;
        }
        ReleaseHeldItem(false);
        SetSceneFlag("m_hatch_open", 1);
        ShowOpenHatch();
        return true;
    }
    if (Named(zone, "zone_talk")) {
        StartDialog("DemoDialog");
        return true;
    }
    // The ways out are left to the base, which follows a goto zone only while it is visible.
    return qhAdventure::OnZoneClick(zone, held);
}

// The open hatch and its way down; the way is hidden until then, so the base
// refuses it.
void qhDemoRoom::ShowOpenHatch() {
    if (PanelControl* open = FindNode("bg_hatch_open")) open->SetVisible(true);
    if (PanelControl* way = FindNode("zone_goto_DemoSearch")) way->SetVisible(true);
}
