#include "scenes/ch4/Corridor.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "scenes/ch4/Chapter4.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeCorridor() { return new qhAdvCh4_Corridor(); }

SceneClassRegistration s_qhAdvCh4_Corridor("qhAdvCh4_Corridor", &MakeCorridor);

constexpr const char* kOffice = "zone_goto_Office";
constexpr const char* kStairs = "zone_goto_Stairs";

// The cursor kind the opened office door shows on hover.
constexpr int32_t kOpenDoorCursor = 12;

// The diary: the locked office door.
constexpr int32_t kDoorClue = 0;

}  // namespace

void qhAdvCh4_Corridor::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    ch4::Clue(kDoorClue);
    doorOpen_ = ch4::IsSceneSet("m_door_opened");
    stairsDown_ = ch4::IsSet("ch4_stair_opened");
    if (GetStage() < 0) {
        qhGameManager::Instance()->PlayChapterMusic(chapter, true);
        SetStage(0);
    }
    SetGlobalFlag("ch1_AtticHO1_unloked", 1);
    // Up the stairs there is nothing left once the attic is searched.
    if (ch4::IsSet("ch1_AtticHO1_finished")) {
        ch4::ShowNode(this, kStairs, false);
    } else if (stairsDown_) {
        HighlightStrong(FindNode(kStairs), true, false, true);
    }
    ch4::ShowNode(this, "bg_stair_open", stairsDown_);
    ch4::ShowNode(this, "bg_dooropen", doorOpen_);
    PanelControl* office = FindNode(kOffice);
    if (office && doorOpen_) office->SetValue(kOpenDoorCursor);
    // The base goes through any shown way whatever is held: hidden while
    // locked, the door still takes the click that asks for the key.
    ch4::ShowNode(this, kOffice, doorOpen_);
    HighlightObject(office, false, true, false);
}

bool qhAdvCh4_Corridor::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // Once the attic is searched the way to the stairs is hidden; they (and
    // the hatch above them) still answer, an item in hand going back.
    if (ch4::Named(zone, kStairs) && !zone->IsVisible(false) && ch4::IsSet("ch1_AtticHO1_finished")) {
        if (held) ReleaseHeldItem(true);
        ShowTutorialText("$ID_CH4_CORRIDOR_ATTIC_DONE");
        return true;
    }
    if (ch4::Named(zone, kOffice) && !doorOpen_) {
        if (!held) return AskForKey(zone);
        if (ch4::Named(held, "ch4key")) return OpenDoor(zone);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh4_Corridor::AskForKey(TransformNode* zone) {
    RemoveHighlight(zone, true);
    ShowHintText("$ID_CH4_ENTRANCE_DOOR", 2, true);
    qhInventory::Instance()->AddNeeded("ch4key");
    return true;
}

bool qhAdvCh4_Corridor::OpenDoor(TransformNode* zone) {
    RemoveHighlight(zone, true);
    ch4::ClueDone(kDoorClue);
    doorOpen_ = true;
    ch4::SetOwnFlag(this, "m_door_opened", 1);
    // The key stays in the lock.
    ReleaseHeldItem(false);
    PlaySoundEffect("ch4_key", -1.0f);
    PlaySoundEffect("ch4_door", -1.0f);
    ch4::ShowNode(this, "bg_dooropen", true);
    ch4::PlayOn(this, "bg_dooropen", "fadein", 0.5f);
    zone->SetVisible(true);
    zone->SetValue(kOpenDoorCursor);
    return true;
}
