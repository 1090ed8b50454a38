// The mask painting's solver (`solve MuseumCorridor`, tools/qhwalk/Walk.h):
// with pointer input only, it takes the brush, then for each wrong spot (its
// paint, the spot's value, is not the digit its name begins with) dips the
// brush into the pot of that digit and paints the spot, until the mask is
// painted and the game is back in the corridor. A spot that must stay bare
// ('0') is washed with the sponge. It reads the spots' paints and the tool
// in hand from the board's nodes.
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
namespace walk::museum_corridor_solver {
namespace {

const char* const kStep = "solve MuseumCorridor";

PaneObject* Pane() { return PanelManager::Instance()->FindPanel("MuseumCorridor"); }

int LeadingDigit(const char* name) { return name && name[0] >= '0' && name[0] <= '9' ? name[0] - '0' : -1; }

// The spots whose paint is not their digit's, in the board's order. The
// old paint fading out of a spot is an unnamed copy: not a spot.
std::vector<Model*> WrongSpots(TransformNode* stroke) {
    std::vector<Model*> out;
    for (Model* spot : stroke->FindChildren<Model>("*", true)) {
        const int digit = LeadingDigit(spot->GetName());
        if (digit >= 0 && digit != spot->GetValue()) out.push_back(spot);
    }
    return out;
}

Model* PotOf(TransformNode* shadow, int digit) {
    if (!shadow) return nullptr;
    for (Model* pot : shadow->FindChildren<Model>("*", true))
        if (LeadingDigit(pot->GetName()) == digit) return pot;
    return nullptr;
}

bool Click(Walk& walk, TransformNode* node) { return walk.ClickNode(node) && solvers::SettleUnlessWon(walk, kStep); }

bool SolveMuseumCorridor(Walk& walk) {
    if (!Pane()) return walk.Fail("the board MuseumCorridor", "none");
    // Each round makes one move (a tool taken, a paint chosen, a spot
    // painted); a board of n spots needs at most about 4n.
    for (int round = 0; round < 200; ++round) {
        PaneObject* pane = Pane();
        if (!pane || solvers::BoardWon()) return true;
        auto* mask = pane->FindByPath<TransformNode>("mask");
        TransformNode* stroke = mask ? mask->FindByPath<TransformNode>("stroke") : nullptr;
        // The tools are the hand's while in use: looked for anywhere below the panel.
        Model* brush = pane->FindChild<Model>("brush");
        Model* eraser = pane->FindChild<Model>("eraser");
        if (!stroke || !brush || !eraser) return walk.Fail("mask/stroke, brush and eraser", "not all");
        const std::vector<Model*> wrong = WrongSpots(stroke);
        if (wrong.empty()) return walk.Fail("the mask painted", "every spot right, and still on the board");
        Model* spot = wrong.front();
        const int digit = LeadingDigit(spot->GetName());
        TransformNode* hand = brush->GetParent() != pane ? brush->GetParent() : nullptr;
        const bool eraserInHand = eraser->GetParent() != pane;
        if (digit == 0) {
            if (!eraserInHand) {
                if (!Click(walk, eraser)) return false;
                continue;
            }
        } else if (!hand) {
            if (!brush->IsVisible(false)) return walk.Fail("the brush found", "hidden");
            if (!Click(walk, brush)) return false;
            continue;
        } else if (hand->GetValue() != digit) {
            Model* pot = PotOf(pane->FindByPath<TransformNode>("shadow"), digit);
            if (!pot) return walk.Fail("a pot of paint " + std::to_string(digit), "none");
            if (!Click(walk, pot)) return false;
            if (Pane() && hand->GetValue() != digit)
                return walk.Fail("paint " + std::to_string(digit) + " on the brush", std::to_string(hand->GetValue()));
            continue;
        }
        const std::string name = spot->GetName();
        if (!Click(walk, spot)) return false;
        // The stroke that paints the mask ends the board: it is gone once settled.
        if (Pane() && spot->GetValue() != digit) return walk.Fail(name + " painted " + std::to_string(digit),
                                                                  std::to_string(spot->GetValue()));
    }
    return walk.Fail("the mask painted", "still unpainted after 200 moves");
}

SolverRegistration s_MuseumCorridorSolver("MuseumCorridor", &SolveMuseumCorridor);

}  // namespace
}  // namespace walk::museum_corridor_solver
