/*
 * Picks the way that leads on from the manor's front by whether the door was tried, and restarts
 * the music when another scene asked for it.
 */
#include "scenes/ch2/ManorFront.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "scenes/ch2/Chapter2.h"

namespace {

qhAdventure* MakeManorFront() { return new qhAdvCh2_ManorFront(); }

SceneClassRegistration s_qhAdvCh2_ManorFront("qhAdvCh2_ManorFront", &MakeManorFront);

}  // namespace

void qhAdvCh2_ManorFront::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    doorOpened_ = ch2::IsSet("ch2_Door_opened");
    // The flashback's movie stopped the chapter's track.
    if (ch2::IsSet("ch2_resume_music")) qhGameManager::Instance()->PlayChapterMusic(chapter, true);
    // Cleared after the test, so a request restarts the track on one entry only.
    SetGlobalFlag("ch2_resume_music", 0);
    if (doorOpened_) SetGlobalFlag("ch2_ManorHO1_unloked", 1);
    // Exactly one of the two ways is shown.
    ch2::ShowNode(this, "zone_goto_Door", !doorOpened_);
    ch2::ShowNode(this, "zone_goto_Side", doorOpened_);
}
