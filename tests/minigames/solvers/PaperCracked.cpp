// The torn paper's solver (`solve PaperCracked`, tools/qhwalk/Walk.h): it
// drags every loose piece onto the note with pointer input only, reading the
// pieces where the game scattered them.
#include <string>
#include <vector>

#include "scene/Model.h"
#include "scene/TransformNode.h"
#include "tests/minigames/solvers/Won.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

// Each solver's helpers in a namespace of its own: the solvers are compiled
// several to a unit.
namespace walk::paper_cracked_solver {
namespace {

constexpr float kScreenW = 800.0f;
// The minigame HUD's strip lies below.
constexpr float kBoardH = 520.0f;
// Grid steps over a piece, and the margin a pressed point keeps from its
// part's edge (a point goes through window pixels on its way in).
constexpr float kStep = 5.0f;
constexpr float kMargin = 2.0f;

PaneObject* Pane() { return PanelManager::Instance()->FindPanel("PaperCracked"); }

bool IsBelow(TransformNode* node, TransformNode* ancestor) {
    for (TransformNode* p = node ? node->GetParent() : nullptr; p; p = p->GetParent())
        if (p == ancestor) return true;
    return false;
}

// The loose pieces: "pp_*" models on the board, not on the note's place.
std::vector<Model*> LoosePieces(TransformNode* board, TransformNode* place) {
    std::vector<Model*> out;
    for (Model* piece : board->FindChildren<Model>("pp_*", true))
        if (!IsBelow(piece, place)) out.push_back(piece);
    return out;
}

// The models a press must not land on: the back control, the HUD's zone and
// an open text popup's close area (a press there goes to them).
std::vector<Model*> Blockers(PaneObject* pane) {
    std::vector<Model*> out;
    for (const char* name : {"mini_back", "mini_btns"})
        if (Model* m = pane->FindByPath<Model>(name)) out.push_back(m);
    if (PaneObject* popup = PanelManager::Instance()->FindPanel("AdvTutorial"))
        if (Model* back = popup->FindChild<Model>("Back")) out.push_back(back);
    return out;
}

// A point on the piece where a press takes it: on its part and some way in
// from the edge, on the board, on no blocker and under no piece drawn above
// it. Of all such points on a grid, the one nearest their middle.
bool PressPoint(Model* piece, const std::vector<Model*>& above, const std::vector<Model*>& blockers,
                math::vector2* point) {
    const math::rect bounds = piece->GetWorldBounds();
    auto free = [&](const math::vector2& p) {
        if (p.x < kMargin || p.y < kMargin || p.x > kScreenW - kMargin || p.y > kBoardH - kMargin) return false;
        for (float dx : {-kMargin, 0.0f, kMargin})
            for (float dy : {-kMargin, 0.0f, kMargin})
                if (!piece->HitTest(math::vector2(p.x + dx, p.y + dy))) return false;
        for (Model* m : above)
            if (m->HitTest(p)) return false;
        for (Model* m : blockers)
            if (m->IsVisible(false) && m->HitTest(p)) return false;
        return true;
    };
    std::vector<math::vector2> points;
    math::vector2 sum;
    for (float y = bounds.min.y + kStep * 0.5f; y < bounds.max.y; y += kStep)
        for (float x = bounds.min.x + kStep * 0.5f; x < bounds.max.x; x += kStep)
            if (free(math::vector2(x, y))) {
                points.emplace_back(x, y);
                sum += math::vector2(x, y);
            }
    if (points.empty()) return false;
    const math::vector2 middle = sum * (1.0f / static_cast<float>(points.size()));
    *point = points.front();
    for (const math::vector2& p : points)
        if ((p - middle).LengthSq() < (*point - middle).LengthSq()) *point = p;
    return true;
}

// The torn paper: the loose pieces, the top of the stack (the greatest
// value) first, each pressed on its part and dragged by the way from its
// origin to the place "pp_bg/rdy", where the pieces make the note. The last
// one wins the paper; the note's fade-in and the way back are the walk's.
bool SolvePaperCracked(Walk& walk) {
    if (!Pane()) return walk.Fail("the board PaperCracked", "none");
    // Each round places one piece or fails.
    for (;;) {
        PaneObject* pane = Pane();
        if (!pane) return true;
        auto* board = pane->FindByPath<TransformNode>("pp_bg");
        auto* place = pane->FindByPath<TransformNode>("pp_bg/rdy");
        if (!board || !place) return walk.Fail("pp_bg and pp_bg/rdy", "none");
        std::vector<Model*> loose = LoosePieces(board, place);
        if (loose.empty()) return solvers::SettleUnlessWon(walk, "solve PaperCracked");
        Model* top = loose.front();
        for (Model* piece : loose)
            if (piece->GetValue() > top->GetValue()) top = piece;
        std::vector<Model*> above;
        for (Model* piece : loose)
            if (piece != top && piece->GetValue() > top->GetValue()) above.push_back(piece);
        math::vector2 from;
        if (!PressPoint(top, above, Blockers(pane), &from))
            return walk.Fail("a free point on " + std::string(top->GetName()), "none");
        const math::vector2 to = from + (place->GetWorldPosition() - top->GetWorldPosition());
        const std::string name = top->GetName();
        if (!walk.DragBetween(from, to) || !solvers::SettleUnlessWon(walk, "solve PaperCracked")) return false;
        // The last piece placed ends the board: it is gone once settled.
        pane = Pane();
        if (!pane) return true;
        place = pane->FindByPath<TransformNode>("pp_bg/rdy");
        auto* moved = pane->FindByPath<TransformNode>(("pp_bg/rdy/" + name).c_str());
        if (!moved || moved->GetParent() != place) return walk.Fail(name + " on the note", "still loose");
    }
}

SolverRegistration s_PaperCrackedSolver("PaperCracked", &SolvePaperCracked);

}  // namespace
}  // namespace walk::paper_cracked_solver
