// The lamp wiring's solver (`solve Lamps`, tools/qhwalk/Walk.h): with
// pointer input only. A depth-first search over the tiles' wire kinds and
// lamps finds a path in at the left of (5, 0) and out at the right of
// (0, 7) through exactly four lamps (the way right and up first, toward the
// outlet); then each path tile is pressed from its shown rotation to the
// nearest one that opens the path, a quarter turn a press, each turn let
// end before the next press. It answers as soon as the board is won,
// without waiting for the win's second: a walk can look at the lit board
// before the minigame closes (`solve Lamps &`).
#include <array>
#include <string>
#include <vector>

#include "game/qhApplication.h"
#include "minigames/qhLamps.h"
#include "scene/TransformNode.h"
#include "tools/qhwalk/Walk.h"

// Each solver's helpers in a namespace of its own: the solvers are compiled
// several to a unit.
namespace walk::lamps_solver {
namespace {

const char* const kStep = "solve Lamps";
// A search past this many tiles tried gives up: the board has no such path
// the search can find in reason.
constexpr long kMostTries = 2000000;
// Frames for one quarter turn (0.35 s) to end, and presses per turn: the
// first may only close the instructions.
constexpr int kTurnFrames = 200;
constexpr int kTries = 3;

using Lamps = qhLamps;

Lamps* Board() { return dynamic_cast<Lamps*>(qhApplication::Instance()->GetCurrentLevel()); }

struct Move {
    int row, column;
    int rotation;  // the one that opens the path
};

int Opposite(int direction) {
    switch (direction) {
        case Lamps::kLeft: return Lamps::kRight;
        case Lamps::kRight: return Lamps::kLeft;
        case Lamps::kDown: return Lamps::kUp;
        default: return Lamps::kDown;
    }
}

struct Search {
    const Lamps* board = nullptr;
    std::array<bool, Lamps::kTiles> used{};
    std::vector<Move> path;
    long tries = 0;

    static int Kind(const TransformNode* tile) {
        const TransformNode* wire = tile ? const_cast<TransformNode*>(tile)->FindByPath<TransformNode>("l") : nullptr;
        return wire ? wire->GetValue() : 0;
    }
    static bool HasLamp(TransformNode* tile) {
        return tile->FindByPath<TransformNode>("lamp_off") && tile->FindByPath<TransformNode>("lamp_on");
    }
    // The rotation nearest the shown one whose openings are exactly the two.
    static int RotationFor(int kind, int openings, int shown) {
        for (int step = 0; step < 4; ++step) {
            const int r = (shown + step) % 4;
            if (Lamps::OpeningsOf(kind, r) == openings) return r;
        }
        return -1;
    }
    // Power moving in `direction` enters (row, column) with `lamps` lit so far.
    bool Enter(int row, int column, int direction, int lamps) {
        TransformNode* tile = board->GetTile(row, column);
        const size_t index = static_cast<size_t>(row * Lamps::kColumns + column);
        if (!tile || used[index] || ++tries > kMostTries) return false;
        lamps += HasLamp(tile) ? 1 : 0;
        if (lamps > Lamps::kLampsToWin) return false;
        const int in = Opposite(direction);
        const int kind = Kind(tile);
        const int shown = tile->GetValue() & 0xFF;
        used[index] = true;
        for (int out : {Lamps::kRight, Lamps::kUp, Lamps::kDown, Lamps::kLeft}) {
            if (out == in) continue;
            const int rotation = RotationFor(kind, in | out, shown < 4 ? shown : 0);
            if (rotation < 0) continue;
            path.push_back({row, column, rotation});
            if (row == Lamps::kOutletRow && column == Lamps::kOutletColumn && out == Lamps::kRight) {
                if (lamps == Lamps::kLampsToWin) return true;
            } else {
                const int nextRow = row + (out == Lamps::kDown ? 1 : out == Lamps::kUp ? -1 : 0);
                const int nextColumn = column + (out == Lamps::kRight ? 1 : out == Lamps::kLeft ? -1 : 0);
                if (Enter(nextRow, nextColumn, out, lamps)) return true;
            }
            path.pop_back();
        }
        used[index] = false;
        return false;
    }
};

bool Won(const Lamps* board) { return board && board->GetWinCountdown() != 0.0f; }

// Presses the tile until it shows the rotation, each turn let end.
bool TurnTo(Walk& walk, const Move& move) {
    for (int press = 0; press < 4 * kTries; ++press) {
        Lamps* board = Board();
        if (!board) return walk.Fail("the lamp board", "gone");
        TransformNode* tile = board->GetTile(move.row, move.column);
        if (!tile) return walk.Fail("the tile", "gone");
        const int shown = tile->GetValue() & 0xFF;
        if (shown == move.rotation || Won(board)) return true;
        if (!walk.ClickNode(tile)) return false;
        for (int i = 0; i < kTurnFrames && Board() && Board()->IsTurning(); ++i)
            if (!walk.Frames(1)) return false;
        if (Board() && Board()->IsTurning())
            return walk.Fail(std::string(tile->GetName()) + " turned", "still turning");
    }
    return walk.Fail(std::string("the rotation ") + std::to_string(move.rotation) + " on l_" +
                         std::to_string(move.row) + "_c" + std::to_string(move.column),
                     "not reached");
}

bool SolveLamps(Walk& walk) {
    if (!Board()) return walk.Fail("the lamp board", "none");
    if (!walk.Settle(kStep)) return false;
    Lamps* board = Board();
    if (!board) return walk.Fail("the lamp board", "gone");
    if (!board->IsActive()) return walk.Fail("a playable lamp board", "the empty box");
    if (Won(board)) return true;
    Search search;
    search.board = board;
    if (!search.Enter(Lamps::kInletRow, Lamps::kInletColumn, Lamps::kRight, 0))
        return walk.Fail("a path through four lamps", "none after " + std::to_string(search.tries) + " tiles tried");
    for (const Move& move : search.path)
        if (!TurnTo(walk, move)) return false;
    return Won(Board()) || walk.Fail("the board won", "every path tile turned, not won");
}

SolverRegistration s_LampsSolver("Lamps", &SolveLamps);

}  // namespace
}  // namespace walk::lamps_solver
