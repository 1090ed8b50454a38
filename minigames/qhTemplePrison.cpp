#include "minigames/qhTemplePrison.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "minigames/BoardRecords.h"
#include "platform/sys/Diag.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace {

const char* const kPrisonReturnScene = "Cell";
const char* const kWinScene = "Prison";
constexpr int32_t kPrisonClue = 0;
// The grab point must be left this far (squared) before an undecided axis is chosen.
constexpr float kAxisDeadZone = 25.0f;

qhLevel* MakeTemplePrison() { return new qhTemplePrison(); }
MinigameClassRegistration s_qhTemplePrison("qhTemplePrison", &MakeTemplePrison);

void Write(Saver& s, const qhTemplePrison::Record& r) {
    s.WriteString(r.name);
    s.WriteFloat(r.x);
    s.WriteFloat(r.y);
}

bool Read(Saver& s, qhTemplePrison::Record& r) {
    bool ok = s.ReadString(r.name);
    ok = s.ReadFloat(r.x) && ok;
    return s.ReadFloat(r.y) && ok;
}

bool InGrid(int32_t column, int32_t row) {
    return column >= 0 && column < qhTemplePrison::kColumns && row >= 0 && row < qhTemplePrison::kRows;
}

// The cell of a coordinate as a settling bar's landing counts it
// (truncated); one far off the grid for a value no cell holds (a damaged
// player file's), which no int could take.
int32_t Truncated(float v) {
    constexpr float kFar = 1000.0f * qhTemplePrison::kCell;
    if (!(v > -kFar && v < kFar)) return -1000;
    return static_cast<int32_t>(v / qhTemplePrison::kCell);
}

// The cell a bar's coordinate stands on, for every rule that asks: the
// whole-cell test of a stored bar, the grid, the overlap check and where
// the bar is drawn. A coordinate within 1e-3 of a cell line (a stored float
// a little off its cell) stands on that line's cell, and *whole says so;
// any other the cell it lies in (truncated), *whole false.
int32_t CellIndex(float v, bool* whole = nullptr) {
    constexpr float kFar = 1000.0f * qhTemplePrison::kCell;
    if (whole) *whole = false;
    if (!(v > -kFar && v < kFar)) return -1000;
    const float line = std::round(v / qhTemplePrison::kCell);
    if (std::fabs(v - line * qhTemplePrison::kCell) > 1e-3f) return Truncated(v);
    if (whole) *whole = true;
    return static_cast<int32_t>(line);
}

}  // namespace

bool qhTemplePrison::InFrame(const std::string& name, float x, float y) {
    bool wholeColumn = false;
    bool wholeRow = false;
    const int32_t column = CellIndex(x, &wholeColumn);
    const int32_t row = CellIndex(y, &wholeRow);
    if (!wholeColumn || !wholeRow || column < 0 || row < 0) return false;
    const int32_t length = LengthOf(name);
    const bool vertical = KindOf(name) == 'v';
    return column + (vertical ? 1 : length) <= kColumns && row + (vertical ? length : 1) <= kRows;
}

std::vector<qhTemplePrison::Record>& qhTemplePrison::Records() {
    static std::vector<Record> records;
    return records;
}

void qhTemplePrison::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhTemplePrison::LoadState(Saver& stream) {
    boards::LogDropped("sliding blocks", boards::LoadRecords(stream, Records(), kRecordSize, &Read,
                                                    [](const Record& r) { return r.name; }));
}

void qhTemplePrison::RestoreState(std::nullptr_t) { Records().clear(); }

void qhTemplePrison::RestoreState(qhTemplePrison* game) {
    if (!game) {
        Records().clear();
        return;
    }
    // Where the panel deals each bar: a stored position there is always
    // one a person sees, and a board that cannot lie as stored goes back to it.
    std::vector<math::vector2> dealt;
    for (const ref<Model>& bar : game->bars_) dealt.push_back(bar.IsValid() ? bar->GetPosition() : math::vector2());
    boards::PassOver passOver("sliding blocks");
    for (const Record& record : Records()) {
        size_t index = game->bars_.size();
        for (size_t i = 0; i < game->bars_.size(); ++i)
            if (game->bars_[i].IsValid() && record.name == game->bars_[i]->GetName()) index = i;
        if (index == game->bars_.size()) {
            passOver("sliding blocks: no bar %s for a stored position, passed over", record.name.c_str());
            continue;
        }
        if (!std::isfinite(record.x) || !std::isfinite(record.y)) {
            passOver("sliding blocks: no position for the bar %s in the player file, left where it is",
                      record.name.c_str());
            continue;
        }
        const bool asDealt = record.x == dealt[index].x && record.y == dealt[index].y;
        if (!asDealt && !InFrame(record.name, record.x, record.y)) {
            passOver("sliding blocks: the bar %s stored at (%g, %g) lies off the frame's cells, left where it is",
                     record.name.c_str(), static_cast<double>(record.x), static_cast<double>(record.y));
            continue;
        }
        // Drawn on the cell every rule below holds it on: a stored float a
        // little off its cell line lies on that line.
        math::vector2 at(record.x, record.y);
        if (!asDealt)
            at = math::vector2(static_cast<float>(CellIndex(record.x)) * kCell,
                               static_cast<float>(CellIndex(record.y)) * kCell);
        game->bars_[index]->SetPosition(at);
    }

    // Two bars on one cell are no board a person can slide to: all of it is
    // dealt anew.
    const TransformNode* taken[kColumns][kRows] = {};
    for (const ref<Model>& bar : game->bars_) {
        if (!bar.IsValid()) continue;
        int32_t column = 0;
        int32_t row = 0;
        CellOf(bar.Get(), column, row);
        const bool vertical = KindOf(bar->GetName()) == 'v';
        for (int32_t i = 0; i < LengthOf(bar->GetName()); ++i) {
            const int32_t c = vertical ? column : column + i;
            const int32_t r = vertical ? row + i : row;
            if (!InGrid(c, r)) continue;
            if (taken[c][r]) {
                LogPrintf("sliding blocks: the bars %s and %s stored on one cell (%i, %i), the board dealt anew",
                          taken[c][r]->GetName(), bar->GetName(), c, r);
                for (size_t k = 0; k < game->bars_.size(); ++k)
                    if (game->bars_[k].IsValid()) game->bars_[k]->SetPosition(dealt[k]);
                return;
            }
            taken[c][r] = bar.Get();
        }
    }
}

char qhTemplePrison::KindOf(const std::string& name) { return name.size() > 1 ? name[1] : '\0'; }

int32_t qhTemplePrison::LengthOf(const std::string& name) {
    if (KindOf(name) == 'm') return kKeyLength;
    const int32_t length = name.size() > 2 ? StrToInt(name.c_str() + 2) : -1;
    return length < 1 ? 1 : length;
}

// ---- the level ----

qhTemplePrison::qhTemplePrison() = default;

qhTemplePrison::~qhTemplePrison() = default;

void qhTemplePrison::Enter(std::string name, int32_t chapter, std::string) {
    SetSceneName(std::move(name));
    SetChapter(chapter);
    // Without its panel the minigame is released here.
    PaneObject* panel = OpenMainPanel("TemplePrison");
    if (!panel) return;
    BindHudZones(panel);
    ref<qhLevel> self(this);
    ShowInstructionsOnce("mg_tp");
    if (!self.IsValid()) return;
    PanelManager::Instance()->AddPanel(StrFormat("Main_ch%i_%s", chapter, GetSceneName().c_str()), nullptr);
    if (!self.IsValid()) return;

    matrix_ = panel->FindByPath<TransformNode>("back/matrix");
    if (TransformNode* matrix = matrix_.Get()) {
        for (Model* bar : matrix->FindChildren<Model>("b*", true)) {
            const std::string barName = bar->GetName();
            if (barName.size() < 3 || StrToInt(barName.c_str() + 2) < 1)
                LogPrintf("sliding blocks: no length in the bar name %s, taken as 1", barName.c_str());
            bars_.emplace_back(bar);
        }
    } else {
        LogPrintf("node not found:%s", "back/matrix");
    }

    if (!Records().empty()) RestoreState(this);
    // The records are then what the board holds: a record passed over is
    // not written back. A panel without bars (damaged data) leaves the
    // stored board alone for a later entry.
    if (!bars_.empty()) {
        Records().clear();
        for (const ref<Model>& bar : bars_)
            Records().push_back({bar->GetName(), bar->GetPosition().x, bar->GetPosition().y});
    }
    for (const ref<Model>& bar : bars_) {
        int32_t column = 0;
        int32_t row = 0;
        CellOf(bar.Get(), column, row);
        Mark(bar.Get(), column, row, KindOf(bar->GetName()) == 'v');
    }
    SelectSkipTimerFlag("_tpr");
}

bool qhTemplePrison::Update(float dt) {
    if (!qhMinigame::Update(dt)) return false;
    if (won_) return true;
    const Mouse* mouse = Mouse::Instance();
    const bool down = mouse->IsButtonDown(0);
    const bool released = mouse->IsButtonReleased(0);
    const math::vector2 at = mouse->GetPosition();
    if (!held_.IsValid() && down) {
        // Of overlapping bars the last one hit is taken.
        Model* hit = nullptr;
        for (const ref<Model>& bar : bars_) {
            Model* model = bar.Get();
            if (!model) continue;
            model->GetWorldMatrix();
            if (model->HitTest(at)) hit = model;
        }
        if (hit) Take(hit, at);
    }
    if (held_.IsValid() && down) {
        ref<qhLevel> self(this);
        Drag(at);
        if (!self.IsValid()) return false;
        if (won_) return true;
    } else if (held_.IsValid() && released) {
        Release();
    }
    lastMouse_ = at;
    return true;
}

void qhTemplePrison::Take(Model* bar, const math::vector2& at) {
    // A bar still settling is taken from where it is: its landing would only
    // refresh the records, which the next release does.
    AnimationManager::Instance()->RemoveAnimator(bar);
    held_ = bar;
    grab_ = at;
    // The pointer's way before it reached the bar is no drag of it.
    lastMouse_ = at;
    const char kind = KindOf(bar->GetName());
    axis_ = kind == 'v' ? kVertical : (kind == 'h' || kind == 'm') ? kHorizontal : kUndecided;
    if (axis_ != kUndecided) ComputeLimits(bar);
}

void qhTemplePrison::Drag(const math::vector2& at) {
    Model* bar = held_.Get();
    const math::vector2 d = at - lastMouse_;
    if (axis_ == kUndecided) {
        const math::vector2 from = at - grab_;
        if (from.x * from.x + from.y * from.y <= kAxisDeadZone) return;
        const int32_t dx = static_cast<int32_t>(from.x);
        const int32_t dy = static_cast<int32_t>(from.y);
        axis_ = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? kHorizontal : kVertical;
        ComputeLimits(bar);
    }
    math::vector2 position = bar->GetPosition();
    if (axis_ == kHorizontal) {
        position.x += d.x;
        // Out only with the way out free: a bar in the last columns stops it.
        if (KindOf(bar->GetName()) == 'm' && position.x > kWayOut && maximum_ == kWayOut) {
            Win();
            return;
        }
    } else {
        position.y += d.y;
    }
    bar->SetPosition(ClampToLimits(position));
}

void qhTemplePrison::Release() {
    TransformNode* bar = held_.Get();
    const math::vector2 position = bar->GetPosition();
    const bool horizontal = axis_ == kHorizontal;
    axis_ = kUndecided;
    held_.Reset();
    const float along = horizontal ? position.x : position.y;
    int32_t cell = Truncated(along);
    const float rest = along - static_cast<float>(cell) * kCell;
    if (rest > kHalfCell) ++cell;
    math::vector2 target;
    if (horizontal) {
        const int32_t row = PlaceHorizontal(bar, cell);
        target = math::vector2(static_cast<float>(cell) * kCell, static_cast<float>(row) * kCell);
    } else {
        const int32_t column = PlaceVertical(bar, cell);
        target = math::vector2(static_cast<float>(column) * kCell, static_cast<float>(cell) * kCell);
    }
    if (rest > 0.0f) {
        Animator* flight = bar->MoveAtSpeed(target, kSettleSpeed);
        if (flight) {
            SetAnimatorThen(flight, &qhTemplePrison::OnBarLanded, this);
            return;
        }
        bar->SetPosition(target);
    }
    OnBarLanded(bar);
}

void qhTemplePrison::OnBarLanded(TransformNode*) {
    PlaySoundEffect("ch6_tp_set", -1.0f);
    RefreshRecords();
}

void qhTemplePrison::RefreshRecords() {
    for (Record& record : Records())
        for (const ref<Model>& bar : bars_)
            if (bar.IsValid() && record.name == bar->GetName()) {
                record.x = bar->GetPosition().x;
                record.y = bar->GetPosition().y;
            }
}

// ---- the occupancy ----

void qhTemplePrison::CellOf(const TransformNode* bar, int32_t& column, int32_t& row) {
    column = CellIndex(bar->GetPosition().x);
    row = CellIndex(bar->GetPosition().y);
}

bool qhTemplePrison::FindInGrid(const TransformNode* bar, int32_t& column, int32_t& row) const {
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c)
            if (cells_[c][r] == bar) {
                column = c;
                row = r;
                return true;
            }
    return false;
}

TransformNode* qhTemplePrison::BarAt(int32_t column, int32_t row) const {
    return InGrid(column, row) ? cells_[column][row] : nullptr;
}

bool qhTemplePrison::IsFree(int32_t column, int32_t row) const { return InGrid(column, row) && !cells_[column][row]; }

void qhTemplePrison::Mark(TransformNode* bar, int32_t column, int32_t row, bool vertical) {
    const int32_t length = LengthOf(bar->GetName());
    for (int32_t i = 0; i < length; ++i) {
        const int32_t c = vertical ? column : column + i;
        const int32_t r = vertical ? row + i : row;
        // Cells outside the grid are never marked.
        if (InGrid(c, r)) cells_[c][r] = bar;
    }
}

void qhTemplePrison::Unmark(const TransformNode* bar) {
    for (auto& columnCells : cells_)
        for (TransformNode*& cell : columnCells)
            if (cell == bar) cell = nullptr;
}

int32_t qhTemplePrison::PlaceHorizontal(TransformNode* bar, int32_t column) {
    int32_t c = 0;
    int32_t row = 0;
    // A bar in no cell keeps the row of its position.
    if (!FindInGrid(bar, c, row)) CellOf(bar, c, row);
    Unmark(bar);
    Mark(bar, column, row, false);
    return row;
}

int32_t qhTemplePrison::PlaceVertical(TransformNode* bar, int32_t row) {
    int32_t column = 0;
    int32_t r = 0;
    if (!FindInGrid(bar, column, r)) CellOf(bar, column, r);
    Unmark(bar);
    Mark(bar, column, row, true);
    return column;
}

void qhTemplePrison::ComputeLimits(TransformNode* bar) {
    int32_t column = 0;
    int32_t row = 0;
    CellOf(bar, column, row);
    const int32_t length = LengthOf(bar->GetName());
    const bool vertical = axis_ == kVertical;
    const int32_t first = vertical ? row : column;
    const int32_t last = first + length - 1;
    const auto free = [&](int32_t i) { return vertical ? IsFree(column, i) : IsFree(i, row); };
    int32_t lowest = first;
    for (int32_t i = first - 1; free(i); --i) lowest = i;
    int32_t highest = first;
    int32_t lastFree = -1;
    for (int32_t i = last + 1; free(i); ++i) lastFree = i;
    if (lastFree >= 0) highest = lastFree + 1 - length;
    minimum_ = static_cast<float>(lowest) * kCell;
    maximum_ = static_cast<float>(highest) * kCell;
    char line[48];
    std::snprintf(line, sizeof line, "min:%i max:%i\n", lowest, highest);
    platform::DebugOutput(line);
}

math::vector2 qhTemplePrison::ClampToLimits(math::vector2 point) const {
    float& along = axis_ == kVertical ? point.y : point.x;
    if (axis_ == kUndecided) return point;
    if (along < minimum_) along = minimum_;
    if (along > maximum_) along = maximum_;
    return point;
}

// ---- the end ----

void qhTemplePrison::Win() {
    won_ = true;
    Model* key = held_.Get();
    held_.Reset();
    axis_ = kUndecided;
    AnimationManager::Instance()->RemoveAnimator(key);
    key->MoveAtSpeed(math::vector2(kOut, key->GetPosition().y), kWinSpeed);
    TransformNode* matrix = matrix_.Get();
    if (!matrix || !PlayAnimationThen(matrix, -1, kWinDelay, &qhTemplePrison::OnWinDelay, this)) {
        LogPrintf("sliding blocks: no frame to time the win on, completed at once");
        ref<qhLevel> self(this);
        CompleteOnce();
        if (!self.IsValid()) return;
    }
    PlaySoundEffect("cmn_mg_win", -1.0f);
    DisableSkip();
}

void qhTemplePrison::OnWinDelay(TransformNode*) { CompleteOnce(); }

std::string qhTemplePrison::PendingWork() const {
    if (won_ && !IsFinished()) return "the win's two seconds";
    for (const ref<Model>& bar : bars_)
        if (bar.IsValid() && AnimationManager::Instance()->FindAnimator(bar.Get())) return "a bar settling";
    return qhMinigame::PendingWork();
}

void qhTemplePrison::Complete() {
    DisableBackZone();
    qhGameManager::Instance()->StartAdventure(kWinScene, GetChapter(), true);
    qhDiary::Instance()->DeactivateClue(kPrisonClue, true);
}

void qhTemplePrison::OnBack(PanelControl*) {
    MarkLeft();
    qhGameManager::Instance()->StartAdventure(kPrisonReturnScene, GetChapter(), true);
}

void qhTemplePrison::ShowInstructions() { ShowTextId("$ID_MG_TEMPLEPRISON"); }
