/*
 * Runs a board of icons that clicks turn in 45-degree steps until each stands at its target, then
 * hands over a reward. Enter collects the icons, lays out stored steps and deals the rest; Update
 * answers clicks with animations whose end callbacks change an icon's step and call Check. Check
 * copies the steps into the static records and, once the board is solved, locks the icons and
 * fades the cover, so that the item can be clicked. The flags opened_, completed_ and returning_
 * only go from false to true, which keeps the opening and the scene change from running twice.
 */
#include "minigames/qhPrisonMine.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Random.h"
#include "core/Ref.h"
#include "game/GameCallbacks.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "minigames/BoardRecords.h"
#include "scene/AnimationManager.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

// One step in radians. Eight of them make a full turn, so steps that differ by 8 look the same.
constexpr float kEighth = 3.1415927f / 4.0f;
const char* const kReturnScene = "Mine";
const char* const kReward = "ch6Tuningfork";

GameActionRegistration s_action("prisonmine", &qhPrisonMine::OnItemClick);

qhLevel* MakePrisonMine() { return new qhPrisonMine(); }
MinigameClassRegistration s_qhPrisonMine("qhPrisonMine", &MakePrisonMine);

// The order of the fields must match Read.
void Write(Saver& s, const qhPrisonMine::Record& r) {
    s.WriteInt(r.number);
    s.WriteInt(r.step);
}

// The step is read even when the number failed. With ok placed first, the short circuit of &&
// would skip that read.
bool Read(Saver& s, qhPrisonMine::Record& r) {
    bool ok = s.ReadInt(r.number);
    return s.ReadInt(r.step) && ok;
}

}  // namespace

// easing_ stays null when "_s8" is missing or not of the wanted type, because dynamic_cast then
// yields null; Apply falls back to t itself.
pmRotate::pmRotate(float start, float end, bool anyCurve) : start_(start), end_(end) {
    Animation* easing = AnimationManager::Instance()->GetAnimationByName("_s8");
    if (anyCurve)
        easing_ = dynamic_cast<const math::animCurve<float>*>(easing);
    else if (auto* rotation = dynamic_cast<AnimRotation*>(easing))
        easing_ = rotation;
}

void pmRotate::Apply(float t, TransformNode* node) {
    if (!node) return;
    // Values above 1 are not clamped, so a curve may carry the icon past its end angle: from 0 to
    // 45 degrees, e = 1.1 gives 49.5.
    const float e = easing_ ? easing_->Evaluate(t) : t;
    node->SetRotation(e < 0.0f ? start_ : start_ + e * (end_ - start_));
}

// The list is built on first use and shared by successive minigame objects. A reference into it is
// invalidated when records are added, so take it afresh after a push_back.
std::vector<qhPrisonMine::Record>& qhPrisonMine::Records() {
    static std::vector<Record> records;
    return records;
}

void qhPrisonMine::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhPrisonMine::LoadState(Saver& stream) {
    boards::LogDropped("rotating icons", boards::LoadRecords(stream, Records(), kRecordSize, &Read,
                                                             [](const Record& r) { return r.number; }));
}

void qhPrisonMine::RestoreState(std::nullptr_t) { Records().clear(); }

// Needs icons_ filled, since records are matched against it. It leaves undealt icons alone and
// does not call Check; Enter does both afterwards, in that order.
void qhPrisonMine::RestoreState(qhPrisonMine* game) {
    if (!game) {
        Records().clear();
        return;
    }
    std::vector<Record>& records = Records();
    std::vector<bool> laid(game->icons_.size(), false);
    boards::PassOver passOver("rotating icons");
    // Survivors are gathered apart, so the list being walked does not change under the loop; it is
    // replaced in one go at the end.
    std::vector<Record> kept;
    for (const Record& record : records) {
        PanelControl* icon = game->FindIcon(record.number);
        if (!icon) {
            passOver("rotating icons: no icon%i for a stored step, record dropped", record.number);
            continue;
        }
        // FindIcon has already refused numbers outside icons_, so the index fits laid, which has
        // the same size.
        auto index = static_cast<size_t>(record.number);
        if (laid[index]) {
            passOver("rotating icons: a second record of icon%i, dropped", record.number);
            continue;
        }
        laid[index] = true;
        // Only the step modulo 8 shows or counts; so turns start from 0-7.
        const int32_t step = Wrapped(record.step);
        ShowStep(icon, step);
        kept.push_back({record.number, step});
    }
    records = std::move(kept);
}

// Enter relies on the negative result to end its search for icons, which keeps icons_ no longer
// than kTargets.
int32_t qhPrisonMine::TargetOf(int32_t number) {
    if (number < 0 || static_cast<size_t>(number) >= kTargets.size()) return -1;
    return kTargets[static_cast<size_t>(number)];
}

// The % operator keeps the sign of the dividend, hence the correction: -3 % 8 is -3, which becomes
// 5, and -8 gives 0.
int32_t qhPrisonMine::Wrapped(int32_t step) {
    const int32_t r = step % kSteps;
    return r < 0 ? r + kSteps : r;
}

// Sets angle and value together, because Update starts the next turn from the value and not from
// the angle on screen. Step 6 stands at 270 degrees.
void qhPrisonMine::ShowStep(TransformNode* icon, int32_t step) {
    icon->SetRotation(static_cast<float>(step) * kEighth);
    icon->SetValue(step);
}

// ---- the level ----

qhPrisonMine::qhPrisonMine() = default;

qhPrisonMine::~qhPrisonMine() = default;

void qhPrisonMine::Enter(std::string name, int32_t chapter, std::string) {
    SetSceneName(std::move(name));
    SetChapter(chapter);
    // Without its panel the minigame is released here.
    PaneObject* panel = OpenMainPanel("PrisonMine");
    if (!panel) return;
    BindHudZones(panel);
    // Showing the instructions may release this object. The reference tells whether it survived,
    // and no member may be touched before that test.
    ref<qhLevel> self(this);
    ShowInstructionsOnce("mg_pm");
    if (!self.IsValid()) return;

    for (int32_t i = 0;; ++i) {
        char name[24];
        // The loop index is both the position in icons_ and the number in the name, and the
        // targets and records use it as well. Stopping at the first gap keeps these equal.
        std::snprintf(name, sizeof name, "icon%i", i);
        auto* icon = panel->FindChild<PanelControl>(name);
        if (!icon) break;
        if (TargetOf(i) < 0) {
            LogPrintf("rotating icons: %s has no target, the board stops before it", name);
            break;
        }
        icons_.emplace_back(icon);
    }
    if (icons_.empty()) LogPrintf("rotating icons: no icon \"icon0\"");
    cover_ = panel->FindChild<PanelControl>("cover");
    if (!cover_.IsValid()) LogPrintf("node not found:%s", "cover");
    item_ = panel->FindChild<PanelControl>("item");
    // The item stays disabled until OnCoverGone, so it can't be taken through the cover.
    if (PanelControl* item = item_.Get()) item->SetEnabled(false);
    else LogPrintf("node not found:%s", "item");

    // A new board deals every icon; a stored one only the icons it lacks.
    const bool resumed = !Records().empty();
    if (resumed) RestoreState(this);
    math::random generator;
    SeedLayout(generator);
    for (size_t i = 0; i < icons_.size(); ++i) {
        const auto number = static_cast<int32_t>(i);
        bool stored = false;
        for (const Record& r : Records()) stored = stored || r.number == number;
        if (stored) continue;
        if (resumed) LogPrintf("rotating icons: icon%i had no stored step, dealt anew", number);
        int32_t step = TargetOf(number);
        while (step == TargetOf(number)) step = static_cast<int32_t>(generator.Range(0, kSteps - 1));
        ShowStep(icons_[i].Get(), step);
        Records().push_back({number, step});
    }
    // A new board needs no check, but a resumed one may have been solved before it was left, and
    // no turn would follow to open it. This has to come after the dealing, so that every icon has
    // a step.
    if (resumed) Check();
    SelectSkipTimerFlag("_pm");
}

bool qhPrisonMine::Update(float dt) {
    if (!qhMinigame::Update(dt)) return false;
    const Mouse* mouse = Mouse::Instance();
    const bool left = mouse->IsClicked(0);
    const bool right = mouse->IsClicked(1);
    if (!left && !right) return true;
    const math::vector2 at = mouse->GetPosition();
    // FinishTurn below runs a turn's end callback, which may reach far enough to release the
    // minigame.
    ref<qhLevel> self(this);
    for (size_t i = 0; i < icons_.size(); ++i) {
        PanelControl* icon = icons_[i].Get();
        if (!icon || !icon->IsEnabled() || !icon->HitTest(at)) continue;
        // A click during a turn completes that turn first, so quick clicks each count and the new
        // turn starts from a whole step.
        FinishTurn(icon);
        if (!self.IsValid()) return false;
        // The turn just finished solved the board.
        if (!icon->IsEnabled()) break;
        // Read after FinishTurn, so the completed turn is included. Since values are not wrapped,
        // a left click at step 7 runs from 315 to 360 degrees and doesn't spin back to 0; the
        // value then becomes 8, which Wrapped compares as 0.
        const float from = static_cast<float>(icon->GetValue()) * kEighth;
        // With both buttons clicked in one frame, the left one wins.
        if (left)
            icon->PlayAnimationObjectThen(new pmRotate(from, from + kEighth), kTurnTime,
                                          &qhPrisonMine::OnTurnedForward, this);
        else
            icon->PlayAnimationObjectThen(new pmRotate(from, from - kEighth), kTurnTime,
                                          &qhPrisonMine::OnTurnedBack, this);
        PlaySoundEffect("ch6_pm_turn", -1.0f);
    }
    return true;
}

void qhPrisonMine::FinishTurn(PanelControl* icon) {
    Animator* running = AnimationManager::Instance()->FindAnimator(icon);
    if (!running) return;
    // Update may run the end callback and drop the animator, so the reference is tested before
    // deleting it.
    ref<Animator> animator(running);
    icon->SetProgress(1.0f);
    if (!running->Update() && animator.IsValid()) animator.DeleteTarget();
}

// The sum is made in 64 bits, as signed overflow is undefined. At 2147483647 a forward turn gives
// Wrapped 7 + 1 = 8, which looks like step 0, just as the true sum would.
int32_t qhPrisonMine::Turned(int32_t step, int32_t by) {
    const int64_t next = static_cast<int64_t>(step) + by;
    if (next >= INT32_MIN && next <= INT32_MAX) return static_cast<int32_t>(next);
    // At an end of the int's range the turn goes on from the same look.
    return Wrapped(step) + by;
}

// The value changes only here and in OnTurnedBack, at the end of a turn, so Check never sees an
// icon as right while it is still moving there.
void qhPrisonMine::OnTurnedForward(TransformNode* icon) {
    if (!icon) return;
    icon->SetValue(Turned(icon->GetValue(), 1));
    Check();
}

void qhPrisonMine::OnTurnedBack(TransformNode* icon) {
    if (!icon) return;
    icon->SetValue(Turned(icon->GetValue(), -1));
    Check();
}

PanelControl* qhPrisonMine::FindIcon(int32_t number) const {
    if (number < 0 || static_cast<size_t>(number) >= icons_.size()) return nullptr;
    return icons_[static_cast<size_t>(number)].Get();
}

void qhPrisonMine::Check() {
    // Comes before the early returns, so the records follow the icons on unsolved and already
    // opened boards too.
    for (Record& record : Records())
        if (PanelControl* icon = FindIcon(record.number)) record.step = icon->GetValue();
    // A board without icons never opens by itself: the skip and the way back remain.
    if (icons_.empty() || opened_) return;
    for (size_t i = 0; i < icons_.size(); ++i) {
        const PanelControl* icon = icons_[i].Get();
        // An icon that no longer exists does not hold the board back. Steps are wrapped for the
        // comparison only: 14 and -2 both match a target of 6.
        if (icon && Wrapped(icon->GetValue()) != TargetOf(static_cast<int32_t>(i))) return;
    }
    // Set before the fade starts, so a later Check can't start it again.
    opened_ = true;
    for (const ref<PanelControl>& icon : icons_)
        if (icon.IsValid()) icon->SetEnabled(false);
    // The board is won: nothing is left to skip while the fork waits to be
    // taken, so the skip shows over as on every won board.
    DisableSkip();
    PanelControl* cover = cover_.Get();
    // Without a cover, or when the fade can't start, the callback is called directly; otherwise
    // the item would stay disabled on a solved board.
    if (!cover || !PlayAnimationByNameThen(cover, "fadeout", kCoverFade, &qhPrisonMine::OnCoverGone, this))
        OnCoverGone(cover);
}

void qhPrisonMine::OnCoverGone(TransformNode*) {
    // After a skip the fork is on its way already.
    if (completed_) return;
    if (PanelControl* item = item_.Get()) {
        item->SetVisible(true);
        item->SetEnabled(true);
    }
    PlaySoundEffect("ch6_pm_cover", -1.0f);
}

void qhPrisonMine::Complete() {
    // Set first, because OnCoverGone and OnInputBlocked both test it: a cover still fading must
    // not bring the item back.
    completed_ = true;
    DisableBackZone();
    // A skip leaves the board as it is: nothing turns while the fork flies.
    for (const ref<PanelControl>& icon : icons_)
        if (icon.IsValid()) icon->SetEnabled(false);
    PlaySoundEffect("cmn_mg_win", -1.0f);
    if (PanelControl* item = item_.Get()) {
        item->SetEnabled(false);
        item->SetVisible(false);
    }
    qhGameManager::Instance()->SwitchHud("MinigameMenu", "Inventory", kHudFade, false);
    SetGlobalFlag("ch6PrisonMine_complete", 1);
    // A fork already complete (the board played again from the chapter
    // select) flies nowhere and blocks nothing: no block's end would come.
    if (!qhInventory::Instance()->AddFromCenter(kReward, true)) {
        LogPrintf("rotating icons: %s already complete, on to %s", kReward, kReturnScene);
        // Keeps OnInputBlocked from starting the same scene a second time.
        returning_ = true;
        qhGameManager::Instance()->StartAdventure(kReturnScene, GetChapter(), true);
    }
}

void qhPrisonMine::OnInputBlocked(bool blocked) {
    if (blocked || !completed_ || returning_) return;
    const PanelControl* item = item_.Get();
    // Complete hides the item, so a visible one means that this block's end does not belong to the
    // reward's flight.
    if (item && item->IsVisible(false)) return;
    returning_ = true;
    qhGameManager::Instance()->StartAdventure(kReturnScene, GetChapter(), true);
}

void qhPrisonMine::OnBack(PanelControl*) {
    MarkLeft();
    qhGameManager::Instance()->StartAdventure(kReturnScene, GetChapter(), true);
}

void qhPrisonMine::ShowInstructions() { ShowTextId("$ID_MG_PRISONMINE"); }

void qhPrisonMine::OnItemClick(PanelControl* control) {
    // Compares the first four characters only, so "item" and "item_glow" both pass.
    if (!control || std::strncmp(control->GetName(), "item", 4) != 0) return;
    PaneObject* panel = control->GetPanel();
    auto* game = panel ? dynamic_cast<qhMinigame*>(panel->GetCustomData()) : nullptr;
    if (!game) return;
    // Completing may end the minigame (and its HUD with it).
    ref<qhLevel> alive(game);
    game->CompleteOnce();
    if (alive.IsValid()) game->DisableSkip();
}
