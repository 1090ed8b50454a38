/*
 * Runs a door held by screws that come out with the knife, one saved flag for each. Enter restores
 * the screws from those flags, or skips them and starts the blocks minigame if the door is already
 * open. Clicks go through ScrewOfZone to ClickScrew, which opens the door and starts the same
 * minigame once the last screw is out.
 */
#include "scenes/ch6/Lock.h"

#include <cctype>
#include <cstring>

#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "scene/TransformNode.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeLock() { return new qhAdvCh6_Lock(); }

SceneClassRegistration s_qhAdvCh6_Lock("qhAdvCh6_Lock", &MakeLock);

constexpr char kScrewZone[] = "zone_screw_";
constexpr const char* kBlocks = "TemplePrison";

void HideWhenDone(TransformNode* node) {
    if (node) node->SetVisible(false);
}

}  // namespace

int32_t qhAdvCh6_Lock::ScrewOfZone(const char* name) {
    const char* at = name ? std::strstr(name, kScrewZone) : nullptr;
    if (!at) return -1;
    // sizeof counts the closing null, hence the -1: in "zone_screw_3" it is 12, and 11 characters
    // on stands the "3".
    const char* number = at + sizeof kScrewZone - 1;
    // Only a number the parser reads as written: no sign, no 32-bit wrap.
    size_t digits = 0;
    while (std::isdigit(static_cast<unsigned char>(number[digits]))) ++digits;
    // Nine digits reach 999999999 at most, which fits in an int32_t; ten might not.
    if (digits == 0 || digits > 9) return -1;
    const int32_t n = StrToInt(number);
    return n >= 0 && n < kScrews ? n : -1;
}

void qhAdvCh6_Lock::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    doorOpened_ = GetSceneFlag("m_door_opened") > 0;
    if (doorOpened_) {
        StartBlocks();
        return;
    }
    ch6::ShowNode(this, "bg_closed", true);
    for (int32_t n = 0; n < kScrews; ++n) {
        screwOut_[n] = GetSceneFlag(StrFormat("screw_%i", n)) > 0;
        ch6::ShowNode(this, StrFormat("zone_screw_%i", n), !screwOut_[n]);
        ch6::ShowNode(this, StrFormat("bg_screw_%i", n), !screwOut_[n]);
    }
}

void qhAdvCh6_Lock::StartBlocks() {
    const int32_t chapter = GetChapter();
    // The callback holds the chapter by value and not the scene, so it does not depend on this
    // object when it runs.
    shorthand::StartUnderPause("lock", kBlocks, [chapter] {
        return qhGameManager::Instance()->StartMinigame(kBlocks, chapter, false);
    });
}

// The base goes first, so the one-second cross fade set here has the last word, and only for the
// way to the blocks.
void qhAdvCh6_Lock::OnLeave(GameCommand* command) {
    qhAdvCh6::OnLeave(command);
    if (!command || command->argument != kBlocks) return;
    command->kind = GameCommand::KIND_CROSS_FADE;
    command->duration = 1.0f;
}

bool qhAdvCh6_Lock::OnZoneClick(TransformNode* zone, TransformNode* held) {
    const char* name = zone ? zone->GetName() : nullptr;
    if (name && std::strstr(name, kScrewZone)) {
        const int32_t n = ScrewOfZone(name);
        // A zone of no screw is the base's.
        if (n >= 0 && ClickScrew(n, held)) return true;
        return qhAdvCh6::OnZoneClick(zone, held);
    }
    if (!held && name && std::strstr(name, "zone_lock")) {
        ShowTutorialText("$ID_CH6_Lock_Lock");
        return true;
    }
    return qhAdvCh6::OnZoneClick(zone, held);
}

bool qhAdvCh6_Lock::ClickScrew(int32_t n, TransformNode* held) {
    if (!held) {
        if (screwOut_[n]) return false;
        ch6::Need("ch6knife");
        ShowHintText("$ID_CH6_Lock_screw", 3, true);
        return true;
    }
    if (!ch6::Named(held, "ch6knife")) return false;
    // A screw already out skips this step, so its flag, animation and sound are not repeated, yet
    // the knife's click still counts as handled.
    if (!screwOut_[n]) {
        screwOut_[n] = true;
        ch6::SetOwnFlag(this, StrFormat("screw_%i", n), 1);
        if (PanelControl* screw = FindNode(StrFormat("bg_screw_%i", n)))
            screw->PlayAnimationDefaultNotify("roll_screw", &HideWhenDone);
        ch6::Sound("ch1_screwdriver");
    }
    // doorOpened_ lets the knife be released and the minigame started only once, even if an empty
    // screw hole is clicked again.
    if (AllScrewsOut() && !doorOpened_) {
        ch6::SetOwnFlag(this, "m_door_opened", 1);
        // The knife is used up.
        ReleaseHeldItem(false);
        doorOpened_ = true;
        qhGameManager::Instance()->StartMinigame(kBlocks, GetChapter(), true);
        ch6::Sound("ch1_cover");
    }
    return true;
}

bool qhAdvCh6_Lock::AllScrewsOut() const {
    for (bool out : screwOut_)
        if (!out) return false;
    return true;
}
