/*
 * Lets the player drag rings about their own positions and locks each one that is let go near
 * upright. Enter collects the rings, restores stored ones and deals the rest; from then on Update
 * runs a cycle of Grab, Turn and Release on the single ring held in grabbed_. Release sets a
 * ring's value to 1 when it locks and copies the board into the static records, and Update
 * completes the game once no free ring is left. Complete and OnBack clear active_, which stops
 * both the dragging and the win test.
 */
#include "minigames/qhPuzzleCircle.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Random.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "minigames/BoardRecords.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTurn = 6.2831855f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr int32_t kClue = 7;

// The four fields must be read back by Read in this same order.
void Write(Saver& s, const qhPuzzleCircle::Record& r) {
    s.WriteString(r.name);
    s.WriteFloat(r.rotation);
    s.WriteUInt(r.colour);
    s.WriteInt(r.locked);
}

bool Read(Saver& s, qhPuzzleCircle::Record& r) {
    bool ok = s.ReadString(r.name);
    // Each read comes before ok in its &&, so the later fields are still read after an earlier
    // failure.
    ok = s.ReadFloat(r.rotation) && ok;
    ok = s.ReadUInt(r.colour) && ok;
    return s.ReadInt(r.locked) && ok;
}

qhLevel* MakePuzzleCircle() { return new qhPuzzleCircle(); }
MinigameClassRegistration s_qhPuzzleCircle("qhPuzzleCircle", &MakePuzzleCircle);

}  // namespace

// ---- the snap ----

uint32_t RotAnim::Blend(float t) {
    // Handles the four bytes of the colour one at a time. At t = 0.5 a grey channel of 0x80 gives
    // 64 + 127 = 191, and the alpha 127 + 127 = 254; at t = 1 all are 255.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float from = static_cast<float>((qhPuzzleCircle::kSnapColour >> shift) & 0xFFu);
        const float to = static_cast<float>((qhPuzzleCircle::kLockedColour >> shift) & 0xFFu);
        // Each product is truncated before the sum.
        const int32_t channel = static_cast<int32_t>((1.0f - t) * from) + static_cast<int32_t>(t * to);
        out |= (static_cast<uint32_t>(channel) & 0xFFu) << shift;
    }
    return out;
}

// The end angle is fixed at 0, so the start angle should already be normalised, or the ring would
// spin through whole turns. The colour starts at kSnapColour, so a free ring darkens for a moment
// before it brightens.
void RotAnim::Apply(float t, TransformNode* node) {
    if (!node) return;
    node->SetRotation((1.0f - t) * start_);
    node->SetColor(Blend(t), 3);
}

// ---- the stored board ----

std::vector<qhPuzzleCircle::Record>& qhPuzzleCircle::Records() {
    static std::vector<Record> records;
    return records;
}

void qhPuzzleCircle::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhPuzzleCircle::LoadState(Saver& stream) {
    boards::LogDropped("rotating rings", boards::LoadRecords(stream, Records(), kRecordSize, &Read,
                                                    [](const Record& r) { return r.name; }));
}

void qhPuzzleCircle::RestoreState(std::nullptr_t) { Records().clear(); }

// Needs rings_ filled. Unlike a lookup that drops what it can't place, it leaves passed-over
// records in the list; Enter later overwrites those with a bad angle if their ring exists.
void qhPuzzleCircle::RestoreState(qhPuzzleCircle* circle) {
    if (!circle) {
        Records().clear();
        return;
    }
    boards::PassOver passOver("rotating rings");
    for (Record& record : Records()) {
        Model* ring = circle->FindRing(record.name);
        if (!ring) {
            passOver("rotating rings: no ring %s", record.name.c_str());
            continue;
        }
        // Must come before the angle is used: NaN would fail both lock comparisons and reach the
        // ring as its rotation.
        if (!std::isfinite(record.rotation)) {
            passOver("rotating rings: ring %s has no angle", record.name.c_str());
            continue;
        }
        // Written back into the record, so the lock test below and the stored board use the same
        // angle.
        record.rotation = Normalised(record.rotation);
        if (record.locked != 0) {
            if (record.rotation > -kLockAngle && record.rotation < kLockAngle) {
                // Locked is upright, as the snap leaves it.
                record.rotation = 0.0f;
            } else {
                // Only a ring let go upright locks: this one is free where it stands.
                passOver("rotating rings: ring %s stored locked at %g radians from upright, left free there",
                         record.name.c_str(), static_cast<double>(record.rotation));
                record.locked = 0;
                record.colour = kFreeColour;
            }
        }
        ring->SetRotation(record.rotation);
        ring->SetColor(record.colour, 3);
        // The value is what Grab and the win test look at, so a stored lock takes effect through
        // this line. Other non-zero locks count as 1.
        ring->SetValue(record.locked != 0 ? 1 : 0);
    }
}

float qhPuzzleCircle::Normalised(float radians) {
    // Infinity would never leave the loops below, so it is returned as it is, like NaN.
    if (!std::isfinite(radians)) return radians;
    // Whole turns at once first: a stored angle may be any number.
    if (std::fabs(radians) > 4.0f * kTurn) radians = std::fmod(radians, kTurn);
    while (radians > kPi) radians -= kTurn;
    while (radians < -kPi) radians += kTurn;
    return radians;
}

// ---- the level ----

qhPuzzleCircle::qhPuzzleCircle() = default;

qhPuzzleCircle::~qhPuzzleCircle() = default;

void qhPuzzleCircle::Enter(std::string name, int32_t chapter, std::string) {
    SetSceneName(std::move(name));
    SetChapter(chapter);
    // Without its panel the rings are released here.
    PaneObject* panel = OpenMainPanel("PuzzleCircle");
    if (!panel) return;
    BindHudZones(panel);
    // The instructions may release this object; the members below are touched only if the
    // reference is still valid.
    ref<qhLevel> self(this);
    ShowInstructionsOnce("mg_pzc");
    if (!self.IsValid()) return;

    auto* back = panel->FindByPath<TransformNode>("back");
    if (!back) LogPrintf("node not found:%s", "back");
    if (back) {
        centre_ = back->FindByPath<Model>("pc_0");
        if (!centre_.IsValid()) LogPrintf("node not found:%s", "back/pc_0");
        // Counting starts at 1 because "pc_0" is the fixed centre. It is kept out of rings_, so it
        // can be neither dealt nor grabbed, and the win test ignores it.
        for (int32_t n = 1;; ++n) {
            char path[24];
            std::snprintf(path, sizeof path, "pc_%i", n);
            Model* ring = back->FindByPath<Model>(path);
            if (!ring) break;
            rings_.emplace_back(ring);
        }
    }
    if (rings_.empty()) LogPrintf("rotating rings: no ring \"pc_1\" below \"back\"");

    const bool resumed = !Records().empty();
    if (resumed) RestoreState(this);
    // A new board deals every ring; a stored one only the rings it does not
    // lay out (no record of the name, or one whose angle is no number).
    math::random generator;
    SeedLayout(generator);
    for (const ref<Model>& ring : rings_) {
        Record* record = nullptr;
        // The search runs on to the last record of the name. RestoreState lays records out in list
        // order, so the last one is also the one the ring shows.
        for (Record& r : Records())
            if (r.name == ring->GetName()) record = &r;
        if (record && std::isfinite(record->rotation)) continue;
        if (resumed) LogPrintf("rotating rings: ring %s dealt anew", ring->GetName());
        // A ring may be dealt within the lock angle. It still starts free and locks only after the
        // player has grabbed it and let it go.
        const float angle = generator.NextCentered() * kDealSpread;
        ring->SetRotation(angle);
        ring->SetColor(kFreeColour, 3);
        ring->SetValue(0);
        // Reusing the record avoids a second one of the same name. The pointer stays valid because
        // push_back runs only when no record was found.
        if (record) *record = {ring->GetName(), angle, kFreeColour, 0};
        else Records().push_back({ring->GetName(), angle, kFreeColour, 0});
    }
    SelectSkipTimerFlag("_pzc");
}

bool qhPuzzleCircle::Update(float dt) {
    if (!qhMinigame::Update(dt)) return false;
    // After a win, a skip or the way back, the base class still updates, but the rings no longer
    // react.
    if (!active_) return true;
    const Mouse* mouse = Mouse::Instance();
    const bool down = mouse->IsButtonDown(0);
    const math::vector2 at = mouse->GetPosition();
    // Tests the button's state and not a fresh click, so a pointer dragged onto a ring with the
    // button already down grabs it too.
    if (!grabbed_.IsValid() && down) {
        // The centre takes the press: nothing turns this frame.
        if (Model* centre = centre_.Get(); centre && centre->HitTest(at)) return true;
        Grab(at);
    } else if (grabbed_.IsValid() && down) {
        Turn(at);
    } else if (grabbed_.IsValid()) {
        // The button is up while a ring is held, so this runs once per drag; Release clears
        // grabbed_.
        Release();
    }

    // A board without rings never wins by itself: the skip and the way back remain.
    bool allLocked = !rings_.empty();
    // A ring that no longer exists counts as locked; otherwise the board could never be won.
    for (const ref<Model>& ring : rings_) allLocked = allLocked && (!ring.IsValid() || ring->GetValue() != 0);
    if (allLocked) {
        qhGameManager::Instance()->SwitchHud("MinigameMenu", "Inventory", kHudFade, false);
        CompleteOnce();
        DisableSkip();
        active_ = false;
    }
    return true;
}

// Takes the first free ring under the pointer, in number order, and remembers where the drag
// began. Locked rings are skipped, so one lying on top does not block a free ring beneath it.
void qhPuzzleCircle::Grab(const math::vector2& at) {
    for (const ref<Model>& ring : rings_) {
        if (!ring.IsValid() || ring->GetValue() != 0 || !ring->HitTest(at)) continue;
        grabbed_ = ring;
        grabVector_ = at - ring->GetWorldPosition();
        startRotation_ = ring->GetRotation();
        grabLength_ = grabVector_.Length();
        grabNormal_ = grabVector_;
        // The grab vector turned by a quarter shows on which side of it the pointer lies, which
        // Turn needs for the direction.
        grabNormal_.Rotate(kQuarterTurn);
        return;
    }
}

// Measures the angle from the start of the drag and not from the last frame, so rounding does not
// add up while the player drags.
void qhPuzzleCircle::Turn(const math::vector2& at) {
    Model* ring = grabbed_.Get();
    const math::vector2 v = at - ring->GetWorldPosition();
    const float length = v.Length();
    // On the ring's position the angle is undefined: no turn this frame.
    if (length < kLeastLength || grabLength_ < kLeastLength) return;
    // In double: a pointer that has not moved turns the ring by nothing.
    const double scale = static_cast<double>(length) * static_cast<double>(grabLength_);
    double c = (static_cast<double>(grabVector_.x) * v.x + static_cast<double>(grabVector_.y) * v.y) / scale;
    // Rounding can push the cosine slightly past 1, where acos would return NaN.
    c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
    const double a = std::acos(c);
    // Only the sign of s counts, as acos gives 0 to pi without a direction. With grab vector (2,
    // 0), normal (0, 2) and pointer (0, 3), c is 0 and s is 1, so the ring turns by plus a
    // quarter; at (0, -3) it turns by minus a quarter.
    const double s = (static_cast<double>(grabNormal_.x) * v.x + static_cast<double>(grabNormal_.y) * v.y) / scale;
    ring->SetRotation(static_cast<float>(s >= 0.0 ? startRotation_ + a : startRotation_ - a));
}

void qhPuzzleCircle::Release() {
    Model* ring = grabbed_.Get();
    // A drag can leave the ring a whole turn away from upright: 6.25 radians becomes about -0.033,
    // which locks. It also makes the snap take the short way.
    const float rotation = Normalised(ring->GetRotation());
    ring->SetRotation(rotation);
    if (rotation > -kLockAngle && rotation < kLockAngle) {
        ring->PlayAnimationObject(new RotAnim(rotation), kSnapTime);
        // Locks at once, while the snap is still playing. The ring can't be grabbed again, and the
        // win test in the same frame already counts it.
        ring->SetValue(1);
        PlaySoundEffect("ch5_pzc_set", -1.0f);
    }
    // Has to follow SetValue, or the record would miss the new lock.
    RefreshRecords();
    grabbed_ = nullptr;
}

void qhPuzzleCircle::RefreshRecords() {
    for (Record& record : Records()) {
        Model* ring = FindRing(record.name);
        if (!ring) continue;
        record.locked = ring->GetValue() != 0 ? 1 : 0;
        // A locked ring is stored in its final state, upright and white, and not as it stands; the
        // snap has only just begun, so its angle and colour are still on the way.
        record.rotation = record.locked ? 0.0f : ring->GetRotation();
        record.colour = record.locked ? kLockedColour : ring->GetColor();
    }
}

// Returns null for an unknown name, which callers use to pass over records that have no ring.
Model* qhPuzzleCircle::FindRing(const std::string& name) const {
    for (const ref<Model>& ring : rings_)
        if (ring.IsValid() && name == ring->GetName()) return ring.Get();
    return nullptr;
}

// The value alone can't tell a finished snap from a running one, so the animator is looked up as
// well.
std::string qhPuzzleCircle::PendingWork() const {
    for (const ref<Model>& ring : rings_)
        if (ring.IsValid() && ring->GetValue() != 0 && AnimationManager::Instance()->FindAnimator(ring.Get()))
            return "a ring's snap";
    return qhMinigame::PendingWork();
}

void qhPuzzleCircle::Complete() {
    // First, so that no ring turns or locks while the reward flies (a skip
    // comes here with rings still free) and the win test stays quiet.
    active_ = false;
    grabbed_ = nullptr;
    DisableBackZone();
    PlaySoundEffect("cmn_mg_win", -1.0f);
    qhGameManager::Instance()->SwitchHud("MinigameMenu", "Inventory", kHudFade, false);
    qhInventory* inventory = qhInventory::Instance();
    inventory->AddFromCenter("ch5knife", true);
    qhDiary::Instance()->DeactivateClue(kClue, true);
    // The node only serves to time the wait, so the main pane does as well when the centre is
    // missing.
    TransformNode* waiter = centre_.Get();
    if (!waiter) waiter = GetMainPane();
    qhMinigame* self = this;
    // If there is nothing to wait on, or the wait can't start, the way back is taken at once, so
    // the player is not left on a finished board.
    if (!waiter ||
        !PlayAnimationThen(waiter, -1, inventory->GetArrivalTime() + kReturnWait, &qhMinigame::CallOnBack, self))
        OnBack(nullptr);
    SetGlobalFlag("ch5_Vigvam_complete", 1);
}

void qhPuzzleCircle::OnBack(PanelControl*) {
    MarkLeft();
    // The player is on the way out: no ring turns or locks, nothing wins.
    active_ = false;
    grabbed_ = nullptr;
    qhGameManager::Instance()->StartAdventure("Exposition", GetChapter(), true);
}

void qhPuzzleCircle::ShowInstructions() { ShowTextId("$ID_MG_PUZZLECIRCLE"); }
