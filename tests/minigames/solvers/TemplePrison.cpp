// The sliding blocks' solver (`solve TemplePrison`, tools/qhwalk/Walk.h):
// the bars and their cells are read from the board's nodes ("b*" below
// "back/matrix", kind and length from their names as the game reads them),
// a breadth-first search finds the fewest slides that free the key bar's
// way out (its row clear to the right of column 6), and each slide is a
// drag through pointer input from the bar's first cell, settled before
// the next. The last drag pulls the key bar out of the frame. A bar that
// does not rest on the frame's cells fails the step.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/Log.h"
#include "minigames/qhTemplePrison.h"
#include "scene/Model.h"
#include "tests/minigames/solvers/Won.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

// Each solver's helpers in a namespace of its own: the solvers are compiled
// several to a unit.
namespace walk::temple_prison_solver {
namespace {

using Board = qhTemplePrison;
const char* const kStep = "solve TemplePrison";

struct Bar {
    TransformNode* node;
    bool vertical;
    int32_t length;
    int32_t column, row;  // its first cell; along its axis the place changes
};

// Each bar's first cell along its axis.
using Places = std::vector<int32_t>;

bool Covers(const Bar& bar, int32_t place, int32_t column, int32_t row) {
    for (int32_t i = 0; i < bar.length; ++i)
        if ((bar.vertical ? bar.column : place + i) == column && (bar.vertical ? place + i : bar.row) == row)
            return true;
    return false;
}

bool Free(const std::vector<Bar>& bars, const Places& at, size_t moving, int32_t column, int32_t row) {
    if (column < 0 || column >= Board::kColumns || row < 0 || row >= Board::kRows) return false;
    for (size_t i = 0; i < bars.size(); ++i)
        if (i != moving && Covers(bars[i], at[i], column, row)) return false;
    return true;
}

// The places the bar can slide to from where it is, nearest first on each side.
std::vector<int32_t> Slides(const std::vector<Bar>& bars, const Places& at, size_t i) {
    const Bar& bar = bars[i];
    std::vector<int32_t> out;
    const auto cell = [&](int32_t along, int32_t* c, int32_t* r) {
        *c = bar.vertical ? bar.column : along;
        *r = bar.vertical ? along : bar.row;
    };
    int32_t c = 0;
    int32_t r = 0;
    for (int32_t p = at[i] - 1;; --p) {
        cell(p, &c, &r);
        if (!Free(bars, at, i, c, r)) break;
        out.push_back(p);
    }
    for (int32_t end = at[i] + bar.length;; ++end) {
        cell(end, &c, &r);
        if (!Free(bars, at, i, c, r)) break;
        out.push_back(end + 1 - bar.length);
    }
    return out;
}

bool SolveTemplePrison(Walk& walk) {
    PaneObject* pane = PanelManager::Instance()->FindPanel("TemplePrison");
    if (!pane) return walk.Fail("the board TemplePrison", "none");
    auto* matrix = pane->FindByPath<TransformNode>("back/matrix");
    if (!matrix) return walk.Fail("the frame back/matrix", "none");
    std::vector<Bar> bars;
    size_t key = 0;
    bool hasKey = false;
    for (Model* node : matrix->FindChildren<Model>("b*", true)) {
        const std::string name = node->GetName();
        const math::vector2 p = node->GetPosition();
        // The search knows only bars resting on the frame's cells; anything
        // else (a bar mid-slide, or one no player could leave there) is no
        // board it solves, and a position far off is no int.
        if (!Board::InFrame(name, p.x, p.y))
            return walk.Fail("the bar " + name + " resting on the frame's cells",
                             StrFormat("(%g, %g)", static_cast<double>(p.x), static_cast<double>(p.y)));
        const Bar bar{node, Board::KindOf(name) == 'v', Board::LengthOf(name),
                      static_cast<int32_t>(p.x / Board::kCell), static_cast<int32_t>(p.y / Board::kCell)};
        if (Board::KindOf(name) == 'm') {
            key = bars.size();
            hasKey = true;
        }
        bars.push_back(bar);
    }
    if (!hasKey) return walk.Fail("the key bar bm*", "none");

    Places start;
    for (const Bar& bar : bars) start.push_back(bar.vertical ? bar.row : bar.column);
    const int32_t out = Board::kColumns - Board::kKeyLength;
    // Each reached layout and the slide (bar, from layout) that reached it.
    std::map<Places, std::pair<size_t, Places>> from{{start, {bars.size(), {}}}};
    std::deque<Places> open{start};
    Places goal;
    bool found = false;
    while (!open.empty() && !found) {
        const Places at = open.front();
        open.pop_front();
        if (at[key] == out) {
            goal = at;
            found = true;
            break;
        }
        for (size_t i = 0; i < bars.size(); ++i)
            for (int32_t place : Slides(bars, at, i)) {
                Places next = at;
                next[i] = place;
                if (from.count(next)) continue;
                from[next] = {i, at};
                open.push_back(next);
            }
    }
    if (!found) return walk.Fail("a way for the key bar out of the frame", "none from this board");

    // The slides in order, each a bar and its place.
    std::vector<std::pair<size_t, int32_t>> slides;
    for (Places at = goal; from[at].first < bars.size(); at = from[at].second) {
        const size_t moved = from[at].first;
        slides.insert(slides.begin(), {moved, at[moved]});
    }
    // Then out: two cells past the way out, beyond the frame.
    slides.push_back({key, out + 2});
    for (const auto& [i, place] : slides) {
        const Bar& bar = bars[i];
        const float half = Board::kCell / 2.0f;
        const math::vector2 grip = bar.node->GetWorldPosition() + math::vector2(half, half);
        const math::vector2 p = bar.node->GetPosition();
        const float by = static_cast<float>(place) * Board::kCell - (bar.vertical ? p.y : p.x);
        const math::vector2 to = grip + (bar.vertical ? math::vector2(0.0f, by) : math::vector2(by, 0.0f));
        if (!walk.DragBetween(grip, to) || !solvers::SettleUnlessWon(walk, kStep)) return false;
    }
    return true;
}

SolverRegistration s_TemplePrisonSolver("TemplePrison", &SolveTemplePrison);

}  // namespace
}  // namespace walk::temple_prison_solver
