/*
 * Deals the torn pieces over the screen, lets the mouse drag them and snaps home those let go near
 * their place, while a static list of records keeps the board beyond the object's life. Enter
 * opens the panel, gathers the pieces and scatters them, then either records that deal or lays the
 * stored records over it. After that Update turns presses and releases into TakePiece and
 * ReleasePiece, and a release refreshes the records. The order of loose_ is the stacking order,
 * from which Renumber derives sorts and values. Once a release empties loose_, Complete runs and
 * leads through the fade and the wait to OnBack.
 */
#include "minigames/qhPaperCracked.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Random.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "minigames/BoardArea.h"
#include "minigames/BoardRecords.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

constexpr int kRows = 4;
constexpr int kColumns = 6;
// Each cell reaches this share of its size beyond each of its sides.
constexpr float kCellMargin = 0.4f;
// The strip of the minigame HUD at the screen's bottom holds no piece.
constexpr float kHudHeight = 100.0f;
// Starts above kPlacedSort (4), so that a loose piece sorts over the placed ones.
constexpr int32_t kFirstLooseSort = 8;
constexpr int32_t kSortStep = 4;

// The order of the fields is the stored format: Read takes them in the same order, so the two must
// change together, and kRecordSize with them.
void Write(Saver& s, const qhPaperCracked::Record& r) {
    s.WriteString(r.name);
    s.WriteInt(r.sort);
    s.WriteFloat(r.x);
    s.WriteFloat(r.y);
    s.WriteBool(r.loose);
    s.WriteUInt(r.colour);
}

// Each read stands left of the && so that it runs even after an earlier one failed; the result is
// true only if all six succeeded.
bool Read(Saver& s, qhPaperCracked::Record& r) {
    bool ok = s.ReadString(r.name);
    ok = s.ReadInt(r.sort) && ok;
    ok = s.ReadFloat(r.x) && ok;
    ok = s.ReadFloat(r.y) && ok;
    ok = s.ReadBool(r.loose) && ok;
    return s.ReadUInt(r.colour) && ok;
}

// The safe's number in the note's text: "%i" of the flag (absent: -1).
void WriteNumber(const char* textId, const char* flag) {
    // Room for the longest 32-bit value, "-2147483648", which takes 11 characters and the
    // terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", GetGlobalFlag(flag));
    // Widening char by char is enough, since "%i" yields only ASCII digits and a minus sign.
    const std::u16string text(digits, digits + std::char_traits<char>::length(digits));
    PanelManager::Instance()->SetLocalisation(textId, text.c_str());
}

// The step is added to the local position. Scatter passes distances measured in the world, so this
// relies on the parent being neither scaled nor turned.
void Shift(TransformNode* node, const math::vector2& by) { node->SetPosition(node->GetPosition() + by); }

qhLevel* MakePaperCracked() { return new qhPaperCracked(); }
MinigameClassRegistration s_qhPaperCracked("qhPaperCracked", &MakePaperCracked);

}  // namespace

// ---- the stored board ----

std::vector<qhPaperCracked::Record>& qhPaperCracked::Records() {
    // Built at the first call and shared by all instances; a change through the returned reference
    // changes the stored board itself.
    static std::vector<Record> records;
    return records;
}

void qhPaperCracked::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhPaperCracked::LoadState(Saver& stream) {
    // The name is the key by which a later record of the same piece counts as a duplicate.
    boards::LogDropped("torn paper", boards::LoadRecords(stream, Records(), kRecordSize, &Read,
                                                         [](const Record& r) { return r.name; }));
}

void qhPaperCracked::RestoreState(std::nullptr_t) { Records().clear(); }

void qhPaperCracked::RestoreState(qhPaperCracked* paper) {
    // A literal nullptr picks the other overload; a pointer variable that happens to be null
    // arrives here and has the same effect.
    if (!paper) {
        Records().clear();
        return;
    }
    TransformNode* board = paper->GetBoard();
    TransformNode* target = paper->GetTarget();
    // Without both nodes nothing can be laid out, and the records stay as they were.
    if (!board || !target) return;
    boards::PassOver passOver("torn paper");
    const math::rect area = boards::BoardArea(paper->GetMainPane());
    for (const Record& record : Records()) {
        Model* piece = paper->FindPiece(record.name);
        if (!piece) {
            passOver("torn paper: no piece %s, its record passed over", record.name.c_str());
            continue;
        }
        if (record.loose) {
            // ShowsOn judges a piece where it lies in the world, so the piece has to be moved
            // first; the dealt parent and position are kept to undo that.
            TransformNode* dealtUnder = piece->GetParent();
            const math::vector2 dealtAt = piece->GetPosition();
            piece->SetParent(board, false);
            piece->SetPosition(math::vector2(record.x, record.y));
            if (!ShowsOn(piece, area)) {
                // The piece stays in loose_ with its dealt sort and colour, because the continue
                // skips the recorded ones.
                piece->SetParent(dealtUnder, false);
                piece->SetPosition(dealtAt);
                passOver("torn paper: %s stored at (%g, %g), off the board: dealt anew", record.name.c_str(),
                         static_cast<double>(record.x), static_cast<double>(record.y));
                continue;
            }
            // The first record of a piece wins (the load drops later ones):
            // this is its only one. The deal has listed every piece as loose
            // already, and a piece is listed once.
            if (std::none_of(paper->loose_.begin(), paper->loose_.end(),
                             [piece](const ref<Model>& p) { return p.Is(piece); }))
                paper->loose_.emplace_back(piece);
        } else {
            // The recorded x and y are ignored here: a placed piece belongs at the origin of the
            // target.
            piece->SetParent(target, false);
            piece->SetPosition(math::vector2(0.0f, 0.0f));
            paper->RemoveLoose(piece);
        }
        // For a loose piece this sort only serves the ordering below, after which Renumber
        // replaces it; a placed piece keeps it.
        piece->SetSort(record.sort, true, false);
        piece->SetColor(record.colour, 3);
    }
    // The stack as it was left: the loose list in the recorded sorts' order,
    // so that the values follow what is drawn on top.
    std::stable_sort(paper->loose_.begin(), paper->loose_.end(), [](const ref<Model>& a, const ref<Model>& b) {
        // Recorded sorts 16, 8 and 20 for A, B and C give the order B, A, C, which Renumber turns
        // into 8, 12 and 16. Equal sorts keep their present order.
        return a->GetSort(true, false) < b->GetSort(true, false);
    });
    paper->Renumber();
    // A board stored complete shows the whole note at once. Complete is not run from here, and
    // Update leaves the mouse alone while loose_ is empty.
    if (paper->loose_.empty()) {
        if (TransformNode* finished = paper->GetFinished()) finished->SetVisible(true);
    }
    // This clears the list the loop above walks, so it has to come last. Records naming no piece
    // vanish, and a piece that had none gains one.
    paper->RecordBoard();
}

// ---- the level ----

qhPaperCracked::qhPaperCracked() = default;

qhPaperCracked::~qhPaperCracked() = default;

void qhPaperCracked::Enter(std::string name, int32_t chapter, std::string) {
    SetSceneName(std::move(name));
    SetChapter(chapter);
    // The note's texts are read as its panel is made.
    WriteNumber("ID_N1", "ch1_Seif_number1");
    WriteNumber("ID_N2", "ch1_Seif_number2");
    // Without its panel the paper is released here.
    PaneObject* panel = OpenMainPanel("PaperCracked");
    if (!panel) return;
    BindHudZones(panel);
    // The instructions may bring about the end of this object; the reference tells afterwards
    // whether members may still be touched.
    ref<qhLevel> self(this);
    ShowInstructionsOnce("mg_pc");
    if (!self.IsValid()) return;

    board_ = panel->FindByPath<TransformNode>("pp_bg");
    target_ = panel->FindByPath<TransformNode>("pp_bg/rdy");
    finished_ = panel->FindByPath<TransformNode>("pp_bg/rdy/ready");
    for (const char* path : {"pp_bg", "pp_bg/rdy", "pp_bg/rdy/ready"})
        if (!panel->FindByPath<TransformNode>(path)) LogPrintf("node not found:%s", path);
    // Taken once, in world coordinates; ReleasePiece measures against it, so the target must not
    // move while the board is up.
    if (TransformNode* target = target_.Get()) targetPoint_ = target->GetWorldPosition();
    if (TransformNode* board = board_.Get())
        for (Model* piece : board->FindChildren<Model>("pp_*", true)) pieces_.emplace_back(piece);
    // Every piece starts loose. Scatter deals what is in loose_, and RestoreState later takes out
    // the placed ones.
    loose_ = pieces_;

    // Dealt even when a board is stored, so that a piece whose record is absent or turned down
    // still has a place, sort and colour.
    Scatter();
    // Update moves this model with the pointer, and a piece parented to it follows without its own
    // local position changing.
    Model* hand = Model::Create(panel);
    hand->SetName("cr");
    hand_ = hand;

    if (Records().empty()) RecordBoard();
    else RestoreState(this);
    if (GetGlobalFlag("ch1_PaperCracked_complete") == 1) DisableSkip();
    else SelectSkipTimerFlag("_pc");
}

void qhPaperCracked::Scatter() {
    math::random generator;
    SeedLayout(generator);

    const qhApplication* app = qhApplication::Exists() ? qhApplication::Instance() : nullptr;
    const float width = static_cast<float>(app ? app->GetWidth() : 800);
    const float height = static_cast<float>(app ? app->GetHeight() : 600) - kHudHeight;
    cells_.clear();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const float x0 = width * static_cast<float>(c) / kColumns;
            const float x1 = width * static_cast<float>(c + 1) / kColumns;
            const float y0 = height * static_cast<float>(r) / kRows;
            const float y1 = height * static_cast<float>(r + 1) / kRows;
            // On an 800 by 600 screen a cell is 133.3 by 125. The second one of the top row spans
            // x 133.3 to 266.7, and the margin of 53.3 widens that to 80 to 320, so neighbours
            // overlap and the grid does not show.
            const float mx = (x1 - x0) * kCellMargin;
            const float my = (y1 - y0) * kCellMargin;
            cells_.emplace_back(x0 - mx, y0 - my, x1 + mx, y1 + my);
        }
    }
    // A Fisher-Yates shuffle: each cell swaps with one at or before it, so every cell stays in the
    // list exactly once and the first 24 pieces get different cells.
    for (size_t i = 1; i < cells_.size(); ++i)
        std::swap(cells_[i], cells_[generator.Below(static_cast<uint32_t>(i + 1))]);

    Renumber();
    for (size_t i = 0; i < loose_.size(); ++i) {
        Model* piece = loose_[i].Get();
        piece->LoadMask(nullptr);
        piece->BakeToTexture(math::vector2(0.0f, 0.0f));
        // More pieces than cells share them.
        const math::rect& cell = cells_[i % cells_.size()];
        // Drawn in separate statements because the evaluation order of function arguments is
        // unspecified; this way x always takes the first number and a seed repeats its layout.
        const float r1 = generator.NextFloat();
        const float r2 = generator.NextFloat();
        const math::vector2 chosen(cell.min.x + cell.Width() * r1, cell.min.y + cell.Height() * r2);
        // The visible part can lie anywhere in the note-sized picture, so the piece moves by the
        // distance from the part's centre to the chosen point, not to the point itself.
        Shift(piece, chosen - PartCentre(piece));
        piece->SetColor(kLooseColour, 3);
        // What the player sees of it lies whole on the screen, above the HUD:
        // a cell reaching past the edge only moves it to the edge.
        const math::rect part = PartBox(piece);
        // Gives the shift along one axis. With a limit of 800, a part from -30 to 50 moves by 30,
        // one from 780 to 860 by -60, and one from 0 to 1000 by -100, so that it sticks out by 100
        // at either end.
        const auto into = [](float lo, float hi, float limit) {
            if (hi - lo > limit) return (limit - lo - hi) * 0.5f;  // wider than the board: centred
            if (lo < 0.0f) return -lo;
            return hi > limit ? limit - hi : 0.0f;
        };
        Shift(piece, math::vector2(into(part.min.x, part.max.x, width), into(part.min.y, part.max.y, height)));
    }
}

math::vector2 qhPaperCracked::PartCentre(Model* piece) {
    const math::rect box = PartBox(piece);
    return math::vector2((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f);
}

bool qhPaperCracked::ShowsOn(Model* piece, const math::rect& area) {
    const int32_t w = piece->GetMaskWidth();
    const int32_t h = piece->GetMaskHeight();
    const math::rect& local = piece->GetLocalBounds();
    const math::matrix3& matrix = piece->GetWorldMatrix();
    // Tells a mask with no set cell from one whose set cells all lie outside: only the former
    // falls back on the picture.
    bool masked = false;
    // Keeps the divisions below from a zero cell count and passes over empty bounds.
    if (w > 0 && h > 0 && local.min.x < local.max.x && local.min.y < local.max.y) {
        const float cellW = local.Width() / static_cast<float>(w);
        const float cellH = local.Height() / static_cast<float>(h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                if (!piece->GetMaskCell(x, y)) continue;
                masked = true;
                const math::vector2 from(local.min.x + static_cast<float>(x) * cellW,
                                         local.min.y + static_cast<float>(y) * cellH);
                const math::vector2 to(from.x + cellW, from.y + cellH);
                // All four corners are needed, since a turned piece's box is not spanned by two of
                // them. The finiteness tests below turn away a box that comes from a position that
                // is no number.
                math::rect cell;
                cell.SetEmpty();
                for (const math::vector2& corner : {from, to, math::vector2(from.x, to.y), math::vector2(to.x, from.y)})
                    cell.Expand(corner.Transform(matrix));
                // Strictly, as the board's own rule: a cell touching the edge shows nothing.
                if (std::isfinite(cell.min.x) && std::isfinite(cell.min.y) && std::isfinite(cell.max.x) &&
                    std::isfinite(cell.max.y) && cell.max.x > area.min.x && cell.min.x < area.max.x &&
                    cell.max.y > area.min.y && cell.min.y < area.max.y)
                    return true;
            }
    }
    // Without a mask the picture is all it draws.
    return !masked && boards::LiesOnBoard(piece, area);
}

math::rect qhPaperCracked::PartBox(Model* piece) {
    const math::rect& world = piece->GetWorldBounds();
    const int32_t w = piece->GetMaskWidth();
    const int32_t h = piece->GetMaskHeight();
    // The extremes start inside out, so a maxX still at -1 means that no cell is set. That covers
    // a mask of zero size too, and the return below then precedes the divisions.
    int32_t minX = w, minY = h, maxX = -1, maxY = -1;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (piece->GetMaskCell(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0) return world;
    const math::rect& local = piece->GetLocalBounds();
    const float cellW = local.Width() / static_cast<float>(w);
    const float cellH = local.Height() / static_cast<float>(h);
    const math::vector2 from(local.min.x + static_cast<float>(minX) * cellW, local.min.y + static_cast<float>(minY) * cellH);
    // The + 1 reaches the far edge of the last set cell: with cells 8 wide and columns 10 to 19
    // set, the box runs from 80 to 160.
    const math::vector2 to(local.min.x + static_cast<float>(maxX + 1) * cellW,
                           local.min.y + static_cast<float>(maxY + 1) * cellH);
    const math::matrix3& matrix = piece->GetWorldMatrix();
    math::rect box;
    box.SetEmpty();
    for (const math::vector2& corner : {from, to, math::vector2(from.x, to.y), math::vector2(to.x, from.y)})
        box.Expand(corner.Transform(matrix));
    return box;
}

bool qhPaperCracked::Update(float dt) {
    if (!qhMinigame::Update(dt)) return false;
    if (loose_.empty()) return true;
    Mouse* mouse = Mouse::Instance();
    const math::vector2 at = mouse->GetPosition();
    // Moved before the button is looked at, so that a piece is taken or let go at this frame's
    // pointer position.
    if (Model* hand = hand_.Get()) hand->SetPosition(at);
    Model* dragged = GetDragged();
    if (!dragged && mouse->IsButtonPressed(0)) {
        Model* taken = nullptr;
        for (const ref<Model>& piece : loose_) {
            Model* p = piece.Get();
            // Values mirror the stacking, so among pieces of 8, 16 and 12 under the pointer the 16
            // is taken, whatever order the loop meets them in.
            if (p && p->HitTest(at) && (!taken || p->GetValue() > taken->GetValue())) taken = p;
        }
        if (taken) TakePiece(taken);
    } else if (dragged && mouse->IsButtonReleased(0)) {
        ReleasePiece(dragged);
        if (loose_.empty()) CompleteOnce();
    }
    return true;
}

void qhPaperCracked::TakePiece(Model* piece) {
    auto it = std::find_if(loose_.begin(), loose_.end(), [piece](const ref<Model>& p) { return p.Is(piece); });
    if (it == loose_.end()) return;
    // Copied before the erase, which invalidates the iterator.
    ref<Model> taken = *it;
    loose_.erase(it);
    loose_.push_back(taken);
    // With A, B, C at 8, 12, 16, taking A leaves B at 8, C at 12 and A on top at 16.
    Renumber();
    // Being the hand's child is what marks a piece as dragged: GetDragged looks there, and no flag
    // is kept.
    piece->SetParent(hand_.Get(), true);
}

void qhPaperCracked::ReleasePiece(Model* piece) {
    // Squares are compared, which saves the root. An offset of (15, 19) gives 586, below 625, and
    // snaps; (15, 20) gives exactly 625 and does not.
    if ((piece->GetWorldPosition() - targetPoint_).LengthSq() < kSnapDistance * kSnapDistance) {
        Place(piece);
        RefreshRecords(piece);
    } else {
        // The piece stays last in loose_, and so on top of the stack.
        piece->SetParent(board_.Get(), true);
        RefreshRecords(nullptr);
    }
}

void qhPaperCracked::Place(Model* piece) {
    piece->SetParent(target_.Get(), true);
    // Set after the change of parent, because the position is local to the new one.
    piece->SetPosition(math::vector2(0.0f, 0.0f));
    RemoveLoose(piece);
    piece->SetSort(kPlacedSort, true, false);
    piece->SetColor(kPlacedColour, 3);
}

void qhPaperCracked::Renumber() {
    for (size_t i = 0; i < loose_.size(); ++i) {
        if (Model* piece = loose_[i].Get()) {
            const auto rank = static_cast<int32_t>(kFirstLooseSort + kSortStep * static_cast<int32_t>(i));
            piece->SetSort(rank, true, false);
            // Presses go by the value and the stacking by the sort; if the two differed, a press
            // could take a piece other than the one seen on top.
            piece->SetValue(rank);
        }
    }
}

void qhPaperCracked::RemoveLoose(Model* piece) {
    // The rest keep their order, and a piece not in the list changes nothing. Ranks are not
    // renewed here.
    loose_.erase(std::remove_if(loose_.begin(), loose_.end(), [piece](const ref<Model>& p) { return p.Is(piece); }),
                 loose_.end());
}

void qhPaperCracked::RefreshRecords(Model* placed) {
    // All records are renewed, not just the moved piece's, since taking a piece renumbers the
    // whole stack. Positions are local to the parent, so no piece may hang on the hand at this
    // point.
    for (Record& record : Records()) {
        Model* piece = FindPiece(record.name);
        if (!piece) continue;
        const math::vector2 at = piece->GetPosition();
        record.x = at.x;
        record.y = at.y;
        record.sort = piece->GetSort(true, false);
        record.colour = piece->GetColor();
        // The flag is only ever cleared here; RecordBoard is what sets it anew.
        if (piece == placed) record.loose = false;
    }
}

void qhPaperCracked::RecordBoard() {
    std::vector<Record>& records = Records();
    records.clear();
    for (const ref<Model>& piece : pieces_) {
        if (!piece.IsValid()) continue;
        const math::vector2 at = piece->GetPosition();
        const bool loose =
            std::any_of(loose_.begin(), loose_.end(), [&piece](const ref<Model>& p) { return p.Is(piece.Get()); });
        // The values follow the order of Record's fields, so reordering the struct needs the same
        // change here.
        records.push_back({piece->GetName(), piece->GetSort(true, false), at.x, at.y, loose, piece->GetColor()});
    }
}

Model* qhPaperCracked::FindPiece(const std::string& name) const {
    // The first match wins, so the pieces need distinct names for each to keep its own record.
    for (const ref<Model>& piece : pieces_)
        if (piece.IsValid() && name == piece->GetName()) return piece.Get();
    return nullptr;
}

Model* qhPaperCracked::GetDragged() const {
    Model* hand = hand_.Get();
    return hand ? dynamic_cast<Model*>(hand->GetFirstChild()) : nullptr;
}

void qhPaperCracked::Complete() {
    DisableBackZone();
    // A piece in hand is let go first, so that it is placed with the rest.
    if (Model* held = GetDragged()) held->SetParent(board_.Get(), true);
    // Place removes each piece from loose_, which would upset a loop over that list itself. After
    // the last snap the copy is empty; on a skip it holds whatever is left.
    const std::vector<ref<Model>> loose = loose_;
    for (const ref<Model>& piece : loose) {
        if (!piece.IsValid()) continue;
        Place(piece.Get());
        RefreshRecords(piece.Get());
    }
    loose_.clear();
    // Set before the animation starts, because OnFinishShown may be called directly below and lead
    // on to OnBack, which clears it.
    closing_ = true;
    TransformNode* finished = finished_.Get();
    if (finished) finished->SetVisible(true);
    // If the node is absent or its animation does not start, the next step is called at once, so
    // that the player still gets back.
    if (!finished || !PlayAnimationByNameThen(finished, "fadein", kFinishFade, &qhPaperCracked::OnFinishShown, this))
        OnFinishShown(finished);
    qhDiary::Instance()->ActivateClue(5);
    SetGlobalFlag("ch1_PaperCracked_complete", 1);
    PlaySoundEffect("cmn_mg_win", -1.0f);
}

void qhPaperCracked::OnFinishShown(TransformNode*) {
    DisableSkip();
    TransformNode* target = target_.Get();
    // The wait runs as an animation on the target node; without one the way back starts
    // immediately.
    if (!target || !PlayAnimationThen(target, -1, kFinishWait, &qhPaperCracked::OnFinishWaited, this))
        OnFinishWaited(target);
}

void qhPaperCracked::OnFinishWaited(TransformNode*) { OnBack(nullptr); }

std::string qhPaperCracked::PendingWork() const {
    if (closing_) return "the note's closing";
    return qhMinigame::PendingWork();
}

void qhPaperCracked::OnBack(PanelControl*) {
    MarkLeft();
    // Both the back button and the end of the win come through here. The records are left alone,
    // so the next Enter finds the board again.
    closing_ = false;
    qhGameManager::Instance()->StartAdventure("Office", GetChapter(), true);
}

void qhPaperCracked::ShowInstructions() { ShowTextId("$ID_MG_PAPERCRACKED"); }
