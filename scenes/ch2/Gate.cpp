/*
 * Restores the gate from saved flags on entry and turns two clicks into events that happen once:
 * opening the car and the first walk to the manor. Enter copies the flags into members;
 * OnZoneClick tests those members and writes the flag with each change, so a later visit finds the
 * same state. Clicks that match neither event go to the base.
 */
#include "scenes/ch2/Gate.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "scenes/ch2/Chapter2.h"

namespace {

qhAdventure* MakeGate() { return new qhAdvCh2_Gate(); }

SceneClassRegistration s_qhAdvCh2_Gate("qhAdvCh2_Gate", &MakeGate);

}  // namespace

void qhAdvCh2_Gate::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    carOpened_ = ch2::IsSceneSet("m_car_opened");
    // The flag means the first walk is already done, so the member holds its opposite: true while
    // the flag is unset.
    firstTime_ = !ch2::IsSceneSet("m_bfirst_time");
    // A stage below 0 means a first entry; setting it to 0 keeps the text and the music start from
    // repeating.
    if (GetStage() < 0) {
        ShowTutorialText("$ID_CH2_Start");
        qhGameManager::Instance()->PlayChapterMusic(chapter, true);
        SetStage(0);
    }
    ch2::ShowNode(this, "bg_CarOpened", carOpened_);
    ch2::ShowNode(this, "bg_CarClosed", !carOpened_);
    // Set on every entry: the car's search stays open until it is done.
    SetGlobalFlag("ch2_CarHO1_unloked", 1);
    if (!ch2::IsSet("ch2_CarHO1_finished") && ch2::IsSet("ch2_CarHO1_unloked"))
        HighlightStrong(FindNode("zone_goto_CarHO"), true, false, true);
    else
        ch2::ShowNode(this, "zone_goto_CarHO", false);
}

bool qhAdvCh2_Gate::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && firstTime_ && ch2::Named(zone, "zone_goto_ManorFront")) {
        ResetHover();
        // Cleared in the member and in the flag, so the next click on this way, now or on a later
        // visit, goes to the base.
        firstTime_ = false;
        ch2::SetOwnFlag(this, "m_bfirst_time", 1);
        qhGameManager::Instance()->StartMovieThenAdventure("Main_Flashback", GetChapter(), GetChapter(), "ManorFront",
                                                           true, true);
        // ManorFront's Enter reads this flag, restarts the track and clears it.
        SetGlobalFlag("ch2_resume_music", 1);
        return true;
    }
    if (!held && !carOpened_ && ch2::Named(zone, "zone_car")) {
        carOpened_ = true;
        ch2::SetOwnFlag(this, "m_car_opened", 1);
        if (carGivesFlashlight_)
            GiveInventoryItem("fonarik", false);
        else
            ShowHintText("$ID_CH2_Gate_Car", 2, true);
        // bg_CarClosed is not hidden here: the open picture fades in, and the next Enter hides the
        // closed one.
        ch2::ShowNode(this, "bg_CarOpened", true);
        ch2::PlayOn(this, "bg_CarOpened", "fadein", 0.5f);
        // The car's row answers as the base does: the zone is no way, so false.
        return qhAdventure::OnZoneClick(zone, held);
    }
    return qhAdventure::OnZoneClick(zone, held);
}
