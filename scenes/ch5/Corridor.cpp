/*
 * Sets the corridor out from the global flags on entry and keeps it in step as the player returns
 * from the stand, talks or opens the door. The stage is below 1 until the key talk starts, 1 while
 * it runs and 2 once its end has given the key. Both Enter and OnResume can start that talk, and
 * OnDialogEnd reads the stage to tell it from the reminder. Of the mirrored flags, standComplete_
 * is read again on resume, while doorOpened_ is set along with its flag when the key is used.
 */
#include "scenes/ch5/Corridor.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "scenes/ch5/Chapter5.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeCorridor() { return new qhAdvCh5_Corridor(); }

SceneClassRegistration s_qhAdvCh5_Corridor("qhAdvCh5_Corridor", &MakeCorridor);

// The cursor kind the opened office door shows on hover.
constexpr int32_t kOpenDoorCursor = 12;

// Stages: the stand not yet full (-1, or 0 once the cleaner has talked),
// the key talk running, the key given.
constexpr int32_t kKeyTalk = 1;
constexpr int32_t kKeyGiven = 2;

}  // namespace

void qhAdvCh5_Corridor::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    maskPainted_ = GetGlobalFlag("ch5_Mask_Painted") > 0;
    standComplete_ = GetGlobalFlag("ch5_stand_complete") > 0;
    doorOpened_ = GetGlobalFlag("ch5_door_opened") > 0;

    ch5::ShowNode(this, "bg_closeright", !doorOpened_);
    PanelControl* office = FindNode("zone_goto_Office");
    if (office && doorOpened_) office->SetValue(kOpenDoorCursor);
    // Hidden while locked, it still takes the click that asks for the key.
    ch5::ShowNode(this, "zone_goto_Office", doorOpened_);
    ch5::ShowNode(this, "bg_masck_crash", !maskPainted_);
    ch5::ShowNode(this, "zone_gomini_Boardzoom", !standComplete_);
    ch5::ShowNode(this, "zone_gomg_MuseumCorridor", !maskPainted_);

    RefreshStand();
    // Once he has given the key he is gone, and his zone with him.
    ch5::ShowNode(this, "bg_cleaner_big", GetStage() < kKeyGiven);
    ch5::ShowNode(this, "zone_cleaner", GetStage() < kKeyGiven);
    if (!maskPainted_) HighlightObject(FindNode("zone_gomg_MuseumCorridor"), false, false, false);
    ShowStorageWay();
    HighlightObject(office, false, true, false);
    // Last, as it reads the standComplete_ loaded above and fades out the cleaner, whose picture
    // has to be shown first.
    StartKeyDialogWhenDue();
}

void qhAdvCh5_Corridor::ShowStorageWay() {
    SetGlobalFlag("ch1_StorageHO1_unloked", 1);
    // With the first search's unlock flag just set, only its finished flag counts here. The second
    // search needs both of its own: with the first finished and the second not unlocked, neither
    // is open and the way is hidden.
    const bool firstOpen = GetGlobalFlag("ch1_StorageHO1_finished") <= 0 && GetGlobalFlag("ch1_StorageHO1_unloked") > 0;
    const bool secondOpen =
        GetGlobalFlag("ch1_StorageHO2_finished") <= 0 && GetGlobalFlag("ch1_StorageHO2_unloked") > 0;
    if (firstOpen || secondOpen) {
        // Strong only once the entrance hall has been seen; otherwise left as it is.
        if (GetGlobalFlag("ch1_StorageHO1_highlight") > 0)
            HighlightStrong(FindNode("zone_goto_Storage"), true, false, true);
    } else {
        ch5::ShowNode(this, "zone_goto_Storage", false);
    }
}

void qhAdvCh5_Corridor::RefreshStand() {
    ch5::ShowNode(this, "zone_gomini_Boardzoom", !standComplete_);
    // The fades come before ShowWeapons, since a picture still hidden is what marks a weapon as
    // newly hung. A mask just placed is on the stand but unseen, so it fades in; on the next
    // resume it is visible already and stays still.
    for (const ch5::Weapon& weapon : ch5::kWeapons) {
        PanelControl* picture = FindNode(weapon.picture);
        if (picture && ch5::IsOnStand(weapon) && !picture->IsVisible(false))
            picture->PlayAnimation("fadein", 0.5f);
    }
    ch5::ShowWeapons(this);
}

void qhAdvCh5_Corridor::StartKeyDialogWhenDue() {
    // Stage 1 passes this test, so a key talk that never reached its end starts again at the next
    // call.
    if (GetStage() >= kKeyGiven || !standComplete_) return;
    SetStage(kKeyTalk);
    StartDialog("dialog_ch5_3");
    ch5::PlayOn(this, "bg_cleaner_big", "fadeout", 0.3f);
}

void qhAdvCh5_Corridor::OnResume() {
    qhAdventure::OnResume();
    // Read again before the two calls below, which both go by it: the close-up may have set the
    // flag while this scene waited.
    standComplete_ = GetGlobalFlag("ch5_stand_complete") > 0;
    StartKeyDialogWhenDue();
    RefreshStand();
}

void qhAdvCh5_Corridor::OnDialogEnd() {
    ch5::BeginDialogEnd(this);
    if (GetStage() == kKeyTalk) {
        // Stage 2 keeps StartKeyDialogWhenDue from starting the talk again and makes Enter hide
        // the cleaner and his zone.
        SetStage(kKeyGiven);
        ch5::ShowNode(this, "zone_cleaner", false);
        GiveInventoryItem("ch5key", false);
        qhDiary::Instance()->DeactivateClue(1, true);
        qhDiary::Instance()->DeactivateClue(2, true);
    } else {
        // He comes back after his second talk.
        ch5::PlayOn(this, "bg_cleaner_big", "fadeins", 0.3f);
    }
}

bool qhAdvCh5_Corridor::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        // Only the locked door is answered here. Once it is open, clicks on it go on to the base,
        // as does any item other than the key.
        if (ch5::Named(zone, "zone_goto_Office") && !doorOpened_) return KnockOnOfficeDoor(zone);
        if (ch5::Named(zone, "zone_cleaner")) return TalkToCleaner();
    } else if (ch5::Named(zone, "zone_goto_Office") && ch5::Named(held, "ch5key") && !doorOpened_) {
        return OpenOfficeDoor(zone);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh5_Corridor::KnockOnOfficeDoor(TransformNode* zone) {
    RemoveHighlight(zone, true);
    ShowHintText("$ID_CH5_Entrance_Door", 2, true);
    qhInventory::Instance()->AddNeeded("ch5key");
    PlaySoundEffect("ch3_doorclose", -1.0f);
    return true;
}

bool qhAdvCh5_Corridor::OpenOfficeDoor(TransformNode* zone) {
    RemoveHighlight(zone, true);
    // The member serves the clicks of this visit, the flag the next Enter; both change together.
    doorOpened_ = true;
    SetGlobalFlag("ch5_door_opened", 1);
    // The key is used up.
    ReleaseHeldItem(false);
    PlaySoundEffect("ch4_key", -1.0f);
    PlaySoundEffect("ch4_door", -1.0f);
    ch5::PlayOn(this, "bg_closeright", "fadeout", 0.5f);
    // Enter hid this zone while the door was locked, so it is shown now, with the same cursor that
    // Enter gives an opened door.
    zone->SetVisible(true);
    zone->SetValue(kOpenDoorCursor);
    qhDiary::Instance()->DeactivateClue(0, true);
    return true;
}

bool qhAdvCh5_Corridor::TalkToCleaner() {
    if (GetStage() < kKeyTalk) {
        // The seen count is not saved: after a restart he says it again.
        if (GetSeenCount("dialog_ch5_2") < 0) {
            StartDialog(ch5::CleanersReminderDialog());
            // Stage 0 is still below the key talk's, so the end of this dialog brings him back
            // into view and gives no key.
            SetStage(0);
            ch5::PlayOn(this, "bg_cleaner_big", "fadeout", 0.3f);
        }
        // Counted under this one name even when the reminder chosen was dialog_ch5_4, so after
        // either of them a further click starts nothing.
        SetSeenCount("dialog_ch5_2", 1);
    }
    return true;
}
