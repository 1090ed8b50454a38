/*
 * Runs a cover held by seven screws, then hands over to a search or a minigame. Each screw has a
 * stored flag and a place in screwOut_, loaded on entry; ClickScrew marks one as out and, when
 * none is left, stores the box as opened and lets the last screw's animation end in OnCoverRolled,
 * which starts the minigame. Entering an opened box skips the screws and goes straight on.
 */
#include "scenes/ch1/LockBox.h"

#include <cctype>
#include <cstring>

#include "audio/SoundManager.h"
#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "scene/TransformNode.h"
#include "scenes/ch1/Chapter1.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeLockBox() { return new qhAdvCh1_LockBox(); }

SceneClassRegistration s_qhAdvCh1_LockBox("qhAdvCh1_LockBox", &MakeLockBox);

qhGameManager* Manager() { return qhGameManager::Instance(); }

const char kScrewZone[] = "zone_screw_";

void HideWhenDone(TransformNode* node) {
    if (node) node->SetVisible(false);
}

}  // namespace

// Returns 0 for a name without a usable screw number: "zone_screw_7" gives 7, while
// "zone_screw_12" and "zone_screw_" give 0.
int32_t qhAdvCh1_LockBox::ScrewOfZone(const char* name) {
    const char* at = name ? std::strstr(name, kScrewZone) : nullptr;
    if (!at) return 0;
    // sizeof counts the closing zero, so 12 - 1 steps over the 11 characters of the prefix.
    const char* number = at + sizeof kScrewZone - 1;
    // Only a number the parser reads as written: no sign, no 32-bit wrap.
    size_t digits = 0;
    while (std::isdigit(static_cast<unsigned char>(number[digits]))) ++digits;
    // Nine digits reach 999999999 at most, which still fits in 32 bits; ten might not.
    if (digits == 0 || digits > 9) return 0;
    const int32_t n = StrToInt(number);
    return n >= 1 && n <= 7 ? n : 0;
}

void qhAdvCh1_LockBox::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    const int32_t searchState = GetGlobalFlag("ch1_EntranceHO1_finished");
    opened_ = GetGlobalFlag("ch1_LockBox_opened") > 0;
    if (opened_) {
        // Only 0 leads to the search: EntranceHO writes 0 on entry and 1 when done, so a search
        // left halfway is resumed, and any other value starts the minigame.
        const bool search = searchState == 0;
        // The lambda captures two values and not this, so it doesn't need the scene to be alive
        // when it runs.
        shorthand::StartUnderPause("lock box", search ? "EntranceHO" : "LockBox", [search, chapter] {
            qhGameManager* manager = qhGameManager::Instance();
            return search ? manager->StartAdventure("EntranceHO", chapter, false)
                          : manager->StartMinigame("LockBox", chapter, false);
        });
        return;
    }
    ch1::ShowNode(this, "bg_Layer 1", true);
    // Screws are numbered from 1, as in their node and flag names, so index 0 of screwOut_ goes
    // unused.
    for (int32_t n = 1; n <= 7; ++n) {
        const std::string flag = StrFormat("screw%i", n);
        const std::string screw = StrFormat("bg_screw%i", n);
        screwOut_[n] = GetSceneFlag(flag.c_str()) > 0;
        ch1::ShowNode(this, screw.c_str(), !screwOut_[n]);
    }
    SetStage(0);
    PlayLoopSound("rain_wind", 0.3f);
    AddAmbientSoundEvery("bgr_rustle", 30.0f, false, 0.5f);
    AddAmbientSoundEvery("bgr_kids", 60.0f, false, 0.3f);
    AddAmbientSoundEvery("bgr_ScratchFloor", 30.0f, false, 0.5f);
    AddStormAmbience(this, 0.3f);
}

// Changes the command after the base has seen it, and only when it leads to "LockBox"; other
// commands keep their own transition.
void qhAdvCh1_LockBox::OnLeave(GameCommand* command) {
    qhAdventure::OnLeave(command);
    if (!command || command->argument != "LockBox") return;
    command->kind = GameCommand::KIND_CROSS_FADE;
    command->duration = 1.0f;
}

bool qhAdvCh1_LockBox::OnZoneClick(TransformNode* zone, TransformNode* held) {
    const char* name = zone ? zone->GetName() : nullptr;
    if (name && std::strstr(name, kScrewZone)) {
        const int32_t n = ScrewOfZone(name);
        // A zone of no screw is the base's.
        if (n == 0) return qhAdventure::OnZoneClick(zone, held);
        // False means the screw had no use for the click, which then goes on to the door's test
        // and the base.
        if (ClickScrew(n, held)) return true;
    }
    if (!held && name && std::strstr(name, "zone_door")) {
        ShowHintText("$ID_CH1_LOCKBOX_DOOR", 2, true);
        qhDiary::Instance()->ActivateClue(1);
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}

// With an empty hand a screw still in place asks for the screwdriver, and an empty hole returns
// false. In hand, only the screwdriver counts; on an empty hole it uses the click up with no
// second animation or sound.
bool qhAdvCh1_LockBox::ClickScrew(int32_t n, TransformNode* held) {
    if (!held) {
        if (screwOut_[n]) return false;
        qhInventory::Instance()->AddNeeded("ch1_Screwdriver");
        ShowHintText("$ID_CH1_LOCKBOX_VINT", 2, true);
        qhDiary::Instance()->ActivateClue(1);
        return true;
    }
    if (!ch1::Named(held, "ch1_Screwdriver")) return false;
    if (screwOut_[n]) return true;
    screwOut_[n] = true;
    const std::string flag = StrFormat("screw%i", n);
    const std::string screwName = StrFormat("bg_screw%i", n);
    SetLevelFlag(flag.c_str(), 1, GetSceneName().c_str(), GetChapter());
    PanelControl* screw = FindNode(screwName.c_str());
    // Asked after this screw is marked: with six already out, the seventh makes it true.
    if (AllScrewsOut()) {
        // Stored before the animation starts, so leaving in the middle of it still finds the box
        // opened on the next entry.
        SetGlobalFlag("ch1_LockBox_opened", 1);
        opened_ = true;
        // The screwdriver is used up.
        ReleaseHeldItem(false);
        TransformNode::PlayAnimationMemberNotify(screw, "roll_screw", &qhAdvCh1_LockBox::OnCoverRolled, this);
    } else if (screw) {
        screw->PlayAnimationDefaultNotify("roll_screw", &HideWhenDone);
    }
    PlaySoundEffect("ch1_screwdriver", -1.0f);
    return true;
}

bool qhAdvCh1_LockBox::AllScrewsOut() const {
    for (int32_t n = 1; n <= 7; ++n)
        if (!screwOut_[n]) return false;
    return true;
}

void qhAdvCh1_LockBox::OnCoverRolled(TransformNode* node) {
    // Taken before the minigame starts, so that Get() can tell afterwards whether the node still
    // exists.
    ref<TransformNode> screw(node);
    // Leaving may close this scene's panel, and the screw with it.
    Manager()->StartMinigame("LockBox", GetChapter(), true);
    PlaySoundEffect("ch1_cover", -1.0f);
    if (TransformNode* live = screw.Get()) live->SetVisible(false);
}
