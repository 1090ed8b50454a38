/*
 * Copies the code lock's global flags into members on entry and picks from them what shines and
 * what is hidden. A click on a plain locker gets a hint, and the others go on to the base, which
 * opens the close-up. The close-up sets "ch3_code_solved" itself, so OnResume reads the flags
 * afresh and starts the door's fade, whose end in OnDoorOpened gives the camera.
 */
#include "scenes/ch3/Lockers.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "scenes/ch3/Chapter3.h"

namespace {

qhAdventure* MakeLockers() { return new qhAdvCh3_Lockers(); }

SceneClassRegistration s_qhAdvCh3_Lockers("qhAdvCh3_Lockers", &MakeLockers);

constexpr const char* kLock = "zone_gomini_LockersZoom";
constexpr const char* kStorage = "zone_goto_Storage";
constexpr const char* kDoor = "bg_open_door";
constexpr float kDoorSeconds = 1.0f;
// A little longer than the 1.0 s fade, so input stays blocked until the door has had time to open.
constexpr float kDoorLock = 1.1f;
// The diary's clue of the camera in the locker (learned in "Koridor2"):
// settled as the camera is taken.
constexpr int32_t kCameraClue = 8;

}  // namespace

void qhAdvCh3_Lockers::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    codeUnlocked_ = GetGlobalFlag("ch3_unlock_code") > 0;
    codeSolved_ = GetGlobalFlag("ch3_code_solved") > 0;
    ch3::ShowNode(this, kDoor, codeSolved_);
    if (!codeSolved_ && codeUnlocked_) HighlightObject(FindNode(kLock), false, true, false);
    // The storage way: the first search until it is done; once "Koridor2"
    // has been entered, the second.
    const bool searchDone = GetGlobalFlag("ch3_koridor2_on") > 0 ? GetGlobalFlag("ch3_Storage_HO2_Finished") > 0
                                                                   : GetGlobalFlag("ch3_Storage_HO1_Finished") > 0;
    if (!searchDone) HighlightStrong(FindNode(kStorage), true, true, true);
    else ch3::ShowNode(this, kStorage, false);
    SetStage(0);
}

bool qhAdvCh3_Lockers::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        // Matches part of the name, case included: "zone_lockers" with any ending gets the hint,
        // while "zone_gomini_LockersZoom" does not match and reaches the lock's test below.
        if (zone && std::string(zone->GetName()).find("zone_lockers") != std::string::npos) {
            ShowHintText("$ID_CH3_LOKERS", 2, true);
            return true;
        }
        // The lock stops shining once looked at; the base opens the close-up.
        if (codeUnlocked_ && zone && std::string(zone->GetName()).find(kLock) != std::string::npos)
            RemoveHighlight(zone, true);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

void qhAdvCh3_Lockers::OnResume() {
    // The close-up works with a flag map of its own; this scene's map must be selected again
    // before "ch3_camera_finded" is read below.
    SelectSceneFlags(GetSceneName().c_str(), GetChapter());
    codeSolved_ = GetGlobalFlag("ch3_code_solved") > 0;
    cameraFound_ = ch3::IsSceneSet("ch3_camera_finded");
    ch3::ShowNode(this, kLock, !codeSolved_);
    if (!codeSolved_ || cameraFound_) return;
    ch3::ShowNode(this, kDoor, true);
    TransformNode* door = FindNode(kDoor);
    // If the door is missing or its animation does not start, no callback would come, so the
    // camera is given directly.
    if (!door || !PlayAnimationByNameThen(door, "fadein", kDoorSeconds, &qhAdvCh3_Lockers::OnDoorOpened, this))
        OnDoorOpened(door);
    LockInputFor(kDoorLock);
    PlaySoundEffect("ch3_door", -1.0f);
}

void qhAdvCh3_Lockers::OnDoorOpened(TransformNode*) {
    GiveInventoryItem("Photocamera", false);
    ch3::SetOwnFlag(this, "ch3_camera_finded", 1);
    ch3::ClueDone(kCameraClue);
}
