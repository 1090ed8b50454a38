/*
 * Decides on entry whether the chapter is over: with the safe's flag set, Enter starts the fades,
 * locks input and schedules EndChapter, which starts the movie and moves the player on.
 */
#include "scenes/ch1/Seif1.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "game/qhUnique.h"
#include "scenes/ch1/Chapter1.h"

namespace {

qhAdventure* MakeSeif1() { return new qhAdvCh1_Seif1(); }

SceneClassRegistration s_qhAdvCh1_Seif1("qhAdvCh1_Seif1", &MakeSeif1);

}  // namespace

void qhAdvCh1_Seif1::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    ch1::ShowNode(this, "valveB", GetGlobalFlag("ch1_handle_on") > 0);
    safeOpen_ = GetGlobalFlag("ch1_seif_open") > 0;
    if (safeOpen_) {
        for (const char* name : {"bg_safeclosed", "valveA", "valveB"}) ch1::PlayOn(this, name, "fadeout", 1.0f);
        // The lock of 1.5 s outlasts the call due at 1.0 s, so no click can come between the fades
        // and the ending.
        LockInputFor(1.5f);
        qhGameManager::Instance()->CallLater(1.0f, GetChapter(), &qhAdvCh1_Seif1::EndChapter, this);
    }
    ch1::AddSafeAmbience(this);
}

void qhAdvCh1_Seif1::EndChapter(int32_t chapter) {
    // The movie's end plays the next chapter's opening movie and enters its
    // first scene (the game manager's story order).
    qhGameManager::Instance()->StartMovie("Main_Photos of QH", chapter, true, true);
    // Set as soon as the movie is started, not at its end; skipped when there is no current
    // player.
    if (qhUnique* player = qhUnique::Current()) player->SetLocation("Hall", 5);
}
