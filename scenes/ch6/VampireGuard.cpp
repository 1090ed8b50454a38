#include "scenes/ch6/VampireGuard.h"

#include <cstring>

#include "core/Log.h"
#include "game/GameCallbacks.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "platform/base/Crt.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeVampireGuard() { return new qhAdvCh6_VampireGuard(); }

SceneClassRegistration s_qhAdvCh6_VampireGuard("qhAdvCh6_VampireGuard", &MakeVampireGuard);

// The panels' data name this handler: it reaches the guard only while the
// guard is the scene on show.
void OnVampireAnimComplete(PaneObject* panel) {
    auto* guard = dynamic_cast<qhAdvCh6_VampireGuard*>(qhApplication::Instance()->GetCurrentLevel());
    if (guard) guard->OnPanelAnimComplete(panel);
}

GamePanelRegistration animComplete("ch6_Vamp_anim", CallbackTable::PanelAnimComplete, &OnVampireAnimComplete);

constexpr const char* kArmour = "zone_armor";
constexpr const char* kCloseup = "zone_goto_GuardCloseup";
constexpr const char* kLetters = "zone_goto_BloodMG";

constexpr const char* kDrink = "Main_drink";
constexpr const char* kRise = "Main_levitation_to";
constexpr const char* kHover = "Main_levitation_wait";
constexpr const char* kDescend = "Main_levitation_back";
constexpr const char* kDeath = "Main_drink_dead";

// The diary: the armour, learned when looked at, settled when it falls.
constexpr int32_t kArmourClue = 8;
// The diary's clues of the library's book of the vampire (settled by its
// death) and of the legend of the knight (settled as the armour falls),
// learned elsewhere: settled also when learned after.
constexpr int32_t kBookClue = 6;
constexpr int32_t kLegendClue = 10;

// The close-up's cursor: a look while the vampire lives, a hand on its key.
constexpr int32_t kLookCursor = 2;
constexpr int32_t kTakeCursor = 3;

// The descent and death hold the player this long at most; the death's end
// lifts it sooner.
constexpr float kDeathBlock = 20.5f;
// Where the death animation shows the vampire already fallen.
constexpr float kDeadPose = 7.08f;
constexpr float kSecondBurnAfter = 2.55f;
// The vampire drinks again every 8 to 13 s while the armour stands.
constexpr float kDrinkEvery = 8.0f;
constexpr float kDrinkSpread = 5.0f;

bool Is(PaneObject* panel, const char* name) { return panel && std::strcmp(panel->GetName(), name) == 0; }

}  // namespace

void qhAdvCh6_VampireGuard::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    bloodState_ = GetGlobalFlag("ch6_Blood_Translated");
    puzzleDone_ = GetGlobalFlag("ch6_vampire_puzzle_complete") > 0;
    // The camera door was just opened: the prisoner's words are translated here.
    if (bloodState_ == 0) StartDialog("dialog_ch6_1");
    ch6::ShowNode(this, "bg_close list", bloodState_ > 0 && !puzzleDone_);
    armourFallen_ = GetGlobalFlag("ch6ArmorFallen") > 0;
    vampireDead_ = GetGlobalFlag("ch6VampireDead") > 0;
    holyWaterOn_ = GetGlobalFlag("ch6SntWhaterOn") > 0;
    keyFound_ = GetSceneFlag("m_key_finded") > 0;
    ShowStoryState();

    if (vampireDead_) {
        if (PaneObject* dead = OpenAnimationPanel(kDeath)) dead->SetTime(kDeadPose);
    } else if (armourFallen_ && holyWaterOn_) {
        OpenAnimationPanel(kDescend);
        qhGameManager::Instance()->BlockInput(kDeathBlock);
        SetInputLock(true);
    } else if (armourFallen_) {
        OpenAnimationPanel(kHover);
    } else if (PaneObject* still = OpenAnimationPanel(kDrink)) {
        // Still until the first drink is due.
        still->SetAnimationsPaused(true);
    }
    ch6::Highlight(this, kArmour);
}

void qhAdvCh6_VampireGuard::ShowStoryState() {
    ch6::ShowNode(this, "bg_close", !puzzleDone_);
    ch6::ShowNode(this, kArmour, !armourFallen_);
    ch6::ShowNode(this, "bg_Knight", !armourFallen_);
    ch6::ShowNode(this, "bg_KnightBroken", armourFallen_);
    ch6::ShowNode(this, "zone_fallen", armourFallen_);
    ch6::ShowNode(this, "zone_writing", !vampireDead_ && !puzzleDone_);
    ch6::ShowNode(this, "zone_goto_EntranceHall", puzzleDone_);
    ch6::ShowNode(this, "bg_Hero", !vampireDead_);
    ch6::ShowNode(this, kLetters, vampireDead_ && !puzzleDone_);
    ch6::ShowNode(this, kCloseup, !keyFound_);
    if (PanelControl* closeup = FindNode(kCloseup)) closeup->SetValue(vampireDead_ ? kTakeCursor : kLookCursor);
}

PaneObject* qhAdvCh6_VampireGuard::OpenAnimationPanel(const char* name) {
    if (PaneObject* old = animPanel_.Get()) old->Release();
    animPanel_ = PanelManager::Instance()->AddPanel(name, nullptr);
    if (!animPanel_.IsValid()) LogPrintf("vampire guard: no panel %s, the vampire shows without it", name);
    return animPanel_.Get();
}

bool qhAdvCh6_VampireGuard::Update(float dt) {
    ref<qhLevel> self(this);
    if (!qhAdvCh6::Update(dt)) return false;
    if (!self.IsValid()) return true;
    if (levitationRequested_ && !drinking_) {
        levitationRequested_ = false;
        OpenAnimationPanel(kRise);
    }
    if (armourFallen_ || vampireDead_) return true;
    if (TickCountdown(drinkTimer_, dt)) {
        OpenAnimationPanel(kDrink);
        drinking_ = true;
    }
    if (drinkTimer_ < 0.0f)
        drinkTimer_ = static_cast<float>(platform::Rand() % 10000) / 10000.0f * kDrinkSpread + kDrinkEvery;
    return true;
}

std::string qhAdvCh6_VampireGuard::PendingWork() const {
    if (levitationRequested_) return "levitation";
    if (Is(animPanel_.Get(), kRise)) return "levitation";
    return qhAdvCh6::PendingWork();
}

void qhAdvCh6_VampireGuard::OnPanelAnimComplete(PaneObject* panel) {
    if (Is(panel, kRise)) {
        OpenAnimationPanel(kHover);
    } else if (Is(panel, kDescend)) {
        OpenAnimationPanel(kDeath);
        qhGameManager::Instance()->CallLater(kSecondBurnAfter, 0, &qhAdvCh6_VampireGuard::PlayBurnSound, this);
    } else if (Is(panel, kDeath) && !vampireDead_) {
        vampireDead_ = true;
        SetGlobalFlag("ch6VampireDead", 1);
        qhDiary::Instance()->DeactivateClue(kBookClue, false);
        ch6::Sound("ch6_vompire_burn");
        ch6::ShowNode(this, kLetters, true);
        ch6::ShowNode(this, "zone_writing", false);
        // Its shadow on the wall goes with it, as on a later entry.
        ch6::ShowNode(this, "bg_Hero", false);
        qhGameManager::Instance()->UnblockInput();
        SetInputLock(false);
        if (PanelControl* closeup = FindNode(kCloseup)) closeup->SetValue(kTakeCursor);
    } else if (Is(panel, kDrink)) {
        drinking_ = false;
    }
}

void qhAdvCh6_VampireGuard::PlayBurnSound(int32_t) { ch6::Sound("ch6_vampire_burn"); }

void qhAdvCh6_VampireGuard::OnDialogEnd() {
    qhAdvCh6::OnDialogEnd();
    bloodState_ = 1;
    SetGlobalFlag("ch6_Blood_Translated", 1);
    ch6::ShowNode(this, "bg_close list", true);
    ch6::PlayOn(this, "bg_close list", "fadeins", 0.5f);
}

bool qhAdvCh6_VampireGuard::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (ch6::Named(zone, kArmour) && !armourFallen_) {
        if (!held) return DescribeArmour(zone);
        if (ch6::Named(held, "ch6stone")) return ToppleArmour(zone);
    }
    if (!held && ch6::Named(zone, kCloseup) && !keyFound_ && vampireDead_) return TakeKey(zone);
    return qhAdvCh6::OnZoneClick(zone, held);
}

bool qhAdvCh6_VampireGuard::DescribeArmour(TransformNode* zone) {
    ch6::Clue(kArmourClue);
    ShowHintText("$ID_CH6_VampG_Armor", 2, true);
    ch6::Unhighlight(this, zone);
    return true;
}

bool qhAdvCh6_VampireGuard::ToppleArmour(TransformNode* zone) {
    ch6::Unhighlight(this, zone);
    ch6::ClueDone(kArmourClue);
    armourFallen_ = true;
    SetGlobalFlag("ch6ArmorFallen", 1);
    qhDiary::Instance()->DeactivateClue(kLegendClue, false);
    ch6::PlayOn(this, "bg_Knight", "fadeout", 0.5f);
    // The standing armour's zone goes with it: left, it would outline an
    // empty place on hover.
    ch6::ShowNode(this, kArmour, false);
    ch6::ShowNode(this, "bg_KnightBroken", true);
    ch6::ShowNode(this, "zone_fallen", true);
    ch6::PlayOn(this, "bg_KnightBroken", "fadeins", 0.5f);
    levitationRequested_ = true;
    ReleaseHeldItem(false);
    ch6::Sound("ch6_stone");
    ch6::Sound("ch6_armor_1");
    return true;
}

bool qhAdvCh6_VampireGuard::TakeKey(TransformNode* zone) {
    keyFound_ = true;
    ch6::SetOwnFlag(this, "m_key_finded", 1);
    qhInventory::Instance()->AddFromCenter("ch6key", true);
    zone->SetVisible(false);
    return true;
}
