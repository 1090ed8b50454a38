/*
 * Plays a board of wire tiles turned in quarter steps until power runs from the left edge to the
 * right one. Enter chooses the playable or the bare board, fills the grid from the panel, deals or
 * restores the rotations and traces the power once. After that Update turns a press into Turn,
 * which stores the new rotation and starts the animation, whose end runs UpdatePower to trace the
 * path, switch the lamps and start the win countdown. These steps share the tile's value: the
 * rotation in its low byte, kPoweredMark above it during a trace.
 */
#include "minigames/qhLamps.h"

#include <utility>
#include <vector>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Random.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "player/Saver.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

// A quarter turn in radians. A rotation times this is the wire's angle: rotation 3 stands at about
// 4.71.
constexpr float kQuarter = 1.5707964f;
// In "l_3_c5" index 2 holds the row 3 and index 5 the column 5, so both numbers have to stay
// single digits.
constexpr size_t kRowIndex = 2;
constexpr size_t kColumnIndex = 5;
// Two openings a tile: a path meets no tile twice, so a power update visits
// at most every tile from each end; past this the data is not a board.
constexpr int32_t kMostSteps = 4 * qhLamps::kTiles;

// Tells DealOrRestore whether the stored rotations are a board in play. It outlives the level
// object, so leaving and coming back keeps the board.
bool g_valid = false;

// Row by row, for tiles_ and powered_. The stored rotations run column by column instead, so the
// two indices must not be mixed: row 5, column 0 is 40 here but 5 in Rotations(). There is no
// range check; callers test OnBoard first or loop within the board.
size_t IndexOf(int row, int column) { return static_cast<size_t>(row * qhLamps::kColumns + column); }

bool OnBoard(int row, int column) {
    return row >= 0 && row < qhLamps::kRows && column >= 0 && column < qhLamps::kColumns;
}

// The direction of travel that enters through this opening.
int32_t Opposite(int32_t direction) {
    // Power travelling right comes in through the left opening. An unknown direction gives 0,
    // which matches no opening and so stops the trace.
    switch (direction) {
        case qhLamps::kLeft: return qhLamps::kRight;
        case qhLamps::kRight: return qhLamps::kLeft;
        case qhLamps::kDown: return qhLamps::kUp;
        case qhLamps::kUp: return qhLamps::kDown;
        default: return 0;
    }
}

// The const_cast is needed because GetOpenings has a const tile while the lookup result is handed
// out as non-const. A null tile gives a null wire.
TransformNode* Wire(const TransformNode* tile) {
    return tile ? const_cast<TransformNode*>(tile)->FindByPath<TransformNode>("l") : nullptr;
}

qhLevel* MakeLamps() { return new qhLamps(); }
MinigameClassRegistration s_qhLamps("qhLamps", &MakeLamps);

}  // namespace

// ---- the stored board ----

std::array<int32_t, qhLamps::kTiles>& qhLamps::Rotations() {
    static std::array<int32_t, kTiles> rotations{};
    return rotations;
}

bool qhLamps::IsValid() { return g_valid; }

void qhLamps::SetValid(bool valid) { g_valid = valid; }

void qhLamps::SaveState(Saver& stream) {
    for (int32_t rotation : Rotations()) stream.WriteInt(rotation);
}

void qhLamps::LoadState(Saver& stream) {
    for (int32_t& rotation : Rotations()) {
        // Assigned to the board only after a successful read, so a failing stream leaves the
        // earlier rotation in place.
        int32_t value;
        if (stream.ReadInt(value)) rotation = value;
    }
}

void qhLamps::RestoreState(std::nullptr_t) {
    g_valid = false;
    Rotations().fill(0);
}

// ---- openings ----

int32_t qhLamps::OpeningsOf(int32_t kind, int32_t rotation) {
    // Indexed by rotation. A corner goes through left and up (1 | 8 = 9), left and down (3), down
    // and right (6), right and up (12); a straight wire has just two distinct settings, so
    // rotations 0 and 2 conduct alike.
    static constexpr int32_t kStraightOpenings[4] = {kLeft | kRight, kDown | kUp, kLeft | kRight, kDown | kUp};
    static constexpr int32_t kCornerOpenings[4] = {kLeft | kUp, kLeft | kDown, kDown | kRight, kRight | kUp};
    if (rotation < 0 || rotation > 3) return 0;
    if (kind == kStraight) return kStraightOpenings[rotation];
    if (kind == kCorner) return kCornerOpenings[rotation];
    return 0;
}

// The mask drops kPoweredMark, so a tile already lit in the running trace (0x102) still reads as
// rotation 2.
int32_t qhLamps::GetOpenings(const TransformNode* tile) {
    const TransformNode* wire = Wire(tile);
    if (!wire) return 0;
    return OpeningsOf(wire->GetValue(), tile->GetValue() & 0xFF);
}

TransformNode* qhLamps::GetTile(int row, int column) const {
    return OnBoard(row, column) ? tiles_[IndexOf(row, column)].Get() : nullptr;
}

bool qhLamps::WasPowered(int row, int column) const { return OnBoard(row, column) && powered_[IndexOf(row, column)]; }

// ---- the level ----

qhLamps::qhLamps() = default;

qhLamps::~qhLamps() = default;

void qhLamps::Enter(std::string name, int32_t chapter, std::string) {
    SetSceneName(std::move(name));
    SetChapter(chapter);
    // Without its panel the board is released here.
    PaneObject* panel = OpenMainPanel("Lamps");
    if (!panel) return;
    BindHudZones(panel);

    qhInventory* inventory = qhInventory::Instance();
    const bool broughtBoth = inventory->IsComplete("ch7_lamp") && inventory->IsComplete("ch7_wire");
    // The flag outlives the two items, which are removed below, so a later entry finds the board
    // playable with neither in the inventory.
    if (broughtBoth) SetGlobalFlag("ch6_mg_lamps", 1);
    if (GetGlobalFlag("ch6_mg_lamps") != 1) {
        ShowEmptyBoard();
        return;
    }
    if (broughtBoth) {
        inventory->RemoveByName("ch7_lamp");
        inventory->RemoveByName("ch7_wire");
    }
    // Showing the instructions may end this level. The reference tells whether it still exists,
    // and no member may be touched when it does not.
    ref<qhLevel> self(this);
    ShowInstructionsOnce("mg_lmps");
    if (!self.IsValid()) return;
    qhDiary::Instance()->DeactivateClue(1, true);
    qhDiary::Instance()->DeactivateClue(5, true);
    // The order matters: the deal needs the grid, and the power trace needs the rotations the deal
    // puts into the tiles. A restored board that is already closed through four lamps starts its
    // win countdown right here.
    FillTiles();
    DealOrRestore();
    UpdatePower();
    SelectSkipTimerFlag("_lmps");
}

void qhLamps::ShowEmptyBoard() {
    ShowTextId("$ID_CH7_Box_Opened");
    // Makes Update return before it looks at the mouse, so the bare board takes no turns.
    active_ = false;
    qhInventory::Instance()->AddNeeded("ch7_lamp_index1_5");
    qhInventory::Instance()->AddNeeded("ch7_wire_index3_5");
    PaneObject* panel = GetMainPane();
    if (!panel) return;
    for (TransformNode* lamp : panel->FindChildren<TransformNode>("lamp_*", true)) lamp->SetVisible(false);
    for (TransformNode* wire : panel->FindChildren<TransformNode>("l", true)) wire->SetVisible(false);
    if (auto* empty = panel->FindChild<TransformNode>("empty")) empty->SetVisible(true);
    else LogPrintf("node not found:%s", "empty");
    // Nothing to skip: without this the recharged skip would be the only
    // thing on offer and it leads nowhere.
    DisableSkip();
}

void qhLamps::FillTiles() {
    PaneObject* panel = GetMainPane();
    if (!panel) return;
    for (TransformNode* tile : panel->FindChildren<TransformNode>("l_*", true)) {
        const std::string name = tile->GetName();
        // A name too short for its digit gives -1, which OnBoard rejects below, so the tile is
        // logged and skipped.
        const int row = name.size() > kRowIndex ? StrToInt(name.c_str() + kRowIndex) : -1;
        const int column = name.size() > kColumnIndex ? StrToInt(name.c_str() + kColumnIndex) : -1;
        if (!OnBoard(row, column)) {
            LogPrintf("lamps: tile %s is off the 7 x 8 board, ignored", name.c_str());
            continue;
        }
        ref<TransformNode>& cell = tiles_[IndexOf(row, column)];
        // The first tile found for a cell keeps it; a later one with the same row and column stays
        // out of the grid and cannot be turned.
        if (cell.IsValid()) {
            LogPrintf("lamps: tile %s takes the cell of %s, ignored", name.c_str(), cell->GetName());
            continue;
        }
        cell = tile;
        if (!Wire(tile)) LogPrintf("lamps: tile %s has no wire \"l\", it carries no power", name.c_str());
    }
}

void qhLamps::DealOrRestore() {
    math::random generator;
    SeedLayout(generator);
    // Read before the mark is set on the next line. The other way round, a first entry would take
    // the zeroed rotations for a stored board and deal nothing.
    const bool restore = IsValid();
    SetValid(true);
    // Columns outside, rows inside, as the rotations are stored. The order also fixes which tile
    // gets which draw from the seeded generator.
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) {
            TransformNode* tile = GetTile(row, column);
            if (!tile) continue;
            int32_t rotation = Rotation(row, column);
            if (!restore) {
                const int32_t initial = tile->GetValue();
                // Draws again while the result equals the value the panel gave the tile, so a
                // dealt tile starts turned away from it: with 2 on the panel, a drawn 2 is thrown
                // away and a following 0 is kept.
                do {
                    rotation = static_cast<int32_t>(generator.Range(0, 3));
                } while (rotation == initial);
                Rotation(row, column) = rotation;
            }
            tile->SetValue(rotation);
            if (TransformNode* wire = Wire(tile)) wire->SetRotation(static_cast<float>(rotation) * kQuarter);
        }
    }
}

bool qhLamps::Update(float dt) {
    if (!qhMinigame::Update(dt) || !active_) return false;
    // Presses are ignored while a tile turns and after the win has completed, when the countdown
    // is negative. Exactly 0 means not yet won and lets input through.
    if (turning_ || winCountdown_ < 0.0f) return true;
    if (winCountdown_ > 0.0f) {
        winCountdown_ -= dt;
        // A countdown landing on 0 has run out too.
        if (winCountdown_ <= 0.0f) {
            // Set below 0 before completing, so later frames stop at the check above and the win
            // runs once.
            winCountdown_ = -1.0f;
            DisableSkip();
            CompleteOnce();
            PlaySoundEffect("cmn_mg_win", -1.0f);
        }
        return true;
    }
    Mouse* mouse = Mouse::Instance();
    if (!mouse->IsButtonPressed(0)) return true;
    const math::vector2 at = mouse->GetPosition();
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) {
            auto* tile = dynamic_cast<Model*>(GetTile(row, column));
            if (!tile) continue;
            tile->GetWorldMatrix();
            if (!tile->HitTest(at)) continue;
            // One turn a press: a second tile's end would light the board
            // while the first still turns.
            Turn(tile);
            return true;
        }
    }
    return true;
}

void qhLamps::Turn(TransformNode* tile) {
    int32_t rotation = tile->GetValue() & 0xFF;
    float start = static_cast<float>(rotation) * kQuarter;
    ++rotation;
    // From rotation 3 the wire would spin back from 4.71 to 0. Starting at -1.57, the same angle
    // one full turn lower, makes it go on a quarter turn in the same direction.
    if (rotation > 3) {
        rotation = 0;
        start = -kQuarter;
    }
    // The new rotation counts and is stored at once, before the animation ends, so leaving in
    // mid-turn keeps it.
    tile->SetValue(rotation);
    CaptureState();
    turning_ = true;
    PlaySoundEffect("ch7_wire", -1.0f);
    TransformNode* wire = Wire(tile);
    // UpdatePower clears turning_. When there is no wire or the animation does not start, no end
    // would be reported, so the wire is set to its angle and UpdatePower called directly;
    // otherwise the board would stay locked.
    if (!wire || !wire->PlayAnimationObjectThen(new lmpRotAnim(start, static_cast<float>(rotation) * kQuarter),
                                                kTurnTime, &qhLamps::UpdatePower, this)) {
        if (wire) wire->SetRotation(static_cast<float>(rotation) * kQuarter);
        UpdatePower(tile);
    }
}

void qhLamps::CaptureState() {
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row)
            if (TransformNode* tile = GetTile(row, column)) Rotation(row, column) = tile->GetValue() & ~kPoweredMark;
}

void qhLamps::UpdatePower(TransformNode*) {
    turning_ = false;
    lamps_ = 0;
    closed_ = false;
    steps_ = 0;
    // The inlet conducts only if it opens to the left, where the power comes in. Its other
    // openings are then followed one step out each.
    if (TransformNode* inlet = GetTile(kInletRow, kInletColumn)) {
        const int32_t o = GetOpenings(inlet);
        if (o & kLeft) {
            inlet->SetValue(inlet->GetValue() | kPoweredMark);
            if (o & kDown) Propagate(kInletRow + 1, kInletColumn, kDown);
            if (o & kRight) Propagate(kInletRow, kInletColumn + 1, kRight);
            if (o & kUp) Propagate(kInletRow - 1, kInletColumn, kUp);
        }
    }
    if (!closed_) {
        // An open path lights from the outlet side too; that lights nothing won.
        if (TransformNode* outlet = GetTile(kOutletRow, kOutletColumn)) {
            const int32_t o = GetOpenings(outlet);
            if (o & kRight) {
                outlet->SetValue(outlet->GetValue() | kPoweredMark);
                if (o & kLeft) Propagate(kOutletRow, kOutletColumn - 1, kLeft);
                if (o & kDown) Propagate(kOutletRow + 1, kOutletColumn, kDown);
                if (o & kUp) Propagate(kOutletRow - 1, kOutletColumn, kUp);
            }
        }
        // A closed path counts only when traced from the inlet, so the outlet pass leaves no win
        // behind.
        closed_ = false;
    }
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            TransformNode* tile = GetTile(row, column);
            // The mark is copied to powered_ and read by ShowLamp before it is stripped; stripping
            // first would turn the lamps off. Afterwards the value is the bare rotation again:
            // 0x103 becomes 3.
            powered_[IndexOf(row, column)] = tile && (tile->GetValue() & kPoweredMark) != 0;
            if (!tile) continue;
            ShowLamp(tile);
            tile->SetValue(tile->GetValue() & ~kPoweredMark);
        }
    }
    // Exactly four: a closed path through three or five lamps does not win.
    if (lamps_ == kLampsToWin && closed_) {
        winCountdown_ = kWinDelay;
        // Won: the skip is over while the lit board is shown.
        DisableSkip();
    }
}

void qhLamps::Propagate(int row, int column, int32_t direction) {
    // steps_ is shared by the recursive calls and both passes of one update, so the limit of 224
    // (4 x 56) bounds them together. Stepping past an edge ends the loop through OnBoard.
    while (OnBoard(row, column) && ++steps_ <= kMostSteps) {
        TransformNode* tile = GetTile(row, column);
        const int32_t o = GetOpenings(tile);
        // A missing tile has no openings, so this return also keeps the null tile from being used
        // below.
        if (!(o & Opposite(direction))) return;
        tile->SetValue(tile->GetValue() | kPoweredMark);
        // Closed only once the power is in the outlet tile and it leads out.
        if (row == kOutletRow && column == kOutletColumn && (o & kRight)) closed_ = true;
        // The direction tests keep the trace from going back out through the opening it came in
        // by: travelling right, it does not leave to the left.
        if ((o & kLeft) && direction != kRight) Propagate(row, column - 1, kLeft);
        if ((o & kDown) && direction != kUp) Propagate(row + 1, column, kDown);
        if ((o & kRight) && direction != kLeft) Propagate(row, column + 1, kRight);
        // Going up is handled by looping instead of a recursive call; with no way up the trace
        // ends here.
        if (!((o & kUp) && direction != kDown)) return;
        --row;
        direction = kUp;
    }
}

void qhLamps::ShowLamp(TransformNode* tile) {
    auto* off = tile->FindByPath<TransformNode>("lamp_off");
    auto* on = tile->FindByPath<TransformNode>("lamp_on");
    // A tile without both nodes is no lamp and adds nothing to the count.
    if (!off || !on) return;
    if (tile->GetValue() & kPoweredMark) {
        // Counted even when the lamp was lit before, since lamps_ starts from 0 in each update.
        // The fades below start only on a change, so a lamp that stays lit does not flicker.
        ++lamps_;
        if (off->IsVisible(false)) {
            on->SetVisible(true);
            on->PlayAnimation("fadein", kLampFade);
            off->PlayAnimationNotify("hide", kLampFade, &HideNodeCallback);
        }
    } else if (on->IsVisible(false)) {
        on->PlayAnimationNotify("fadeout", kLampFade, &HideNodeCallback);
        off->SetVisible(true);
        // Back from its fade-out.
        off->PlayAnimation("fadein", kLampFade);
    }
}

void qhLamps::Complete() {
    if (GetGlobalFlag("ch6_mg_lamps") != 1) return;
    DisableBackZone();
    SetGlobalFlag("ch7_Lamps_finished", 1);
    qhGameManager::Instance()->StartAdventure("Elevator", GetChapter(), true);
}

void qhLamps::OnBack(PanelControl*) {
    // The board needs no saving here: Turn has stored each rotation as it changed.
    MarkLeft();
    qhGameManager::Instance()->StartAdventure("Elevator", GetChapter(), true);
}

void qhLamps::ShowInstructions() { ShowTextId("$ID_CH7_Box_First"); }

std::string qhLamps::PendingWork() const {
    // A running turn or countdown is reported first; the base is asked only when neither holds.
    if (turning_) return "a quarter turn";
    if (winCountdown_ > 0.0f && !IsFinished()) return "win countdown";
    return qhMinigame::PendingWork();
}
