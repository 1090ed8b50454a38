/*
 * Runs a door that needs two items before it opens. The lock and the handle each have a stored
 * flag and a member loaded on entry; a click with the fitting item sets both and uses the item up,
 * and an empty-handed click asks for what is missing. The opening itself hangs on an animation:
 * ClickHandle starts the turn and OnHandleTurned, called at its end, either leaves for the next
 * room or turns the handle back.
 */
#include "scenes/ch1/HouseDoor.h"

#include "audio/SoundManager.h"
#include "core/Update.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "scenes/ch1/Chapter1.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeHouseDoor() { return new qhAdvCh1_HouseDoor(); }

SceneClassRegistration s_qhAdvCh1_HouseDoor("qhAdvCh1_HouseDoor", &MakeHouseDoor);

}  // namespace

void qhAdvCh1_HouseDoor::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    qhDiary::Instance()->ActivateClue(2);
    qhDiary::Instance()->ActivateClue(3);
    keyOn_ = GetSceneFlag("m_key_on") > 0;
    handleOn_ = GetSceneFlag("m_handle_on") > 0;
    if (PanelControl* handle = FindNode("bg_handle")) {
        handle->SetVisible(handleOn_);
        handle->SetFrameAnimationMode(true, false);
        // Holds the handle still until TurnHandle plays it.
        handle->SetFrameAnimationsPlaying(false);
    }
    ch1::ShowNode(this, "bg_key_1", keyOn_);
    // This picture appears only while the key is being put in, so it starts hidden even when the
    // key is already there.
    ch1::ShowNode(this, "bg_key_0", false);
    ch1::AddLivingRoomAmbience(this, 0.5f, 0.5f, 0.4f);
}

bool qhAdvCh1_HouseDoor::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (ch1::Named(zone, "zone_lock")) return ClickLock();
        if (ch1::Named(zone, "zone_handle")) return ClickHandle();
    } else if (ch1::Named(zone, "zone_lock") && ch1::Named(held, "ch1_OfficeKey") && !keyOn_) {
        return PutKeyIn(zone);
    } else if (ch1::Named(zone, "zone_handle") && ch1::Named(held, "ch1_Handle") && !handleOn_) {
        return PutHandleOn(zone);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh1_HouseDoor::ClickLock() {
    // With both parts in place the click is used up without text or sound; opening is left to the
    // handle.
    if (keyOn_ && handleOn_) return true;
    if (!keyOn_) {
        qhInventory::Instance()->AddNeeded("ch1_OfficeKey");
        ShowHintText("$ID_CH1_HOUSEDOOR_KEYHOLE", 2, true);
    } else {
        ShowHintText("$ID_CH1_HOUSEDOOR_NEEDHANDLE", 2, true);
    }
    PlaySoundEffect("ch1_door_dis", -1.0f);
    return true;
}

bool qhAdvCh1_HouseDoor::ClickHandle() {
    if (handleOn_) {
        TurnHandle(false, true);
        PlaySoundEffect("ch1_handle", -1.0f);
    } else {
        qhInventory::Instance()->AddNeeded("ch1_Handle");
        ShowHintText("$ID_CH1_HOUSEDOOR_HANDLE", 2, true);
        PlaySoundEffect("ch1_door_dis", -1.0f);
    }
    return true;
}

// The callback is set on every turn, and an empty one replaces the last when notify is false.
// Otherwise the spring back would end in OnHandleTurned again and, without the key, start turn
// after turn.
void qhAdvCh1_HouseDoor::TurnHandle(bool reverse, bool notify) {
    PanelControl* handle = FindNode("bg_handle");
    if (!handle) return;
    handle->SetFrameAnimationsReverse(reverse);
    handle->PlayFrameAnimations(0.0f, true);
    Callback done;
    if (notify) done.SetMember(&qhAdvCh1_HouseDoor::OnHandleTurned, this);
    handle->SetFrameAnimationCallback(done);
}

// The flag and the member are set together: the member serves this visit, the flag the next entry.
bool qhAdvCh1_HouseDoor::PutKeyIn(TransformNode* zone) {
    SetLevelFlag("m_key_on", 1, GetSceneName().c_str(), GetChapter());
    keyOn_ = true;
    ch1::ShowNode(this, "bg_key_0", true);
    ch1::PlayOn(this, "bg_key_0", "hide", 0.5f);
    // "show" only fades: the key in the lock is made visible for it.
    ch1::ShowNode(this, "bg_key_1", true);
    ch1::PlayOn(this, "bg_key_1", "show", 0.5f);
    // The key is used up (the bar's item goes with it; the base sees no held item).
    ReleaseHeldItem(false);
    PlaySoundEffect("ch1_key2", -1.0f);
    return qhAdventure::OnZoneClick(zone, nullptr);
}

bool qhAdvCh1_HouseDoor::PutHandleOn(TransformNode* zone) {
    SetLevelFlag("m_handle_on", 1, GetSceneName().c_str(), GetChapter());
    handleOn_ = true;
    ch1::ShowNode(this, "bg_handle", true);
    ReleaseHeldItem(false);
    PlaySoundEffect("ch1_set_handle", -1.0f);
    // The handle was released above, so the base is given null and not the old pointer.
    return qhAdventure::OnZoneClick(zone, nullptr);
}

// The key is looked up when the turn ends, not when it starts. Without it the path is: forward
// turn with notice, this method, backward turn without notice, rest.
void qhAdvCh1_HouseDoor::OnHandleTurned(TransformNode*) {
    if (keyOn_) {
        // Set before the next scene is started, so the office already counts as opened there.
        SetGlobalFlag("ch1_office_opened", 1);
        qhGameManager::Instance()->StartAdventure("Room1", GetChapter(), true);
        PlaySoundEffect("ch1_door3", -1.0f);
        qhDiary::Instance()->DeactivateClue(2, true);
        return;
    }
    ShowHintText("$ID_CH1_HOUSEDOOR_NEEDKEY", 2, true);
    // The handle springs back.
    TurnHandle(true, false);
    PlaySoundEffect("ch1_handle_back", -1.0f);
}
