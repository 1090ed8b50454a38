// The lift puzzle's solver (`solve RGPuzzle`, tools/qhwalk/Walk.h): with
// pointer input only, each tile not yet lying on its own cell is pressed on
// a point of it no higher tile covers, carried until it hangs at the
// pointer, moved to the middle of its home cell as a player sees it (the
// middle of the tile's picture laid on its home) and let go there, where it
// lands: a tile that hung off the pointer would miss its cell. It
// reads the tiles, their homes and the carried tile from the puzzle. It
// answers as soon as the last tile is down and the board is won, without
// waiting for the win's second: a walk can look at the won board before the
// puzzle closes (`solve RGPuzzle &`).
#include <cmath>
#include <string>

#include "core/Math.h"
#include "game/qhApplication.h"
#include "minigames/qhRGPuzzle.h"
#include "scene/Model.h"
#include "scene/TransformNode.h"
#include "tools/qhwalk/Walk.h"

// Each solver's helpers in a namespace of its own: the solvers are compiled
// several to a unit.
namespace walk::rg_puzzle_solver {
namespace {

const char* const kStep = "solve RGPuzzle";
// A carried tile flies to the pointer at 450 units a second and a placed one
// to its cell at 220: a few seconds of frames cover any move on the screen.
constexpr int kFlightFrames = 400;
constexpr float kThere = 0.01f;
constexpr float kLookStep = 4.0f;
// Presses per tile: the first may only close the instructions.
constexpr int kTries = 3;

qhRGPuzzle* Puzzle() { return dynamic_cast<qhRGPuzzle*>(qhApplication::Instance()->GetCurrentLevel()); }

// A point of the tile that its hit test takes and no tile drawn above it does.
bool BarePoint(const qhRGPuzzle& puzzle, Model* tile, math::vector2* at) {
    tile->GetWorldMatrix();
    const math::rect box = tile->GetWorldBounds();
    const int32_t sort = tile->GetSort(true, false);
    for (float y = box.min.y + 1.0f; y < box.max.y; y += kLookStep) {
        for (float x = box.min.x + 1.0f; x < box.max.x; x += kLookStep) {
            const math::vector2 p(x, y);
            if (!tile->HitTest(p)) continue;
            bool covered = false;
            for (const qhRGPuzzle::Entry& other : puzzle.GetEntries()) {
                auto* model = dynamic_cast<Model*>(other.tile.Get());
                if (!model || model == tile || model->GetSort(true, false) <= sort) continue;
                model->GetWorldMatrix();
                covered = covered || model->HitTest(p);
            }
            if (!covered) {
                *at = p;
                return true;
            }
        }
    }
    return false;
}

// The middle of the cell the tile belongs on, as the screen shows it: the
// middle of the tile's picture moved from where the tile lies to its home.
math::vector2 CellMiddle(Model* tile, const math::vector2& home) {
    tile->GetWorldMatrix();
    const math::rect box = tile->GetWorldBounds();
    return home + (box.min + box.max) * 0.5f - tile->GetWorldPosition();
}

math::vector2 WorldHome(const qhRGPuzzle::Entry& entry) {
    TransformNode* tile = entry.tile.Get();
    TransformNode* parent = tile ? tile->GetParent() : nullptr;
    // Homes are positions under "back"; a carried tile's parent is the pointer's model.
    if (parent && parent != Puzzle()->GetCursor()) return parent->GetWorldPosition() + entry.home;
    return entry.home;
}

bool OnHome(const qhRGPuzzle::Entry& entry) {
    TransformNode* tile = entry.tile.Get();
    return tile && entry.onBoard && tile->GetParent() != Puzzle()->GetCursor() &&
           (tile->GetWorldPosition() - WorldHome(entry)).Length() < kThere;
}

// Runs frames until done() holds or the flight's frames are over.
template <typename Done>
bool FramesUntil(Walk& walk, Done done) {
    for (int i = 0; i < kFlightFrames && !done(); ++i)
        if (!walk.Frames(1)) return false;
    return done();
}

bool PlaceTile(Walk& walk, size_t index) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        qhRGPuzzle* puzzle = Puzzle();
        if (!puzzle) return walk.Fail("the lift puzzle", "gone");
        const qhRGPuzzle::Entry& entry = puzzle->GetEntries()[index];
        auto* tile = dynamic_cast<Model*>(entry.tile.Get());
        if (!tile) return walk.Fail("a tile model", "none");
        const math::vector2 middle = CellMiddle(tile, WorldHome(entry));
        math::vector2 from;
        if (!BarePoint(*puzzle, tile, &from)) return walk.Fail("a bare point of " + std::string(tile->GetName()), "none");
        if (!walk.ClickAt(from)) return false;
        if (puzzle->GetHeld() != tile) continue;  // the press only closed the instructions
        if (!walk.MoveTo(middle)) return false;
        Model* cursor = puzzle->GetCursor();
        if (!FramesUntil(walk, [&] {
                return cursor && (tile->GetWorldPosition() - cursor->GetWorldPosition()).Length() < kThere;
            }))
            return walk.Fail(std::string(tile->GetName()) + " at the pointer", "still flying");
        if (!walk.ClickAt(middle)) return false;
        if (!FramesUntil(walk, [&] { return Puzzle() && OnHome(Puzzle()->GetEntries()[index]); }))
            return walk.Fail(std::string(tile->GetName()) + " on its cell", "not there");
        return true;
    }
    return walk.Fail("a tile picked up", "nothing carried after " + std::to_string(kTries) + " presses");
}

bool SolveRGPuzzle(Walk& walk) {
    qhRGPuzzle* puzzle = Puzzle();
    if (!puzzle) return walk.Fail("the lift puzzle", "none");
    // Settled first: the entry's fades and a tile still flying.
    if (!walk.Settle(kStep)) return false;
    puzzle = Puzzle();
    if (!puzzle) return walk.Fail("the lift puzzle", "gone");
    if (puzzle->GetHeld()) return walk.Fail("no tile carried", std::string(puzzle->GetHeld()->GetName()));
    const size_t count = puzzle->GetEntries().size();
    for (size_t i = 0; i < count; ++i) {
        puzzle = Puzzle();
        if (!puzzle) return walk.Fail("the lift puzzle", "gone");
        if (puzzle->IsWon()) return true;
        const qhRGPuzzle::Entry& entry = puzzle->GetEntries()[i];
        if (OnHome(entry)) continue;
        // Played from a fresh deal: a stray tile lying on this cell is not moved away.
        for (size_t j = 0; j < count; ++j) {
            const qhRGPuzzle::Entry& other = puzzle->GetEntries()[j];
            if (j != i && other.onBoard && !OnHome(other) &&
                (other.tile->GetWorldPosition() - WorldHome(entry)).Length() < qhRGPuzzle::kCellReach)
                return walk.Fail("the cell of " + std::string(entry.tile->GetName()) + " free",
                                 "taken by " + std::string(other.tile->GetName()));
        }
        if (!PlaceTile(walk, i)) return false;
    }
    puzzle = Puzzle();
    return (puzzle && puzzle->IsWon()) || walk.Fail("the board won", "every tile on its cell, not won");
}

SolverRegistration s_RGPuzzleSolver("RGPuzzle", &SolveRGPuzzle);

}  // namespace
}  // namespace walk::rg_puzzle_solver
