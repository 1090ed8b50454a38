// The rotating rings' solver (`solve PuzzleCircle`, tools/qhwalk/Walk.h):
// with pointer input only, each free ring (value 0) below "back" is pressed
// on the middle of its band and dragged about its world position by minus
// its rotation, then let go upright, where it locks; until every ring is
// locked and the game is back in the exposition room. It reads the rings'
// rotations and locks from the board's nodes.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Math.h"
#include "scene/Model.h"
#include "scene/TransformNode.h"
#include "tests/minigames/solvers/Won.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

// Each solver's helpers in a namespace of its own: the solvers are compiled
// several to a unit.
namespace walk::puzzle_circle_solver {
namespace {

const char* const kStep = "solve PuzzleCircle";
// How far out a ring's band is looked for, and in what steps.
constexpr float kReach = 400.0f;
constexpr float kStepOut = 1.0f;
// The direction looked along: off the seams of the band's hit pieces.
constexpr float kLookAngle = 0.3f;
constexpr int kDragsPerRing = 3;

PaneObject* Pane() { return PanelManager::Instance()->FindPanel("PuzzleCircle"); }

// The rings "pc_1", "pc_2", ... below "back", up to the first missing one.
std::vector<Model*> Rings(TransformNode* back) {
    std::vector<Model*> out;
    for (int n = 1;; ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "pc_%i", n);
        Model* ring = back->FindByPath<Model>(name);
        if (!ring) return out;
        out.push_back(ring);
    }
}

// The middle of the ring's band along one ray from its position: the first
// run of points its hit test takes.
bool BandMiddle(Model* ring, math::vector2* point) {
    const math::vector2 centre = ring->GetWorldPosition();
    const math::vector2 along(std::cos(kLookAngle), std::sin(kLookAngle));
    float first = -1.0f, last = -1.0f;
    for (float d = kStepOut; d <= kReach; d += kStepOut) {
        const bool hit = ring->HitTest(centre + d * along);
        if (hit && first < 0.0f) first = d;
        if (hit) last = d;
        if (!hit && first >= 0.0f) break;
    }
    if (first < 0.0f) return false;
    *point = centre + (0.5f * (first + last)) * along;
    return true;
}

bool SolvePuzzleCircle(Walk& walk) {
    if (!Pane()) return walk.Fail("the board PuzzleCircle", "none");
    int drags = 0;
    std::string last;
    for (;;) {
        PaneObject* pane = Pane();
        // The last lock wins the board: its reward's flight and the way back are the walk's.
        if (!pane || solvers::BoardWon()) return true;
        auto* back = pane->FindByPath<TransformNode>("back");
        if (!back) return walk.Fail("the board's \"back\"", "none");
        const std::vector<Model*> rings = Rings(back);
        if (rings.empty()) return walk.Fail("rings \"back/pc_1\"..", "none");
        Model* ring = nullptr;
        for (Model* r : rings)
            if (r->GetValue() == 0) {
                ring = r;
                break;
            }
        if (!ring) return walk.Fail("the way back after every ring locked", "still on the board");
        // A ring not locked after a few drags will not be.
        drags = last == ring->GetName() ? drags + 1 : 1;
        last = ring->GetName();
        if (drags > kDragsPerRing)
            return walk.Fail(last + " locked", "free at " + std::to_string(ring->GetRotation()) + " rad");
        math::vector2 from;
        if (!BandMiddle(ring, &from)) return walk.Fail("a point on " + last + "'s band", "none");
        const math::vector2 centre = ring->GetWorldPosition();
        math::vector2 arm = from - centre;
        arm.Rotate(-ring->GetRotation());
        if (!walk.DragBetween(from, centre + arm) || !solvers::SettleUnlessWon(walk, kStep)) return false;
    }
}

SolverRegistration s_PuzzleCircleSolver("PuzzleCircle", &SolvePuzzleCircle);

}  // namespace
}  // namespace walk::puzzle_circle_solver
