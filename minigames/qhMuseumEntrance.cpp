/*
 * Runs a sorting puzzle in which pieces are dragged off an item until few enough cover it for the
 * item to be taken. Update attaches a pressed piece to a hand node that follows the pointer, and
 * Drop puts it back under its board, either where it was let go or on a flight to where it was
 * picked up. The static records outlive the level and are refreshed at each pick and drop, with
 * resting places stored for pieces in motion. Taking the item, or a skip, leads through Complete
 * to OnBack, and done_ stops the dragging from then on.
 */
#include "minigames/qhMuseumEntrance.h"

#include <algorithm>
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
#include "minigames/BoardArea.h"
#include "minigames/BoardRecords.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

void Write(Saver& s, const qhMuseumEntrance::Record& r) {
    s.WriteString(r.name);
    s.WriteInt(r.sort);
    s.WriteFloat(r.x);
    s.WriteFloat(r.y);
}

// Each read stands to the left of its &&, so a failed field does not keep the later ones from
// being read. The order must match Write.
bool Read(Saver& s, qhMuseumEntrance::Record& r) {
    bool ok = s.ReadString(r.name);
    ok = s.ReadInt(r.sort) && ok;
    ok = s.ReadFloat(r.x) && ok;
    return s.ReadFloat(r.y) && ok;
}

// The sound a piece of the material makes as it lands; none for another value.
const char* MaterialSound(int32_t material) {
    switch (material) {
        case 0: return "ch5_me_plastic";
        case 1: return "ch5_me_metall";
        case 2: return "ch5_me_wood";
        default: return nullptr;
    }
}

// Hit polygons follow the node's world matrix only once it is rebuilt: a
// piece just moved or re-parented is brought up to date before a test.
Model* Fresh(Model* model) {
    if (model) model->GetWorldMatrix();
    return model;
}

qhLevel* MakeMuseumEntrance() { return new qhMuseumEntrance(); }
MinigameClassRegistration s_qhMuseumEntrance("qhMuseumEntrance", &MakeMuseumEntrance);

}  // namespace

// ---- the stored board ----

std::vector<qhMuseumEntrance::Record>& qhMuseumEntrance::Records() {
    static std::vector<Record> records;
    return records;
}

void qhMuseumEntrance::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhMuseumEntrance::LoadState(Saver& stream) {
    boards::LogDropped("material sorting", boards::LoadRecords(stream, Records(), kRecordSize, &Read,
                                                               [](const Record& r) { return r.name; }));
}

void qhMuseumEntrance::RestoreState(std::nullptr_t) { Records().clear(); }

// Tries each stored place by moving the piece there and testing it, since the board test needs the
// piece's real shape in position. A failed test puts the piece back where the panel had it.
void qhMuseumEntrance::RestoreState(qhMuseumEntrance* sorting) {
    if (!sorting) {
        Records().clear();
        return;
    }
    boards::PassOver passOver("material sorting");
    const math::rect area = boards::BoardArea(sorting->GetMainPane());
    for (const Record& record : Records()) {
        Model* piece = sorting->FindPiece(record.name);
        if (!piece) {
            passOver("material sorting: no piece %s, its record passed over", record.name.c_str());
            continue;
        }
        const math::vector2 dealtAt = piece->GetPosition();
        piece->SetPosition(math::vector2(record.x, record.y));
        // An out-of-range sort rejects the whole record, its position included, and the board test
        // is then skipped.
        const bool sorted = record.sort >= -kSortReach && record.sort <= kSortReach;
        if (!sorted || !boards::LiesOnBoard(Fresh(piece), area)) {
            piece->SetPosition(dealtAt);
            passOver("material sorting: %s stored at (%g, %g) with sort %i, off the board: dealt anew",
                     record.name.c_str(), static_cast<double>(record.x), static_cast<double>(record.y), record.sort);
            continue;
        }
        piece->SetSort(record.sort, true, false);
    }
    // Rewrites the records from the pieces, which drops records that named no piece and adds
    // pieces that had none. It has to wait for the loop's end, because RecordBoard clears the list
    // being walked.
    sorting->RecordBoard();
}

// Takes positions as they stand, with no regard for a dragged or flying piece. Both its callers
// run during Enter, before any piece can be picked.
void qhMuseumEntrance::RecordBoard() {
    std::vector<Record>& records = Records();
    records.clear();
    for (const ref<Model>& piece : pieces_) {
        if (!piece.IsValid()) continue;
        const math::vector2 at = piece->GetPosition();
        records.push_back({piece->GetName(), piece->GetSort(true, false), at.x, at.y});
    }
}

// Updates the records in place and adds none. A piece in motion is stored where it would come to
// rest, so a board saved in the middle of a drag or flight resumes with that piece on a proper
// place.
void qhMuseumEntrance::RefreshRecords() {
    Model* dragged = GetDragged();
    for (Record& record : Records()) {
        Model* piece = FindPiece(record.name);
        if (!piece) continue;
        math::vector2 at = piece->GetPosition();
        if (piece == dragged) {
            // While held, the piece's own position is relative to the hand and would mean nothing
            // on the board.
            at = pickPosition_;
        } else {
            for (const Flight& flight : flights_)
                if (flight.piece.Is(piece)) at = flight.home;
        }
        record.sort = piece->GetSort(true, false);
        record.x = at.x;
        record.y = at.y;
    }
}

// ---- the level ----

qhMuseumEntrance::qhMuseumEntrance() = default;

qhMuseumEntrance::~qhMuseumEntrance() = default;

void qhMuseumEntrance::Enter(std::string name, int32_t chapter, std::string) {
    SetSceneName(std::move(name));
    SetChapter(chapter);
    // Without its panel the sorting is released here.
    PaneObject* panel = OpenMainPanel("MuseumEntrance");
    if (!panel) return;
    BindHudZones(panel);
    // The instructions may end this level; the ref is checked before any member is used again.
    ref<qhLevel> self(this);
    ShowInstructionsOnce("mg_me");
    if (!self.IsValid()) return;

    back_ = panel->FindByPath<Model>("back");
    if (Model* back = back_.Get()) {
        item_ = back->FindByPath<Model>("item");
        // Only back's own children: a pick position is local to back, where a drop puts the piece.
        for (Model* piece : back->FindChildren<Model>("me*", false)) pieces_.emplace_back(piece);
    } else {
        LogPrintf("node not found:%s", "back");
    }
    // The item joins the pieces, so it is hit-tested, sorted and recorded like them. Its name does
    // not match "me*", so it is not listed twice.
    if (item_.IsValid()) pieces_.push_back(item_);
    else LogPrintf("node not found:%s", "back/item");

    hand_ = Model::Create(panel);

    // Comes after pieces_ is filled, as both branches work on that list. On a first visit the
    // panel's own layout becomes the stored board.
    if (Records().empty()) RecordBoard();
    else RestoreState(this);
    SelectSkipTimerFlag("_me");
}

bool qhMuseumEntrance::Update(float dt) {
    if (!qhMinigame::Update(dt)) return false;
    if (done_) return true;
    Model* hand = hand_.Get();
    if (!hand) return true;
    Mouse* mouse = Mouse::Instance();
    const math::vector2 at = mouse->GetPosition();
    hand->SetWorldPosition(at);
    Model* dragged = GetDragged();
    if (!dragged && mouse->IsButtonDown(0)) {
        Model* piece = PieceAt(at);
        if (!piece) return true;
        // Saved before Pick hangs the piece on the hand, which changes what its position is
        // relative to. Pick replaces it if the piece was flying.
        pickPosition_ = piece->GetPosition();
        if (piece == item_.Get()) TakePliers();
        else Pick(piece);
    } else if (dragged && mouse->IsButtonReleased(0)) {
        Drop(dragged);
    }
    return true;
}

// The highest sort wins, and on a tie the piece earlier in the list. A piece lying over the item
// is thus picked before the item can be taken.
Model* qhMuseumEntrance::PieceAt(const math::vector2& at) const {
    Model* top = nullptr;
    for (const ref<Model>& piece : pieces_) {
        Model* candidate = Fresh(piece.Get());
        if (!candidate || !candidate->HitTest(at)) continue;
        if (!top || candidate->GetSort(true, false) > top->GetSort(true, false)) top = candidate;
    }
    return top;
}

void qhMuseumEntrance::Pick(Model* piece) {
    // A piece caught on its way back is taken from where it flew from.
    for (auto it = flights_.begin(); it != flights_.end(); ++it) {
        if (!it->piece.Is(piece)) continue;
        // Stops the flight, and the erase below takes its entry away. Otherwise RefreshRecords
        // would go on treating the piece as flying once it is dropped elsewhere.
        AnimationManager::Instance()->RemoveAnimator(piece);
        pickPosition_ = it->home;
        flights_.erase(it);
        break;
    }
    // Pieces level with or above the picked one move down by kSortStep and those below keep their
    // sort. With the picked piece at 5, one at 7 moves down and one at 3 stays, so their order
    // among themselves holds.
    const int32_t old = piece->GetSort(true, false);
    for (const ref<Model>& other : pieces_) {
        if (!other.IsValid() || other.Is(piece)) continue;
        const int32_t sort = other->GetSort(true, false);
        if (sort >= old) other->SetSort(sort - kSortStep, true, false);
    }
    piece->SetSort(kDraggedSort, true, false);
    piece->SetParent(hand_.Get(), true);
    // Last, so that GetDragged already finds the piece in the hand and its pick position is what
    // gets stored.
    RefreshRecords();
}

void qhMuseumEntrance::TakePliers() {
    // The item is itself in pieces_ but does not count, because Overlaps returns false for a node
    // and itself. With too many pieces on it the press does nothing.
    if (CountOnItem() > kMostOnItem) return;
    done_ = true;
    CompleteOnce();
    DisableSkip();
}

void qhMuseumEntrance::Drop(Model* piece) {
    Model* back = back_.Get();
    // First of all, so the overlap and board tests see the piece in its final place, and
    // GetDragged no longer reports it when the records are refreshed.
    piece->SetParent(back, true);
    // Off the picture (under the HUD's strip) it would be dealt anew by the
    // next entry's restore: it flies back as from the forbidden area.
    if (Overlaps(piece, back) || !boards::LiesOnBoard(Fresh(piece), boards::BoardArea(GetMainPane()))) {
        // The completion is attached before the mover starts. If the mover does not start, the
        // piece is set straight down at its pick position and no flight is listed.
        Animator* flight = AnimationManager::Instance()->CreateAnimator(piece);
        SetAnimatorThen(flight, &qhMuseumEntrance::OnPieceReturned, this);
        if (piece->StartMover(flight, pickPosition_, kReturnSpeed, -1.0f)) {
            flights_.push_back({ref<Model>(piece), pickPosition_});
        } else {
            piece->SetPosition(pickPosition_);
        }
    } else if (const char* sound = MaterialSound(piece->GetValue())) {
        PlaySoundEffect(sound, -1.0f);
    }
    RefreshRecords();
}

// Also clears out flights whose piece no longer exists, so flights_ does not gather dead entries.
void qhMuseumEntrance::OnPieceReturned(TransformNode* piece) {
    flights_.erase(std::remove_if(flights_.begin(), flights_.end(),
                                  [piece](const Flight& f) { return !f.piece.IsValid() || f.piece.Get() == piece; }),
                   flights_.end());
}

// True as soon as one hit polygon of a meets one of b. A model without hit polygons overlaps
// nothing, and so does a null one.
bool qhMuseumEntrance::Overlaps(Model* a, Model* b) {
    if (!a || !b || a == b) return false;
    Fresh(a);
    Fresh(b);
    for (int32_t i = 0; i < a->GetHitPolygonCount(); ++i)
        for (int32_t j = 0; j < b->GetHitPolygonCount(); ++j)
            if (a->GetHitPolygon(i)->Intersects(*b->GetHitPolygon(j))) return true;
    return false;
}

int32_t qhMuseumEntrance::CountOnItem() const {
    Model* item = item_.Get();
    int32_t count = 0;
    for (const ref<Model>& piece : pieces_)
        if (piece.IsValid() && Overlaps(piece.Get(), item)) ++count;
    return count;
}

bool qhMuseumEntrance::IsFlyingBack(const TransformNode* piece) const {
    return std::any_of(flights_.begin(), flights_.end(), [piece](const Flight& f) { return f.piece.Get() == piece; });
}

// Compares the hand's first child with the pieces, so the drag has no flag of its own: Pick begins
// it and Drop ends it by changing the parent.
Model* qhMuseumEntrance::GetDragged() const {
    Model* hand = hand_.Get();
    TransformNode* held = hand ? hand->GetFirstChild() : nullptr;
    for (const ref<Model>& piece : pieces_)
        if (held && piece.Get() == held) return piece.Get();
    return nullptr;
}

Model* qhMuseumEntrance::FindPiece(const std::string& name) const {
    for (const ref<Model>& piece : pieces_)
        if (piece.IsValid() && name == piece->GetName()) return piece.Get();
    return nullptr;
}

void qhMuseumEntrance::Complete() {
    // First: no piece moves and no record changes while the pliers go, and a
    // press on them (after a skip) asks for nothing more.
    done_ = true;
    closing_ = true;
    DisableBackZone();
    if (Model* item = item_.Get()) item->PlayAnimation("fadeout", kItemFade);
    qhGameManager::Instance()->SwitchHud("MinigameMenu", "Inventory", kHudFade, false);
    qhInventory* inventory = qhInventory::Instance();
    inventory->AddFromCenter("ch5pilers", true);
    SetGlobalFlag("ch5_MuseumEntrance", 1);
    qhDiary::Instance()->DeactivateClue(8, false);
    PlaySoundEffect("cmn_mg_win", -1.0f);
    PaneObject* panel = GetMainPane();
    qhMinigame* self = this;
    // Asked for after the item was added, so the wait covers its way into the inventory plus
    // kReturnWait before the level is left.
    const float wait = inventory->GetArrivalTime() + kReturnWait;
    if (!panel || !PlayAnimationThen(panel, -1, wait, &qhMinigame::CallOnBack, self)) OnBack(nullptr);
}

std::string qhMuseumEntrance::PendingWork() const {
    // The win is named ahead of a flying piece, as both can be under way together.
    if (closing_) return "the pliers' win";
    // A flight whose piece died took its completion along.
    if (std::any_of(flights_.begin(), flights_.end(), [](const Flight& f) { return f.piece.IsValid(); }))
        return "a piece flying back";
    return qhMinigame::PendingWork();
}

void qhMuseumEntrance::OnBack(PanelControl*) {
    MarkLeft();
    closing_ = false;
    qhGameManager::Instance()->StartAdventure("ExpositionLeft", GetChapter(), true);
}

void qhMuseumEntrance::ShowInstructions() { ShowTextId("$ID_MG_MSENTRANCE"); }
