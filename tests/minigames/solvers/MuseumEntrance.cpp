// The material sorting's solver (`solve MuseumEntrance`, tools/qhwalk/Walk.h):
// with pointer input only, while two pieces or more lie on the pliers it
// takes the highest of them, pressed where no higher piece covers it, and
// drags it to the first place of the floor (row by row, from the top left)
// clear of the table's polygon, the pliers, the other pieces and the back
// control; then it presses the pliers where nothing covers them. It reads
// the pieces, their sorts and hit polygons from the board's nodes.
#include <algorithm>
#include <string>
#include <vector>

#include "core/Math.h"
#include "minigames/qhMuseumEntrance.h"
#include "scene/Model.h"
#include "scene/TransformNode.h"
#include "tests/minigames/solvers/Won.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

// Each solver's helpers in a namespace of its own: the solvers are compiled
// several to a unit.
namespace walk::museum_entrance_solver {
namespace {

const char* const kStep = "solve MuseumEntrance";
// The scene's picture above the HUD, and the grid the solver looks on.
constexpr float kFloorWidth = 800.0f;
constexpr float kFloorHeight = 520.0f;
constexpr float kStep4 = 4.0f;

PaneObject* Pane() { return PanelManager::Instance()->FindPanel("MuseumEntrance"); }

// The hit polygons of the model as they would lie with its world position moved by delta.
std::vector<math::polygon> MovedShapes(Model* model, const math::vector2& delta) {
    math::matrix3 world = model->GetWorldMatrix();
    world.SetTranslation(world.GetTranslation() + delta);
    std::vector<math::polygon> out;
    for (int32_t i = 0; i < model->GetHitPolygonCount(); ++i) {
        math::polygon shape = *model->GetHitPolygon(i);
        shape.Transform(world);
        out.push_back(shape);
    }
    return out;
}

bool Meets(const std::vector<math::polygon>& shapes, Model* other) {
    other->GetWorldMatrix();
    for (const math::polygon& shape : shapes)
        for (int32_t j = 0; j < other->GetHitPolygonCount(); ++j)
            if (shape.Intersects(*other->GetHitPolygon(j))) return true;
    return false;
}

// Every corner of the model, moved by delta, on the floor and off the box.
bool OnFloor(Model* model, const math::vector2& delta, const math::rect& avoid) {
    math::matrix3 world = model->GetWorldMatrix();
    world.SetTranslation(world.GetTranslation() + delta);
    math::rect spread;
    bool first = true;
    for (int32_t i = 0; i < model->GetHitPolygonCount(); ++i) {
        const math::polygon* shape = model->GetHitPolygon(i);
        for (int k = 0; k < shape->Count(); ++k) {
            const math::vector2 p = shape->Point(k).Transform(world);
            if (p.x < 0.0f || p.y < 0.0f || p.x > kFloorWidth || p.y > kFloorHeight) return false;
            if (first) spread.min = spread.max = p;
            spread.min = math::vector2(std::min(spread.min.x, p.x), std::min(spread.min.y, p.y));
            spread.max = math::vector2(std::max(spread.max.x, p.x), std::max(spread.max.y, p.y));
            first = false;
        }
    }
    return spread.max.x <= avoid.min.x || spread.min.x >= avoid.max.x || spread.max.y <= avoid.min.y ||
           spread.min.y >= avoid.max.y;
}

// A point of the model's world bounds that it passes and no model of the
// list with a higher sort does.
bool UncoveredPoint(Model* model, const std::vector<Model*>& all, math::vector2* at) {
    model->GetWorldMatrix();
    const math::rect box = model->GetWorldBounds();
    const int32_t sort = model->GetSort(true, false);
    for (float y = box.min.y + 1.0f; y < box.max.y; y += kStep4) {
        for (float x = box.min.x + 1.0f; x < box.max.x; x += kStep4) {
            const math::vector2 p(x, y);
            if (!model->HitTest(p)) continue;
            bool covered = false;
            for (Model* other : all) {
                if (other == model || other->GetSort(true, false) <= sort) continue;
                other->GetWorldMatrix();
                covered = covered || other->HitTest(p);
            }
            if (!covered) {
                *at = p;
                return true;
            }
        }
    }
    return false;
}

bool SolveMuseumEntrance(Walk& walk) {
    if (!Pane()) return walk.Fail("the board MuseumEntrance", "none");
    for (int round = 0; round < 100; ++round) {
        PaneObject* pane = Pane();
        if (!pane) return true;
        auto* back = pane->FindByPath<Model>("back");
        Model* item = back ? back->FindByPath<Model>("item") : nullptr;
        if (!item) return walk.Fail("back and back/item", "not both");
        // The pliers faded away: the board is won and waits for the way back.
        if (!item->IsVisible(true)) return solvers::SettleUnlessWon(walk, kStep);
        std::vector<Model*> pieces = back->FindChildren<Model>("me*", false);
        std::vector<Model*> all = pieces;
        all.push_back(item);
        Model* top = nullptr;
        int32_t onItem = 0;
        for (Model* piece : pieces) {
            if (!qhMuseumEntrance::Overlaps(piece, item)) continue;
            ++onItem;
            if (!top || piece->GetSort(true, false) > top->GetSort(true, false)) top = piece;
        }
        math::vector2 from;
        if (onItem < 2) {
            if (!UncoveredPoint(item, all, &from)) return walk.Fail("a bare spot of the pliers", "none");
            if (!walk.ClickAt(from) || !solvers::SettleUnlessWon(walk, kStep)) return false;
            if (solvers::BoardWon()) return true;
            if (Pane() && item->IsVisible(true) && item->GetColor() >> 24 == 0xFF)
                return walk.Fail("the pliers taken", "still on the table");
            return true;
        }
        if (!UncoveredPoint(top, all, &from))
            return walk.Fail("a bare spot of " + std::string(top->GetName()), "none");
        math::rect avoid;
        if (auto* control = pane->FindChild<Model>("mini_back")) {
            control->GetWorldMatrix();
            avoid = control->GetWorldBounds();
        }
        // The place: the piece's top left corner at each point of the grid in turn.
        top->GetWorldMatrix();
        const math::rect box = top->GetWorldBounds();
        bool found = false;
        math::vector2 delta;
        for (float y = 0.0f; y + box.Height() <= kFloorHeight && !found; y += kStep4) {
            for (float x = 0.0f; x + box.Width() <= kFloorWidth && !found; x += kStep4) {
                delta = math::vector2(x, y) - box.min;
                if (!OnFloor(top, delta, avoid)) continue;
                const std::vector<math::polygon> shapes = MovedShapes(top, delta);
                bool clear = !Meets(shapes, back);
                for (Model* other : all) clear = clear && (other == top || !Meets(shapes, other));
                found = clear;
            }
        }
        if (!found) return walk.Fail("room on the floor for " + std::string(top->GetName()), "none");
        // A press that only closes the instructions leaves the board as it
        // was (or, the button held, takes what the pointer then crosses):
        // the next round looks again.
        if (!walk.DragBetween(from, from + delta) || !solvers::SettleUnlessWon(walk, kStep)) return false;
    }
    return walk.Fail("the pliers taken", "still on the table after 100 moves");
}

SolverRegistration s_MuseumEntranceSolver("MuseumEntrance", &SolveMuseumEntrance);

}  // namespace
}  // namespace walk::museum_entrance_solver
