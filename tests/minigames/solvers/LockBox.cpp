// The lock box's solver (`solve LockBox`, tools/qhwalk/Walk.h): it plays the
// board to the win with pointer input only, reading the board's nodes as the
// player sees them.
#include <cstdint>
#include <string>
#include <vector>

#include "scene/TransformNode.h"
#include "tests/minigames/solvers/Won.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

// Each solver's helpers in a namespace of its own: the solvers are compiled
// several to a unit.
namespace walk::lock_box_solver {
namespace {

// Board values carry a marker bit that takes no part in comparisons.
constexpr int32_t kMarker = 0x10000;
int32_t Plain(int32_t value) { return value & ~kMarker; }

bool StartsWith(const char* name, const char* prefix) { return std::string(name).rfind(prefix, 0) == 0; }

std::vector<TransformNode*> Children(TransformNode* node, const char* pattern) {
    return node ? node->FindChildren<TransformNode>(pattern, false) : std::vector<TransformNode*>{};
}

// The state the switch shows: the one visible child (null while none, or
// more than one, is).
TransformNode* VisibleState(TransformNode* sw) {
    TransformNode* shown = nullptr;
    for (TransformNode* state : Children(sw, "*")) {
        if (!state->IsVisible(false)) continue;
        if (shown) return nullptr;
        shown = state;
    }
    return shown;
}

// A state's fade when it changes; read the switch only after it.
constexpr int kStateFadeFrames = 15;

bool IsHolder(TransformNode* node) {
    return node && (StartsWith(node->GetName(), "z_") || StartsWith(node->GetName(), "p"));
}

// The lock box: every switch "s*" under "Background" clicked until its shown
// state's value is the switch's; every slot "z_*" given the piece "el*" whose
// value is the slot's: the piece picked up where it lies (its slot or start
// place "p*"), then the slot clicked. A piece left in hand by a swap goes
// back to a free place through the board's own button "board".
bool SolveLockBox(Walk& walk) {
    auto pane = [] { return PanelManager::Instance()->FindPanel("LockBox"); };
    auto board = [&pane] {
        PaneObject* p = pane();
        return p ? p->FindChild<TransformNode>("Background") : nullptr;
    };
    auto named = [&board](const std::string& name) {
        TransformNode* b = board();
        return b ? b->FindChild<TransformNode>(name.c_str()) : nullptr;
    };
    // The click that wins is not settled: the won board is left to the walk,
    // as the other solvers leave it (its win countdown then its way back).
    auto click = [&walk](TransformNode* node) {
        return walk.ClickNode(node) && solvers::SettleUnlessWon(walk, "solve LockBox");
    };
    TransformNode* background = board();
    if (!background) return walk.Fail("the board LockBox/Background", "none");
    std::vector<std::string> switches, slots;
    for (TransformNode* child : Children(background, "*")) {
        if (StartsWith(child->GetName(), "z_")) slots.push_back(child->GetName());
        else if (StartsWith(child->GetName(), "s")) switches.push_back(child->GetName());
    }
    for (const std::string& name : switches) {
        for (int clicks = 0;; ++clicks) {
            TransformNode* sw = named(name);
            if (!sw) return walk.Fail("switch " + name, "none");
            TransformNode* state = VisibleState(sw);
            // The board marks a switch showing its state; a state that does
            // not fade away leaves the mark to tell.
            if ((sw->GetValue() & kMarker) != 0) break;
            if (state && Plain(state->GetValue()) == Plain(sw->GetValue())) break;
            if (clicks > static_cast<int>(Children(sw, "*").size())) {
                return walk.Fail("switch " + name + " at " + std::to_string(Plain(sw->GetValue())),
                                 state ? std::to_string(Plain(state->GetValue())) : "no state shown");
            }
            if (!click(sw) || !walk.Frames(kStateFadeFrames)) return false;
        }
    }
    auto pieces = [&pane] {
        PaneObject* p = pane();
        return p ? p->FindChildren<TransformNode>("el*", true) : std::vector<TransformNode*>{};
    };
    auto carried = [&pieces]() -> TransformNode* {
        for (TransformNode* piece : pieces())
            if (!IsHolder(piece->GetParent())) return piece;
        return nullptr;
    };
    for (const std::string& name : slots) {
        for (int tries = 0;; ++tries) {
            // The last piece placed wins the board: the rest is the walk's.
            if (!pane() || solvers::BoardWon()) return true;
            TransformNode* slot = named(name);
            if (!slot) return walk.Fail("slot " + name, "none");
            const int32_t wanted = Plain(slot->GetValue());
            TransformNode* first = slot->GetFirstChild();
            if (first && StartsWith(first->GetName(), "el") && Plain(first->GetValue()) == wanted) break;
            if (tries > 3) return walk.Fail(name + " holding its piece", "another");
            TransformNode* piece = nullptr;
            for (TransformNode* candidate : pieces())
                if (Plain(candidate->GetValue()) == wanted) piece = candidate;
            if (!piece) return walk.Fail("a piece of value " + std::to_string(wanted) + " for " + name, "none");
            TransformNode* inHand = carried();
            if (inHand && inHand != piece) {
                TransformNode* button = pane()->FindChild<TransformNode>("board");
                if (!button) return walk.Fail("the board's button", "none");
                if (!click(button)) return false;
                if (carried()) return walk.Fail("a free place for " + std::string(inHand->GetName()), "none");
            }
            if (!carried()) {
                if (!click(piece->GetParent())) return false;
            }
            if (!click(named(name))) return false;
        }
    }
    if (pane() && carried()) {
        if (TransformNode* button = pane()->FindChild<TransformNode>("board"); !button || !click(button)) return false;
    }
    return true;
}

SolverRegistration s_LockBoxSolver("LockBox", &SolveLockBox);

}  // namespace
}  // namespace walk::lock_box_solver
