/*
 * Runs the locked door's puzzle from two flags: the key's place, global because the close-up
 * changes it too, and the scene's own "m_door_opened". Refresh turns them into what is shown,
 * named and highlighted, on entry and again on return from a close-up. Clicks are split by whether
 * an item is held, and steps that change the state write the member and the flag together, so that
 * the next Refresh agrees with what the player saw.
 */
#include "scenes/ch8/Entrance.h"

#include <utility>

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeEntrance() { return new qhAdvCh8_Entrance(); }

SceneClassRegistration s_qhAdvCh8_Entrance("qhAdvCh8_Entrance", &MakeEntrance);

constexpr const char* kCloseup = "zone_gomini_EntranceDoor";
constexpr const char* kLock = "zone_Lock";
constexpr const char* kGrate = "zone_reshetka";
constexpr const char* kGap = "zone_hole";
constexpr const char* kSecretWay = "zone_goto_Secret";
constexpr const char* kOpenDoor = "bg_door open";

// The key's places ("ch8_key_pulled").
constexpr int32_t kInLock = -1;
constexpr int32_t kBehindGrate = 0;
constexpr int32_t kPulledOut = 1;

}  // namespace

void qhAdvCh8_Entrance::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventureCh8::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid() || !GetMainPane()) return;
    ch8::Clue(ch8::kClueDoorLocked);
    SetGlobalFlag("ch8_CaninaHO1_unloked", 1);
    // The stage is set right after, so the music and the opening text belong to the first visit
    // alone.
    if (GetStage() < 0) {
        qhGameManager::Instance()->PlayChapterMusic(chapter, true);
        ch8::Text(this, "$ID_CH8_Ent_Start");
        SetStage(0);
    }
    // The node must be found before Refresh, which may rename it; from then on it is reached
    // through doorZone_, because a search for the close-up's name would fail.
    doorZone_ = FindNode(kCloseup);
    Refresh();
}

void qhAdvCh8_Entrance::Refresh() {
    // A close-up may have selected its own flags, so the scene's are selected again before the
    // read.
    SelectSceneFlags(GetSceneName().c_str(), GetChapter());
    doorOpened_ = GetSceneFlag("m_door_opened") > 0;
    keyState_ = GetGlobalFlag("ch8_key_pulled");
    PanelControl* door = doorZone_.Get();
    if (door) door->SetVisible(!doorOpened_);
    ch8::ShowNode(this, kSecretWay, doorOpened_);
    ch8::ShowNode(this, kOpenDoor, doorOpened_);
    // Holds for 0 and 1 alike: a key behind the grate or already pulled out both make the door a
    // plain lock.
    if (door && !doorOpened_ && keyState_ >= kBehindGrate) {
        door->SetName(kLock);
        door->SetValue(1);
    }
    if (keyState_ == kInLock && door) HighlightObject(door, false, false, false);
    else if (keyState_ == kBehindGrate) ch8::HO(this, kGrate, false, false, false);
}

void qhAdvCh8_Entrance::OnResume() {
    qhAdventureCh8::OnResume();
    // Old highlights go first, since the key may have moved while the close-up was open: the
    // door's mark must then give way to the grate's. Refresh sets the one that fits.
    ch8::Unhighlight(this, kGrate, false);
    if (PanelControl* door = doorZone_.Get()) RemoveHighlight(door, false);
    Refresh();
}

bool qhAdvCh8_Entrance::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // A false from either handler means the click was not used up, and the chapter base gets it.
    if (held ? OnItemClick(zone, held) : OnBareClick(zone)) return true;
    return qhAdventureCh8::OnZoneClick(zone, held);
}

bool qhAdvCh8_Entrance::OnBareClick(TransformNode* zone) {
    if (!doorOpened_ && ch8::Named(zone, kGap)) {
        if (keyState_ == kInLock) ch8::Text(this, "$ID_CH8_Ent_Gap1");
        else if (keyState_ == kBehindGrate) ch8::Text(this, "$ID_CH8_Ent_Gap2");
        else ch8::Text(this, "$ID_CH8_Ent_Gap3");
        return true;
    }
    if (!doorOpened_ && ch8::Named(zone, kGrate)) {
        if (keyState_ == kInLock) {
            ch8::Hint(this, "$ID_CH8_Ent_Ventilation");
        } else if (keyState_ == kBehindGrate) {
            ch8::Text(this, "$ID_CH8_Ent_VentilationKey");
            ch8::Need("ch8_rake");
        } else {
            ch8::Text(this, "$ID_CH8_Ent_VentilationEmpty");
        }
        return true;
    }
    if (keyState_ == kBehindGrate && ch8::Named(zone, kLock)) {
        ch8::Need("ch8_key");
        return true;
    }
    return false;
}

bool qhAdvCh8_Entrance::OnItemClick(TransformNode* zone, TransformNode* held) {
    // The state check makes this work once: afterwards the key's place is 1, so the grate gives no
    // second key. The highlight passes from the grate to the lock.
    if (keyState_ == kBehindGrate && ch8::Named(zone, kGrate) && ch8::Named(held, "ch8_rake")) {
        keyState_ = kPulledOut;
        SetGlobalFlag("ch8_key_pulled", kPulledOut);
        GiveItemFromNode("ch8_key", zone, 0.5f);
        ReleaseHeldItem(false);
        RemoveHighlight(zone, false);
        ch8::HO(this, kLock, false, false, false);
        ch8::Sound("finditem");
        return true;
    }
    // The rake through the grate while nothing lies behind it: a line, and
    // the rake goes back as any refused item does.
    if (keyState_ != kBehindGrate && !doorOpened_ && ch8::Named(zone, kGrate) && ch8::Named(held, "ch8_rake")) {
        ch8::Text(this, "$ID_CH8_Ent_RakeNothing");
        return false;
    }
    // The opened door is shown by hand here, because Refresh does not run until the next entry or
    // resume. The result matches it: lock hidden, open door and way shown.
    if (keyState_ == kPulledOut && ch8::Named(zone, kLock) && ch8::Named(held, "ch8_key")) {
        doorOpened_ = true;
        ch8::SetOwnFlag(this, "m_door_opened", 1);
        ReleaseHeldItem(false);
        ch8::ShowNode(this, kOpenDoor, true);
        ch8::PlayOn(this, kOpenDoor, "fadeins", 0.5f);
        zone->SetVisible(false);
        ch8::ShowNode(this, kSecretWay, true);
        // "Reliquaire" reads this flag to show the way to its first search.
        SetGlobalFlag("ch8_ReliquaireHO1_unloked", 1);
        ch8::ClueDone(ch8::kClueDoorLocked);
        ch8::ClueDone(ch8::kClueKeyBehindGrate);
        RemoveHighlight(zone, false);
        ch8::Sound("ch1_door3");
        return true;
    }
    return false;
}
