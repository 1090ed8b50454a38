/*
 * Tracks the oil tank with two global flags, mirrored in bowlSet_ and plugOut_, from which Enter
 * derives the pictures. OnZoneClick moves through the states in a fixed order: bowl under the
 * plug, plug out, full bowl taken. Each step changes the member, the global flag and the nodes
 * together, and a press that fits no step goes to the base class.
 */
#include "scenes/ch2/TankZoom.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhInventory.h"
#include "scenes/ch2/Chapter2.h"

namespace {

qhAdventure* MakeTankZoom() { return new qhAdvCh2_TankZoom(); }

SceneClassRegistration s_qhAdvCh2_TankZoom("qhAdvCh2_TankZoom", &MakeTankZoom);

}  // namespace

void qhAdvCh2_TankZoom::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    bowlSet_ = ch2::IsSet("ch2_tank_banka_set");
    plugOut_ = ch2::IsSet("ch2_tank_probka_out");
    // Oil needs both: with the plug out and the full bowl already taken, bowlSet_ is false and no
    // oil shows.
    ch2::ShowNode(this, "bg_oil", bowlSet_ && plugOut_);
    ch2::ShowNode(this, "bg_probka", !plugOut_);
    ch2::ShowNode(this, "bg_miska", bowlSet_);
    // The stream is seen only during the pour itself, so it starts hidden even when the plug is
    // already out.
    ch2::ShowNode(this, "bg_stream", false);
}

bool qhAdvCh2_TankZoom::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (!plugOut_ && ch2::Named(zone, "zone_probka")) {
            if (bowlSet_)
                ShowHintText("$ID_CH2_Back_ProbMiska", 2, true);
            else
                ShowHintText("$ID_CH2_Back_Prob", 3, true);
            RemoveHighlight(zone, true);
            return true;
        }
        if (!bowlSet_ && !plugOut_ && ch2::Named(zone, "zone_tank")) {
            ShowHintText("$ID_CH2_Back_Tank", 2, true);
            return true;
        }
        // Bowl in place and plug out together mean a full bowl. Taking it clears bowlSet_ but
        // leaves plugOut_ set, so the plug stays out on later visits.
        if (bowlSet_ && plugOut_ && ch2::Named(zone, "zone_miska")) {
            bowlSet_ = false;
            SetGlobalFlag("ch2_tank_banka_set", 0);
            ch2::ShowNode(this, "bg_miska", false);
            ch2::ShowNode(this, "bg_oil", false);
            GiveItemFromNode("miska_full", zone, 2.5f);
            return true;
        }
        return qhAdventure::OnZoneClick(zone, held);
    }
    if (ch2::Named(held, "miska") && !bowlSet_ && ch2::Named(zone, "zone_miska")) {
        bowlSet_ = true;
        ch2::ShowNode(this, "bg_miska", true);
        ch2::PlayOn(this, "bg_miska", "fadein", 0.5f);
        ReleaseHeldItem(false);
        SetGlobalFlag("ch2_tank_banka_set", 1);
        PlaySoundEffect("ch1_set_handle", -1.0f);
        return true;
    }
    if (ch2::Named(held, "lom") && !plugOut_ && ch2::Named(zone, "zone_probka")) {
        // Without a bowl the plug stays in: the bowl is marked as needed and the crowbar goes back
        // to the bar. This keeps the oil from running out with nothing to catch it.
        if (!bowlSet_) {
            qhInventory::Instance()->AddNeeded("miska");
            ShowHintText("$ID_CH2_Back_Miska", 2, true);
            ReleaseHeldItem(true);
            return true;
        }
        ch2::ShowNode(this, "bg_probka", false);
        ch2::ShowNode(this, "bg_stream", true);
        ch2::PlayOn(this, "bg_stream", "hide", 3.0f);
        ch2::ShowNode(this, "bg_oil", true);
        ch2::PlayOn(this, "bg_oil", "fadein", 1.0f);
        // As long as the stream's 3 s "hide", so the full bowl cannot be taken while oil is still
        // running; the oil's own fade is over after 1 s.
        LockInputFor(3.0f);
        PlaySoundEffect("ch2_rastvor", -1.0f);
        PlaySoundEffect("ch2_probka", -1.0f);
        plugOut_ = true;
        SetGlobalFlag("ch2_tank_probka_out", 1);
        ReleaseHeldItem(true);
        ch2::ShowNode(this, "zone_probka", false);
        ch2::ShowNode(this, "zone_tank", false);
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}
