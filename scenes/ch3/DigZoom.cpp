/*
 * Drives a close-up that is dark until a lamp is mended and that ends the chapter with a photo.
 * Clicks with an empty hand go to LookAt, items used on the whole-scene zone go to UseOnScene, and
 * a false from either passes the click to the base. lightOn_ is read from "ch3_Dig_light_on" on
 * entry and decides which answers are given. The photo queues EndChapter as a delayed call.
 */
#include "scenes/ch3/DigZoom.h"

#include <cstring>

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "scenes/ch3/Chapter3.h"

namespace {

qhAdventure* MakeDigZoom() { return new qhAdvCh3_DigZoom(); }

SceneClassRegistration s_qhAdvCh3_DigZoom("qhAdvCh3_DigZoom", &MakeDigZoom);

// The diary: the battery, opened when found, settled by the lamp.
constexpr int32_t kBatteryClue = 9;

constexpr char kScene[] = "zone_all";

// Matches part anywhere in the item's name, so longer names containing it count too; an empty hand
// gives false.
bool Holds(const TransformNode* held, const char* part) {
    return held && std::strstr(held->GetName(), part) != nullptr;
}

}  // namespace

void qhAdvCh3_DigZoom::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    lightOn_ = GetGlobalFlag("ch3_Dig_light_on") > 0;
    ch3::ShowNode(this, "bg_light_on", lightOn_);
    HighlightObject(FindNode("zone_provod"), false, true, false);
    // Hidden, the scene's zone still takes the items used on it.
    ch3::ShowNode(this, kScene, false);
    if (GetStage() < 0 || GetStage() > 2) SetStage(0);
}

bool qhAdvCh3_DigZoom::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (LookAt(zone)) return true;
    } else if (ch3::Named(zone, kScene)) {
        if (UseOnScene(zone, held)) return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh3_DigZoom::LookAt(TransformNode* zone) {
    if (ch3::Named(zone, "zone_hole")) {
        // The hole answers in the dark and in the light, so it is handled before the lightOn_ test
        // below. Only in the light does it ask for the camera.
        if (lightOn_) {
            ShowHintText("$ID_CH3_DIG_HOLE_light", 2, true);
            qhInventory::Instance()->AddNeeded("Photocamera");
        } else {
            ShowHintText("$ID_CH3_DIG_HOLE", 2, true);
        }
        RemoveHighlight(zone, true);
        return true;
    }
    // The lamps, the battery and the cable answer only in the dark; once lit, clicks on them go to
    // the base.
    if (lightOn_) return false;
    if (ch3::Named(zone, "zone_lamps")) {
        ShowTutorialText("$ID_CH3_DIG_LAMP");
        return true;
    }
    if (ch3::Named(zone, "zone_battery")) {
        SetGlobalFlag("ch3_battery_finded", 1);
        ch3::Clue(kBatteryClue);
        qhInventory::Instance()->AddNeeded("Wire");
        ShowTutorialText("$ID_CH3_DIG_BATTERY");
        return true;
    }
    if (ch3::Named(zone, "zone_provod")) {
        RemoveHighlight(zone, true);
        ShowTutorialText("$ID_CH3_DIG_Cable");
        return true;
    }
    return false;
}

bool qhAdvCh3_DigZoom::UseOnScene(TransformNode* zone, TransformNode* held) {
    // With the lamp already lit, "Wire" fails this test and the camera test below, so the base
    // gets the click and the lamp is not mended twice.
    if (Holds(held, "Wire") && !lightOn_) {
        lightOn_ = true;
        SetGlobalFlag("ch3_Dig_light_on", 1);
        ch3::ClueDone(kBatteryClue);
        // Entry hid this node while it was dark, so it is shown before its fade-in plays.
        ch3::ShowNode(this, "bg_light_on", true);
        ch3::PlayOn(this, "bg_light_on", "fadein", 1.0f);
        ReleaseHeldItem(false);
        PlaySoundEffect("ch3_fix", -1.0f);
        return true;
    }
    if (!Holds(held, "Photocamera")) return false;
    if (!lightOn_) {
        ShowHintText("$ID_CH3_DIG_DARK", 2, true);
        RemoveHighlight(zone, true);
        return true;
    }
    // The camera stays in the bar until the end empties it, so an end cut
    // short by leaving can be repeated.
    ReleaseHeldItem(true);
    PlaySoundEffect("ch3_photo", -1.0f);
    ResetHover();
    // The lock of 1.5 s outlasts the 1.0 s delay below, so that a second photo does not queue a
    // second end in between.
    LockInputFor(1.5f);
    qhGameManager::Instance()->CallLater(1.0f, 0, &qhAdvCh3_DigZoom::EndChapter, this);
    RemoveHighlight(zone, true);
    return true;
}

void qhAdvCh3_DigZoom::EndChapter(int32_t) {
    qhInventory::Instance()->Clear();
    // The movie's end plays the story's order on into chapter 7's
    // "Entrance".
    qhGameManager::Instance()->StartMovie("Main_Daughter Vamp", GetChapter(), true, true);
    // Without a current player only the saved location is skipped; the inventory is still emptied
    // and the movie started.
    if (qhUnique* player = qhUnique::Current()) player->SetLocation("Entrance", 7);
}
