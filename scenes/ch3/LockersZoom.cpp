/*
 * Keeps the lock's four digits in digit_, and the pictures follow that array through ShowDigit.
 * Enter loads the code and the stored digits; a click goes from OnZoneClick to TurnRing, which
 * advances one digit, redraws it and compares all four with code_. A match starts the cover's
 * fade, and OnLockOpened closes the frame when it ends. OnPaneDestroy writes the digits to the
 * same flags Enter reads.
 */
#include "scenes/ch3/LockersZoom.h"

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "platform/base/Crt.h"
#include "scene/SpriteAnim.h"
#include "scenes/ch3/Chapter3.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeLockersZoom() { return new qhAdvCh3_LockersZoom(); }

SceneClassRegistration s_qhAdvCh3_LockersZoom("qhAdvCh3_LockersZoom", &MakeLockersZoom);

constexpr const char* kRingZone = "zone_dg_";
// The length of "zone_dg_"; the two must change together, as the ring's number is read right after
// the prefix.
constexpr size_t kRingZoneLength = 8;
constexpr const char* kCover = "bg_Layer 15";
constexpr int32_t kDigitCount = 10;

std::string Numbered(const char* pattern, int32_t i) { return StrFormat(pattern, i); }

}  // namespace

void qhAdvCh3_LockersZoom::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    code_ = GetGlobalFlag("ch3_code");
    codeUnlocked_ = GetGlobalFlag("ch3_unlock_code") > 0;
    for (int32_t i = 1; i <= kRings; ++i) {
        const size_t at = static_cast<size_t>(i - 1);
        // 0 is a real digit, so a negative value stands for none stored: 7 stays 7, 12 is logged
        // and turned into -1, and -1 is replaced by a random digit from 0 to 9.
        int32_t shown = GetSceneFlag(Numbered("vint%i", i).c_str());
        if (shown >= kDigitCount) {
            LogPrintf("LockersZoom: stored digit %i of ring %i is no digit; the ring shows a drawn one", shown, i);
            shown = -1;
        }
        digit_[at] = shown >= 0 ? shown : platform::Rand() % kDigitCount;
        digits_[at] = FindNode(Numbered("bg_digits_%i", i).c_str());
        rings_[at] = FindNode(Numbered("bg_movie_ring_%i", i).c_str());
        // Left playing, the frames would run on and leave the digit that ShowDigit sets.
        if (PanelControl* digits = digits_[at].Get()) digits->SetFrameAnimationsPlaying(false);
        if (PanelControl* ring = rings_[at].Get()) ring->SetVisible(false);
        ShowDigit(i);
    }
    SetStage(0);
}

int32_t qhAdvCh3_LockersZoom::GetDigit(int32_t ring) const {
    if (ring < 1 || ring > kRings) return -1;
    return digit_[static_cast<size_t>(ring - 1)];
}

// The ring must be 1..kRings, which is not checked here: Enter's loop and the test in OnZoneClick
// keep to it. A ring without its picture still turns and counts in the code.
void qhAdvCh3_LockersZoom::ShowDigit(int32_t ring) {
    PanelControl* digits = digits_[static_cast<size_t>(ring - 1)].Get();
    if (!digits) return;
    // Frame d of the digits' animation shows the digit d.
    if (auto* frames = dynamic_cast<SpriteAnim*>(digits->GetSprite(0)))
        frames->SetFrame(static_cast<uint32_t>(digit_[static_cast<size_t>(ring - 1)]));
}

bool qhAdvCh3_LockersZoom::OnZoneClick(TransformNode* zone, TransformNode* held) {
    const std::string name = zone && zone->GetName() ? zone->GetName() : "";
    const size_t at = name.find(kRingZone);
    if (!held && at != std::string::npos) {
        // The number after the prefix names the ring; any other is no ring.
        const int32_t ring = StrToInt(name.c_str() + at + kRingZoneLength);
        if (ring >= 1 && ring <= kRings) return TurnRing(ring);
        LogPrintf("LockersZoom: \"%s\" names no ring (1..%i); left to the scene", name.c_str(), kRings);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

// Takes a ring already checked to be 1..kRings, and uses up the click even while the lock refuses
// to turn. Ring 1 holds the thousands and ring 4 the ones: 3, 0, 7, 2 read as 3072, and a code of
// 42 is met by 0, 0, 4, 2.
bool qhAdvCh3_LockersZoom::TurnRing(int32_t ring) {
    if (!codeUnlocked_) {
        ShowTutorialText("$ID_CH3_Lock_locked");
        return true;
    }
    const size_t at = static_cast<size_t>(ring - 1);
    digit_[at] = (digit_[at] + 1) % kDigitCount;
    ShowDigit(ring);
    if (PanelControl* turning = rings_[at].Get()) turning->PlayAnimation("hide", 0.1f);
    PlaySoundEffect("ch3_ring", -1.0f);
    // Checked after every turn: the lock opens on the turn that completes
    // the number, whichever ring that is.
    if (digit_[0] * 1000 + digit_[1] * 100 + digit_[2] * 10 + digit_[3] == code_) {
        PlaySoundEffect("ch3_lock_off", -1.0f);
        TransformNode* cover = FindNode(kCover);
        if (!cover || !PlayAnimationByNameThen(cover, "fadeout", 0.5f, &qhAdvCh3_LockersZoom::OnLockOpened, this))
            OnLockOpened(cover);
        // Set on the solving turn, not in the callback, so with the fade running it is stored
        // before the frame closes and "Lockers" looks for it.
        SetGlobalFlag("ch3_code_solved", 1);
    }
    return true;
}

// The argument is null when TurnRing calls this directly for want of a cover, so the cover is
// looked up by name.
void qhAdvCh3_LockersZoom::OnLockOpened(TransformNode*) {
    ch3::ShowNode(this, kCover, false);
    // The close-up ends and "Lockers" resumes.
    if (PaneObject* frame = PanelManager::Instance()->FindPanel("Minigame")) frame->Close(true, true);
}

// Stores every ring, turned or not, so that digits drawn at random on a first look come back on
// the next one.
void qhAdvCh3_LockersZoom::OnPaneDestroy() {
    qhAdventure::OnPaneDestroy();
    // The base has selected this scene's flag map: the digits are stored as
    // they stand, with the close-up's own flags.
    for (int32_t i = 1; i <= kRings; ++i)
        SetSceneFlag(Numbered("vint%i", i).c_str(), digit_[static_cast<size_t>(i - 1)]);
}
