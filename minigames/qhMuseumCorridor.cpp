/*
 * Runs a painting puzzle in which a hand node follows the pointer and the tool in use hangs below
 * it as a child. Enter gathers the nodes, gives the spots their records and resumes a stored
 * board. Update turns clicks into tool changes, dips and strokes, and PaintSpot keeps the record
 * in step with the spot and tests for the win. A win then runs through Complete, OnMaskPlaced and
 * OnBack, each reached at an animation's end or called directly if that animation cannot start.
 * The records are static and outlive the level; painted_ ends the strokes.
 */
#include "minigames/qhMuseumCorridor.h"

#include <cstdio>
#include <string>
#include <utility>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "gfx/Gfx.h"
#include "minigames/BoardRecords.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

constexpr int32_t kNoPointer = -1;
constexpr int32_t kPaintCount = static_cast<int32_t>(qhMuseumCorridor::kPaints.size());

void Write(Saver& s, const qhMuseumCorridor::Record& r) {
    s.WriteString(r.name);
    s.WriteInt(r.index);
}

// Fields come back in the order Write put them. The int is read even after a failed string,
// because ReadInt stands on the left of the &&.
bool Read(Saver& s, qhMuseumCorridor::Record& r) {
    bool ok = s.ReadString(r.name);
    return s.ReadInt(r.index) && ok;
}

bool IsPaint(int32_t index) { return index >= 0 && index < kPaintCount; }

// The digit a name begins with, or -1.
int32_t LeadingDigit(const char* name) {
    // Just the first character counts: "2b" gives 2 and "12b" gives 1. A null name gives -1 like
    // one that begins with a letter.
    return name && name[0] >= '0' && name[0] <= '9' ? name[0] - '0' : -1;
}

qhLevel* MakeMuseumCorridor() { return new qhMuseumCorridor(); }
MinigameClassRegistration s_qhMuseumCorridor("qhMuseumCorridor", &MakeMuseumCorridor);

}  // namespace

// ---- the stored board ----

std::vector<qhMuseumCorridor::Record>& qhMuseumCorridor::Records() {
    static std::vector<Record> records;
    return records;
}

void qhMuseumCorridor::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhMuseumCorridor::LoadState(Saver& stream) {
    boards::LogDropped("mask painting", boards::LoadRecords(stream, Records(), kRecordSize, &Read,
                                                    [](const Record& r) { return r.name; }));
}

void qhMuseumCorridor::RestoreState(std::nullptr_t) { Records().clear(); }

// Needs spots_ filled, since FindSpot searches it. It lays paint on directly, without PaintSpot's
// sound, fades or win test, so Enter asks for that test afterwards.
void qhMuseumCorridor::RestoreState(qhMuseumCorridor* corridor) {
    if (!corridor) {
        Records().clear();
        return;
    }
    boards::PassOver passOver("mask painting");
    for (Record& record : Records()) {
        Model* spot = corridor->FindSpot(record.name);
        if (!spot) {
            passOver("mask painting: no spot %s", record.name.c_str());
            continue;
        }
        if (!IsPaint(record.index)) {
            passOver("mask painting: spot %s has paint %i, read as none", record.name.c_str(), record.index);
            // Corrected before the two uses below: an index of 6 or -1 would otherwise read
            // outside the six entries of kPaints.
            record.index = 0;
        }
        spot->SetValue(record.index);
        spot->SetColor(kPaints[static_cast<size_t>(record.index)], 3);
    }
}

// Updates existing records and adds none, so a spot without a record would lose its paint on the
// next entry. Enter prevents that by pushing a record for each spot that lacks one.
void qhMuseumCorridor::SetSpotRecord(Model* spot) {
    if (!spot) return;
    for (Record& record : Records())
        if (record.name == spot->GetName()) record.index = spot->GetValue();
}

// ---- the level ----

qhMuseumCorridor::qhMuseumCorridor() = default;

qhMuseumCorridor::~qhMuseumCorridor() = default;

void qhMuseumCorridor::Enter(std::string name, int32_t chapter, std::string) {
    SetSceneName(std::move(name));
    SetChapter(chapter);
    // Without its panel the painting is released here.
    PaneObject* panel = OpenMainPanel("MuseumCorridor");
    if (!panel) return;
    BindHudZones(panel);

    const bool paints = GetGlobalFlag("ch5_colors_finded") > 0;
    const bool brushFound = GetGlobalFlag("ch5_brush_finded") > 0;
    // The found tools stay here from now on, also when the player backs out.
    qhInventory* inventory = qhInventory::Instance();
    if (paints) inventory->RemoveByName("ch5colors");
    if (brushFound) inventory->RemoveByName("ch5brush");
    // The ref shows whether this level still exists after the text calls. If it does not, Enter
    // leaves before touching another member.
    ref<qhLevel> self(this);
    if (paints && brushFound) ShowInstructionsOnce("$ID_MG_MASK");
    else if (paints) ShowTextId("$ID_MG_MASK_B");
    else if (brushFound) ShowTextId("$ID_MG_MASK_P");
    else ShowTextId("$ID_MG_MASK_BP");
    if (!self.IsValid()) return;

    // The brush's tips first: they say which pots there are.
    brush_ = panel->FindByPath<Model>("brush");
    // The empty slot keeps digit and position equal. With tips "1spot" to "4spot" the size is 5,
    // so FindPots accepts the digits 1 to 4.
    tips_.assign(1, ref<Model>());
    if (Model* brush = brush_.Get()) {
        for (int32_t n = 1;; ++n) {
            char path[16];
            std::snprintf(path, sizeof path, "%ispot", n);
            Model* tip = brush->FindByPath<Model>(path);
            if (!tip) break;
            tips_.emplace_back(tip);
        }
        // Taken while the brush still hangs below the panel. SendHome puts it back under the panel
        // before using this position, so both refer to the same parent.
        brushHome_ = brush->GetPosition();
        if (!brushFound) brush->SetVisible(false);
    } else {
        LogPrintf("node not found:%s", "brush");
    }

    TransformNode* shadow = panel->FindByPath<TransformNode>("shadow");
    if (!shadow) LogPrintf("node not found:%s", "shadow");
    // Without the paints the whole node goes and pots_ stays empty, so PotAt finds nothing and the
    // brush can never be dipped.
    if (paints) FindPots(shadow);
    else if (shadow) shadow->Release();

    mask_ = panel->FindByPath<TransformNode>("mask");
    TransformNode* stroke = mask_.IsValid() ? mask_->FindByPath<TransformNode>("stroke") : nullptr;
    if (!stroke) LogPrintf("node not found:%s", "mask/stroke");
    if (stroke)
        for (Model* spot : stroke->FindChildren<Model>("*", true)) {
            spot->LoadMask(nullptr);
            spots_.emplace_back(spot);
        }

    eraser_ = panel->FindByPath<Model>("eraser");
    if (Model* eraser = eraser_.Get()) {
        eraserTip_ = eraser->FindByPath<Model>("spot");
        eraserHome_ = eraser->GetPosition();
    } else {
        LogPrintf("node not found:%s", "eraser");
    }

    hand_ = Model::Create(panel);
    // Must follow the creation of the hand, as SelectColour returns at once without one. It leaves
    // the hand's value at -1, no paint chosen.
    SelectColour(-1);

    // Every spot starts bare and has its record; a stored board then lays
    // its paint on and may already be a painted mask.
    const bool resumed = !Records().empty();
    for (const ref<Model>& spot : spots_) {
        spot->SetColor(kPaints[0], 3);
        spot->SetValue(0);
        bool recorded = false;
        for (const Record& record : Records()) recorded = recorded || record.name == spot->GetName();
        // Also fills gaps in a stored board: a spot the records do not name joins them as bare.
        if (!recorded) Records().push_back({spot->GetName(), 0});
    }
    if (resumed) {
        RestoreState(this);
        // With no spot and no paint this is just the stroke's sound and the win test, so a stored
        // board with three or fewer wrong spots goes straight on to its win.
        PaintSpot(nullptr, -1);
    }
    SelectSkipTimerFlag("_mc");
}

void qhMuseumCorridor::FindPots(TransformNode* shadow) {
    if (!shadow) return;
    // A pot's digit picks the brush's tip and the paint: one naming neither is no pot.
    for (Model* pot : shadow->FindChildren<Model>("*", true)) {
        const int32_t digit = LeadingDigit(pot->GetName());
        // Digit 0 is refused because 0 stands for the eraser in SelectColour. With five entries in
        // tips_, a "5pot" is refused too, although paint 5 exists.
        if (digit < 1 || digit >= kPaintCount || digit >= static_cast<int32_t>(tips_.size())) {
            LogPrintf("mask painting: %s is no pot (its digit names no brush tip)", pot->GetName());
            continue;
        }
        pots_.emplace_back(pot);
    }
}

bool qhMuseumCorridor::Update(float dt) {
    if (!qhMinigame::Update(dt)) return false;
    Model* hand = hand_.Get();
    if (!hand) return true;
    Model* tool = GetTool();
    // Runs its body once: SendHome takes the tool out of the hand, so GetTool returns null on the
    // following updates.
    if (painted_) {
        // The tools go home and strokes are over.
        if (tool) {
            SendHome(tool);
            SelectColour(-1);
            ResetHoverState();
        }
        return true;
    }
    Mouse* mouse = Mouse::Instance();
    const math::vector2 at = mouse->GetPosition();
    // The held tool is a child of the hand, so moving the hand carries the tool along with the
    // pointer.
    hand->SetWorldPosition(at);
    if (!mouse->IsButtonPressed(0)) return true;

    Model* brush = brush_.Get();
    Model* eraser = eraser_.Get();
    // Hit tests see hidden nodes too: a brush not yet found is never taken.
    const bool brushOffered = brush && brush->IsVisible(false) && brush->HitTest(at);
    // One click does one thing, tried in a fixed order: swap for the eraser, dip into a pot, then
    // paint. A pot lying over a spot is therefore dipped into and the spot stays as it is.
    if (tool && tool == brush) {
        if (eraser && eraser->HitTest(at)) {
            SendHome(brush);
            TakeTool(eraser);
            SelectColour(0);
        } else if (Model* pot = PotAt(at)) {
            SelectColour(LeadingDigit(pot->GetName()));
            PlaySoundEffect("ch5_mc_wet", -1.0f);
        } else {
            // Until the first dip the hand's value is -1, so a hit spot gives the stroke's sound
            // but takes no paint.
            PaintSpotsAt(at, hand->GetValue());
        }
    } else if (tool && tool == eraser) {
        if (brushOffered) {
            SendHome(eraser);
            TakeTool(brush);
            // Drops the eraser's 0, so the brush comes back without a colour and needs a new dip
            // before it paints.
            SelectColour(-1);
        } else {
            PaintSpotsAt(at, hand->GetValue());
        }
    } else if (!tool) {
        if (brushOffered) {
            TakeTool(brush);
            // The next update hides the pointer (OnLeaveZones).
            ResetHoverState();
        } else if (eraser && eraser->HitTest(at)) {
            TakeTool(eraser);
            ResetHoverState();
            SelectColour(0);
        }
    }
    return true;
}

// Derives the tool from the scene tree instead of storing it, so re-parenting in TakeTool and
// SendHome is all it takes to change the answer. A hidden tool still counts as held.
Model* qhMuseumCorridor::GetTool() const {
    Model* hand = hand_.Get();
    TransformNode* held = hand ? hand->GetFirstChild() : nullptr;
    if (!held) return nullptr;
    if (held == brush_.Get()) return brush_.Get();
    if (held == eraser_.Get()) return eraser_.Get();
    return nullptr;
}

Model* qhMuseumCorridor::PotAt(const math::vector2& at) const {
    for (const ref<Model>& pot : pots_)
        if (pot.IsValid() && pot->HitTest(at)) return pot.Get();
    return nullptr;
}

// Overlapping spots under the pointer all take the stroke, and PaintSpot plays its sound once for
// each of them.
void qhMuseumCorridor::PaintSpotsAt(const math::vector2& at, int32_t index) {
    // A stroke may paint the mask: the spots' list is copied first.
    const std::vector<ref<Model>> spots = spots_;
    for (const ref<Model>& spot : spots)
        if (spot.IsValid() && spot->HitTest(at)) PaintSpot(spot.Get(), index);
}

void qhMuseumCorridor::TakeTool(Model* tool) {
    Model* hand = hand_.Get();
    if (!tool || !hand) return;
    tool->SetParent(hand, true);
    tool->MoveAtSpeed(math::vector2(0.0f, 0.0f), kToolSpeed);
}

// Without the main pane nothing happens and the tool stays in the hand.
void qhMuseumCorridor::SendHome(Model* tool) {
    PaneObject* panel = GetMainPane();
    if (!tool || !panel) return;
    tool->SetParent(panel, true);
    // Hidden over a zone as it was let go, it shows at home again.
    tool->SetVisible(true);
    tool->MoveAtSpeed(tool == brush_.Get() ? brushHome_ : eraserHome_, kToolSpeed);
}

// A tip already hidden is left alone, so SelectColour can pass the whole list each time. If the
// fade cannot start, the tip is hidden at once and does not stay on show.
void qhMuseumCorridor::FadeTip(Model* tip) {
    if (!tip || !tip->IsOwnVisible()) return;
    if (!PlayAnimationByNameThen(tip, "fadeout", kTipFade, &HideNodeCallback)) tip->SetVisible(false);
}

void qhMuseumCorridor::SelectColour(int32_t index) {
    Model* hand = hand_.Get();
    if (!hand) return;
    Model* eraserTip = eraserTip_.Get();
    if (index < 0) {
        for (const ref<Model>& tip : tips_) FadeTip(tip.Get());
        FadeTip(eraserTip);
    } else if (index == 0) {
        for (const ref<Model>& tip : tips_) FadeTip(tip.Get());
        if (eraserTip && !eraserTip->IsOwnVisible()) {
            eraserTip->SetVisible(true);
            eraserTip->PlayAnimation("fadein", kTipFade);
        }
    } else {
        FadeTip(eraserTip);
        // Read before the last line overwrites it. Going from 2 to 3 fades tip 3 in and tip 2 out;
        // dipping into 2 again leaves the tip as it is; coming from 0 or -1 there is no old tip to
        // fade.
        const int32_t old = hand->GetValue();
        if (index != old) {
            if (index < static_cast<int32_t>(tips_.size())) {
                if (Model* tip = tips_[static_cast<size_t>(index)].Get()) {
                    tip->SetVisible(true);
                    tip->PlayAnimation("fadein", kTipFade);
                }
            }
            if (old >= 1 && old < static_cast<int32_t>(tips_.size())) FadeTip(tips_[static_cast<size_t>(old)].Get());
        }
    }
    hand->SetValue(index);
}

void qhMuseumCorridor::PaintSpot(Model* spot, int32_t index) {
    PlaySoundEffect("ch5_mc_stroke", -1.0f);
    // Compares colours, so painting a spot with the paint it shows, or washing a bare one, makes
    // no copy and no change. The win test below still runs.
    if (spot && IsPaint(index) && spot->GetColor() != kPaints[static_cast<size_t>(index)]) {
        // The old paint fades out beneath the new.
        Model* old = Model::Create(spot->GetParent());
        old->BuildWithLayer(spot->GetDescriptor(), spot->GetLayer());
        old->SetPosition(spot->GetPosition());
        old->SetColor(spot->GetColor(), 3);
        old->SetSort(spot->GetSort(true, false) - 1, true, false);
        if (!PlayAnimationThen(old, -1, kStrokeFade, MakeThenCall(&qhMuseumCorridor::FadeOutAndRelease)))
            old->Release();
        spot->SetColor(kPaints[static_cast<size_t>(index)], 3);
        spot->SetValue(index);
        // Paint 0 is see-through, so a washed spot has nothing to fade in; the fading copy alone
        // shows the change.
        if (index > 0) spot->PlayAnimation("fadein", kStrokeFade);
        // After SetValue, because the record copies the spot's value.
        SetSpotRecord(spot);
    }
    // Three wrong spots win and four do not. The painted_ test keeps a second win from starting.
    if (painted_ || CountWrongSpots() > kMostWrong) return;
    painted_ = true;
    closing_ = true;
    Model* hand = hand_.Get();
    // The wait hangs on the hand. Without a hand, or if the wait cannot start, the win completes
    // at once and is not lost.
    if (!hand || !PlayAnimationThen(hand, -1, kWinWait, &qhMuseumCorridor::OnWinWaited, this)) CompleteOnce();
    DisableSkip();
}

void qhMuseumCorridor::FadeOutAndRelease(TransformNode* node) {
    if (!node) return;
    if (!PlayAnimationByNameThen(node, "fadeout", kStrokeFade, &ReleaseNodeCallback)) node->Release();
}

// A spot "2b" is right with value 2 and wrong while bare; a spot beginning with 0 is right only
// while bare. A name without a leading digit yields -1, which no paint index equals, so it counts
// as wrong.
int32_t qhMuseumCorridor::CountWrongSpots() const {
    int32_t wrong = 0;
    for (const ref<Model>& spot : spots_)
        if (spot.IsValid() && LeadingDigit(spot->GetName()) != spot->GetValue()) ++wrong;
    return wrong;
}

Model* qhMuseumCorridor::FindSpot(const std::string& name) const {
    for (const ref<Model>& spot : spots_)
        if (spot.IsValid() && name == spot->GetName()) return spot.Get();
    return nullptr;
}

void qhMuseumCorridor::OnWinWaited(TransformNode*) { CompleteOnce(); }

void qhMuseumCorridor::Complete() {
    // First, so that no stroke counts while the mask flies off (a skip comes
    // here with the mask unpainted).
    painted_ = true;
    closing_ = true;
    DisableBackZone();
    // The block of 0.5 outlasts the mask's flight of 0.45 by a little.
    qhGameManager::Instance()->BlockInput(kWinBlock);
    SetGlobalFlag("ch5_Mask_Painted", 1);
    PlaySoundEffect("cmn_mg_win", -1.0f);
    TransformNode* mask = mask_.Get();
    TransformNode* point = mask ? mask->FindByPath<TransformNode>("point") : nullptr;
    if (!point) {
        LogPrintf("node not found:%s", "mask/point");
        OnMaskPlaced(mask);
        return;
    }
    // The goal is a child of the mask and would move along with it, so its place is taken once,
    // before the flight, in the space of the mask's parent where the mask itself moves.
    const math::vector2 target = point->GetPositionIn(mask->GetParent());
    Animator* flight = AnimationManager::Instance()->CreateAnimator(mask);
    SetAnimatorThen(flight, &qhMuseumCorridor::OnMaskPlaced, this);
    flight = mask->StartMover(flight, target, -1.0f, kMaskFlight);
    if (flight) flight->AddAnimationByName("mask");
    else OnMaskPlaced(mask);
}

// Accepts null, since Complete passes on a mask it did not find; the reward and the way back
// follow all the same.
void qhMuseumCorridor::OnMaskPlaced(TransformNode* mask) {
    if (mask) mask->PlayAnimation("fadeout", kMaskFade);
    // The bar is added beside the board, not made anew: a new instance
    // would close every other panel, the painting's with it.
    qhGameManager::Instance()->SwitchHud("MinigameMenu", "Inventory", kHudFade, false);
    int32_t width = 0, height = 0;
    Gfx::Instance()->GetScreenSize(&width, &height);
    const math::vector2 centre(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
    qhInventory::Instance()->AddFlyFrom("ch5mask", centre, kRewardScale);
    qhDiary::Instance()->DeactivateClue(4, false);
    PaneObject* panel = GetMainPane();
    qhMinigame* self = this;
    if (!panel || !PlayAnimationThen(panel, -1, kReturnWait, &qhMinigame::CallOnBack, self)) OnBack(nullptr);
}

std::string qhMuseumCorridor::PendingWork() const {
    // Tested ahead of the base's answer, so a win under way is the one reported.
    if (closing_) return "the mask's win";
    return qhMinigame::PendingWork();
}

void qhMuseumCorridor::OnBack(PanelControl*) {
    MarkLeft();
    closing_ = false;
    qhGameManager::Instance()->StartAdventure("Corridor", GetChapter(), true);
}

void qhMuseumCorridor::ShowInstructions() { ShowTextId("$ID_MG_MASK"); }

// ---- the pointer ----

void qhMuseumCorridor::OnEnterBackZone() {
    Model* tool = GetTool();
    if (!tool) {
        qhMinigame::OnEnterBackZone();
        return;
    }
    // Only hidden, the tool stays the hand's child, so GetTool still finds it and OnLeaveZones can
    // show it again.
    tool->SetVisible(false);
    qhGameManager::Instance()->SetCursor(kBackCursor);
    Gfx::Instance()->ShowCursor();
}

void qhMuseumCorridor::OnEnterButtonsZone() {
    Model* tool = GetTool();
    if (!tool) {
        qhMinigame::OnEnterButtonsZone();
        return;
    }
    tool->SetVisible(false);
    qhGameManager::Instance()->SetCursor(kPlainCursor);
    Gfx::Instance()->ShowCursor();
}

void qhMuseumCorridor::OnLeaveZones() {
    Model* tool = GetTool();
    if (!tool) {
        qhMinigame::OnLeaveZones();
        return;
    }
    tool->SetVisible(true);
    qhGameManager::Instance()->SetCursor(kNoPointer);
    Gfx::Instance()->HideCursor();
}
