/*
 * Brings the hall into line with the lock box's progress. Entry reads the flags, then places the
 * boards, then shows the ways; the order matters because placing the boards can set doorOpened_,
 * which decides whether the corridor's way is shown. Clicks use the same member to tell a blocked
 * door from an open one.
 */
#include "scenes/ch1/Entrance.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "scenes/ch1/Chapter1.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeEntrance() { return new qhAdvCh1_Entrance(); }

SceneClassRegistration s_qhAdvCh1_Entrance("qhAdvCh1_Entrance", &MakeEntrance);

}  // namespace

void qhAdvCh1_Entrance::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    // Set before ShowWays, which highlights the way to the wardrobe only while this flag is above
    // 0 and the search there isn't finished.
    SetGlobalFlag("ch1_GarderobHO1_unloked", 1);
    qhDiary::Instance()->ActivateClue(0);
    // In "Nightmare" the stage stays -1, so this is asked again on every entry.
    if (GetStage() == -1 && !ch1::IsNightmare()) {
        SetStage(0);
        StartTutorial("Tutorial3");
        qhGameManager::Instance()->PlayChapterMusic(chapter, true);
    }
    const bool lockBoxFinished = GetGlobalFlag("ch1_LockBox_finished") > 0;
    doorOpened_ = GetSceneFlag("m_door_opened") > 0;
    PlaceBoards(lockBoxFinished);
    ShowWays(lockBoxFinished);
    PlayLoopSound("rain_wind", 0.4f);
    AddAmbientSoundEvery("bgr_rustle", 30.0f, false, -1.0f);
    AddAmbientSoundEvery("bgr_kids", 60.0f, false, 0.3f);
    AddAmbientSoundEvery("bgr_ScratchFloor", 30.0f, false, -1.0f);
    AddStormAmbience(this, 0.3f);
}

// Three cases: box unsolved and door shut, the boards stand; box solved and door still shut, they
// slide away once and the opening is stored; door opened earlier, they are hidden from the start.
void qhAdvCh1_Entrance::PlaceBoards(bool lockBoxFinished) {
    if (lockBoxFinished && !doorOpened_) {
        // The first entry after the lock box was solved.
        doorOpened_ = true;
        SetLevelFlag("m_door_opened", 1, GetSceneName().c_str(), GetChapter());
        if (PanelControl* board = FindNode("bg_boardA")) board->MoveInTime(math::vector2(325.0f, 220.0f), 3.0f);
        if (PanelControl* board = FindNode("bg_boardB")) board->MoveInTime(math::vector2(640.0f, 326.0f), 3.0f);
        // As long as the boards' slide, so no click lands while they move.
        LockInputFor(3.0f);
        PlaySoundEffect("ch1_entrance", -1.0f);
        qhDiary::Instance()->DeactivateClue(0, true);
        return;
    }
    ch1::ShowNode(this, "bg_boardA", !doorOpened_);
    ch1::ShowNode(this, "bg_boardB", !doorOpened_);
}

void qhAdvCh1_Entrance::ShowWays(bool lockBoxFinished) {
    ch1::ShowNode(this, "zone_goto_Corridor", doorOpened_);
    const bool lockBoxOpened = GetGlobalFlag("ch1_LockBox_opened") > 0;
    // The way goes only when the box is both opened and solved. Opened but unsolved, it stays so
    // that the player can return to the puzzle, while the closed box's picture below is already
    // gone.
    ch1::ShowNode(this, "zone_goto_LockBox", !(lockBoxOpened && lockBoxFinished));
    ch1::ShowNode(this, "bg_boxclose", !lockBoxOpened);
    if (GetGlobalFlag("ch1_GarderobHO1_finished") <= 0 && GetGlobalFlag("ch1_GarderobHO1_unloked") > 0)
        HighlightStrong(FindNode("zone_goto_GarderobHO"), true, false, true);
    else
        ch1::ShowNode(this, "zone_goto_GarderobHO", false);
    if (!lockBoxFinished) HighlightObject(FindNode("zone_goto_LockBox"), false, false, false);
    HighlightObject(FindNode("zone_goto_Corridor"), false, true, false);
}

bool qhAdvCh1_Entrance::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (ch1::Named(zone, "zone_floor")) {
            ShowTutorialText("$ID_CH1_ENTRANCE_FLOOR");
            return true;
        }
        if (ch1::Named(zone, "zone_cobweb")) {
            ShowHintText("$ID_CH1_ENTRANCE_COBWEB", 2, true);
            return true;
        }
        // Hidden while boarded up, the way still takes the click.
        if (ch1::Named(zone, "zone_goto_Corridor") && !doorOpened_) {
            RemoveHighlight(zone, true);
            ShowHintText("$ID_CH1_ENTRANCE_DOOR", 2, true);
            return true;
        }
    }
    return qhAdventure::OnZoneClick(zone, held);
}
