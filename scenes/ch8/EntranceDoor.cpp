/*
 * Lets the knife push the key out of the lock and passes the result to "Entrance" through the
 * global flag "ch8_key_pulled". The flag is read on entry and decides whether the key is shown and
 * its zone answers; once it is 0 or more, clicks there go to the chapter base.
 */
#include "scenes/ch8/EntranceDoor.h"

#include <utility>

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"

namespace {

qhAdventure* MakeEntranceDoor() { return new qhAdvCh8_EntranceDoor(); }

SceneClassRegistration s_qhAdvCh8_EntranceDoor("qhAdvCh8_EntranceDoor", &MakeEntranceDoor);

constexpr const char* kKeyZone = "zone_key";
constexpr const char* kKey = "bg_key";
constexpr int32_t kDoorInLock = -1;
constexpr int32_t kPushedOut = 0;

}  // namespace

void qhAdvCh8_EntranceDoor::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventureCh8::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid() || !GetMainPane()) return;
    ch8::Clue(ch8::kClueKeyInLock);
    keyState_ = GetGlobalFlag("ch8_key_pulled");
    if (keyState_ == kDoorInLock) ch8::HO(this, kKeyZone, false, false, false);
    ch8::ShowNode(this, kKey, keyState_ == kDoorInLock);
}

bool qhAdvCh8_EntranceDoor::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (keyState_ == kDoorInLock && ch8::Named(zone, kKeyZone)) {
        if (!held) {
            ch8::Need("ch8_knife");
            ch8::Hint(this, "$ID_CH8_EntD_Key");
            return true;
        }
        if (ch8::Named(held, "ch8_knife")) {
            // Member and flag change together: the member stops a second push in this visit, the
            // flag tells "Entrance" to move its highlight to the grate when it resumes.
            keyState_ = kPushedOut;
            SetGlobalFlag("ch8_key_pulled", kPushedOut);
            ch8::PlayOn(this, kKey, "fadeout", 0.2f);
            // True sends the knife back to the bar.
            ReleaseHeldItem(true);
            ch8::Clue(ch8::kClueKeyBehindGrate);
            ch8::ClueDone(ch8::kClueKeyInLock);
            ch8::Sound("ch1_radio");
            qhGameManager::Instance()->CallLater(0.5f, 0, &qhAdvCh8_EntranceDoor::OnKeyDropped, this);
            return true;
        }
    }
    return qhAdventureCh8::OnZoneClick(zone, held);
}

void qhAdvCh8_EntranceDoor::OnKeyDropped(int32_t) { PlaySoundEffect("ch8_key_drop-00", -1.0f); }
