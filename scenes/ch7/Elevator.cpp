/*
 * Plays three fires that can only go out in order, with each step saved in a flag. Enter copies
 * the flags into members and sets every fire, zone and item to match. After that OnZoneClick sends
 * an item used on the flames to UseOnFire and an empty-handed click to LookAt, and the base gets
 * whatever those two refuse. UseOnFire picks the fire whose turn it is, and a PutOut method writes
 * both the member and the flag, so the running scene and the next visit agree.
 */
#include "scenes/ch7/Elevator.h"

#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "game/qhUnique.h"
#include "scenes/ch7/Chapter7.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeElevator() { return new qhAdvCh7_Elevator(); }

// The static object registers the maker under this name while the program starts, before any scene
// is asked for.
SceneClassRegistration s_qhAdvCh7_Elevator("qhAdvCh7_Elevator", &MakeElevator);

// One zone stands for all three fires; the members decide which of them a click means.
constexpr const char* kFireZone = "zone_fire";
// The lamp parts lying in the last fire: a tap on them is theirs while it burns.
constexpr const char* kPartsZone = "zone_parts";
// The "item_" name is the node lying in the scene. Once it is held the item is matched without
// that prefix, as in UseOnFire.
constexpr const char* kExtinguisher = "item_ch7_fire_extinguisher";
constexpr const char* kBottlePart = "item_ch7_bottle_index2_5";
constexpr const char* kBoxWay = "zone_goto_Box";
constexpr float kFadeSeconds = 1.0f;

// The diary: the entrance's and the elevator's fires, then the box.
constexpr int32_t kEntranceClue = 0;
constexpr int32_t kElevatorClue = 2;
constexpr int32_t kBoxClue = 3;

// The fire's node rebuilt as burning; a missing node or model is logged and
// the fire shows what the panel has.
void Burn(qhAdventure* scene, const char* node, const char* model) {
    PanelControl* fire = scene->FindNode(node);
    if (!fire) {
        LogPrintf("elevator: no node %s, its fire is not shown burning", node);
        return;
    }
    if (!fire->Load(model)) LogPrintf("elevator: no model %s, %s shows its own picture", model, node);
}

}  // namespace

void qhAdvCh7_Elevator::Enter(std::string scene, int32_t chapter, std::string extra) {
    // Taken before the base call and tested after it: once the level is no longer valid, none of
    // its members may be touched.
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    qhDiary::Instance()->ActivateClue(kElevatorClue);
    // The wiring won: the chapter ends here whatever the fires show.
    if (ch7::IsSet("ch7_Lamps_finished")) {
        // The 1.5 seconds outlast the 1.0 second delay below, so the player cannot act before the
        // movie starts. Enter does not return here: the scene is still set up for the second in
        // which it is seen.
        LockInputFor(1.5f);
        qhGameManager::Instance()->BlockInput(1.5f);
        qhGameManager::Instance()->CallLater(1.0f, 0, &qhAdvCh7_Elevator::StartTalismanMovie, this);
    }
    boxOpened_ = ch7::IsSet("ch7_Box_opened");
    fire1Out_ = ch7::IsSet("ch7_fire1_off");
    // Mind the numbers: "ch7_fire2_off" is the third fire, drawn by "bg_fire3". The second fire
    // has only this flag of the scene's own, "m_fire2_off".
    secondFireOut_ = ch7::IsSceneSet("m_fire2_off");
    fire2Out_ = ch7::IsSet("ch7_fire2_off");
    lampsOn_ = ch7::IsSet("ch7_lamps_on");
    wireOn_ = ch7::IsSet("ch7_wire_on");
    // The entrance sets the same flag when its copy of the part is taken, so the part cannot be
    // collected twice.
    if (GetGlobalFlag("ch7_bottle2_finded") > 0) ch7::ShowNode(this, kBottlePart, false);

    ch7::ShowNode(this, "bg_close box", !boxOpened_);
    if (!fire1Out_) Burn(this, "bg_fire1", "ch7_elevator_ctl_1");
    if (!secondFireOut_) Burn(this, "bg_fire2", "ch7_elevator_ctl_0");
    if (!fire2Out_) Burn(this, "bg_fire3", "ch7_elevator_ctl");
    // With only the first fire out, "bg_fire1" is hidden, the other two burn and the corridor zone
    // stays away.
    ch7::ShowNode(this, "bg_fire1", !fire1Out_);
    ch7::ShowNode(this, "bg_fire2", !secondFireOut_);
    ch7::ShowNode(this, "bg_fire3", !fire2Out_);
    ch7::ShowNode(this, "zone_extinguisher", !fire1Out_);
    ch7::ShowNode(this, "zone_corridor", secondFireOut_);

    if (!lampsOn_) {
        ch7::NotYet(this, "item_ch7_lamp_index5_5");
        ch7::NotYet(this, "item_ch7_lamp_index4_5");
    }
    if (PanelControl* bottle = FindNode(kBottlePart)) RemoveHighlight(bottle, false);
    // PutOutFirst lifts this within the same visit by setting the node's value to 1.
    if (!fire1Out_) ch7::NotYet(this, kExtinguisher);

    // The flame zones and the way to the box exclude each other. PutOutLast makes the same switch
    // during play, so a change here belongs there too.
    ch7::ShowNode(this, kFireZone, !fire2Out_);
    ch7::ShowNode(this, kPartsZone, !fire2Out_);
    ch7::ShowNode(this, kBoxWay, fire2Out_);
    if (fire2Out_) ch7::Highlight(this, kBoxWay);
    if (!fire2Out_) ch7::Loop(this, "ch7_fire", 0.7f);
}

bool qhAdvCh7_Elevator::PickUpItem(TransformNode* item) {
    if (ch7::Named(item, kBottlePart)) SetGlobalFlag("ch7_bottle2_finded", 1);
    if (ch7::Named(item, kExtinguisher)) SetGlobalFlag("ch7_fire_extinguisher_finded", 1);
    const bool picked = qhAdventure::PickUpItem(item);
    // Runs after the base has dealt with the part, whatever it answered; that answer is kept for
    // the caller.
    ch7::SettleWholeItems();
    return picked;
}

bool qhAdvCh7_Elevator::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (held) {
        // The parts lie in the flames: what is used there goes on the fire.
        const bool onFire = ch7::Named(zone, kFireZone) || ch7::Named(zone, kPartsZone);
        // A refused item, wrong in kind or used out of turn, still reaches the base below. LookAt
        // is not asked while something is held.
        if (onFire && UseOnFire(held)) return true;
    } else if (LookAt(zone)) {
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh7_Elevator::UseOnFire(TransformNode* held) {
    // The bottle works on the first fire alone. The extinguisher needs that one out, then takes
    // the second on one use and the third on the next; a further use returns false. While the
    // second burns, the third cannot be reached.
    if (ch7::Named(held, "ch7_bottle")) return !fire1Out_ && PutOutFirst();
    if (!ch7::Named(held, "ch7_fire_extinguisher")) return false;
    if (!secondFireOut_) return fire1Out_ && PutOutSecond();
    return !fire2Out_ && PutOutLast();
}

bool qhAdvCh7_Elevator::PutOutFirst() {
    fire1Out_ = true;
    SetGlobalFlag("ch7_fire1_off", 1);
    // The picture only fades here; the next Enter hides it by the flag. Input stays locked for as
    // long as the fade runs.
    ch7::PlayOn(this, "bg_fire1", "fadeout", kFadeSeconds);
    LockInputFor(kFadeSeconds);
    ReleaseHeldItem(false);
    if (PanelControl* extinguisher = FindNode(kExtinguisher)) extinguisher->SetValue(1);
    ch7::Sound("ch7_fire_water");
    return true;
}

bool qhAdvCh7_Elevator::PutOutSecond() {
    secondFireOut_ = true;
    ch7::SetOwnFlag(this, "m_fire2_off", 1);
    ch7::PlayOn(this, "bg_fire2", "fadeout", kFadeSeconds);
    LockInputFor(kFadeSeconds);
    // The extinguisher stays in hand for the last fire.
    ch7::Sound("ch7_fire_extinguisher");
    return true;
}

bool qhAdvCh7_Elevator::PutOutLast() {
    fire2Out_ = true;
    // Other scenes read this flag too: the entrance for its second fire's flames, and the
    // entrance, lamp and table search for whether to loop the fire sound.
    SetGlobalFlag("ch7_fire2_off", 1);
    ch7::PlayOn(this, "bg_fire3", "fadeout", kFadeSeconds);
    LockInputFor(kFadeSeconds);
    ReleaseHeldItem(false);
    ch7::ShowNode(this, kFireZone, false);
    ch7::ShowNode(this, kPartsZone, false);
    ch7::Sound("ch7_fire_extinguisher");
    // Ends the loop that Enter started; later visits no longer start it.
    StopLoopSound("ch7_fire");
    ch7::ShowNode(this, kBoxWay, true);
    ch7::Highlight(this, kBoxWay);
    qhDiary* diary = qhDiary::Instance();
    // The entrance's clue is settled here because that scene cannot put out its own fires.
    diary->DeactivateClue(kEntranceClue, true);
    diary->DeactivateClue(kElevatorClue, true);
    diary->ActivateClue(kBoxClue);
    return true;
}

bool qhAdvCh7_Elevator::LookAt(TransformNode* zone) {
    if (ch7::Named(zone, kFireZone)) {
        if (!fire1Out_) {
            // The bottle's silhouette is shown by its second part.
            ch7::Need("ch7_bottle_index2_5");
            ShowHintText("$ID_CH7_Elevator_Fire1", 2, true);
            return true;
        }
        if (!secondFireOut_) {
            ch7::Need("ch7_fire_extinguisher");
            ShowHintText("$ID_CH7_Elevator_Fire2", 2, true);
            return true;
        }
        // With two fires out there is no hint left to give, so the click goes on to the base.
        return false;
    }
    if (ch7::Named(zone, kPartsZone)) {
        if (fire2Out_) return false;
        ShowHintText("$ID_CH7_Elevator_Parts", 2, true);
        return true;
    }
    if (ch7::Named(zone, "zone_corridor")) {
        ShowHintText(fire2Out_ ? "$ID_CH7_Elevator_Corridor" : "$ID_CH7_Elevator_Fire2", 2, true);
        return true;
    }
    if (ch7::Named(zone, "zone_extinguisher")) {
        // PutOutFirst leaves this zone in place until the next entry, so the member decides
        // whether the text still applies.
        if (fire1Out_) return false;
        ShowHintText("$ID_CH7_Elevator_Extinguisher", 3, true);
        return true;
    }
    if (ch7::Named(zone, "zone_lift")) {
        ShowHintText(fire2Out_ ? "$ID_CH7_Elevator_Lift" : "$ID_CH7_Elevator_LiftFire", 2, true);
        return true;
    }
    // The base then goes to the box.
    if (ch7::Named(zone, kBoxWay) && fire2Out_) ch7::Unhighlight(this, zone);
    return false;
}

void qhAdvCh7_Elevator::StartTalismanMovie(int32_t) {
    qhGameManager* manager = qhGameManager::Instance();
    // Enter's block has about half a second left at this point, so it is lifted before the movie
    // starts.
    manager->UnblockInput();
    // The movie's chain plays on through chapter 6's movies into "Cell".
    manager->StartMovie("Main_talisman", GetChapter(), true, true);
    if (qhUnique* player = qhUnique::Current()) player->SetLocation("Cell", 6);
}
