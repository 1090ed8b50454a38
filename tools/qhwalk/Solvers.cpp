// The minigames' rule solvers of `solve NAME`: each plays its board to the
// win with pointer input only, reading the board's nodes as the player sees
// them. A minigame adds its solver here.
#include <cstdint>
#include <string>
#include <vector>

#include "scene/TransformNode.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace walk {
namespace {

// Board values carry a marker bit that takes no part in comparisons.
constexpr int32_t kMarker = 0x10000;
int32_t Plain(int32_t value) { return value & ~kMarker; }

bool StartsWith(const char* name, const char* prefix) { return std::string(name).rfind(prefix, 0) == 0; }

std::vector<TransformNode*> Children(TransformNode* node, const char* pattern) {
    return node ? node->FindChildren<TransformNode>(pattern, false) : std::vector<TransformNode*>{};
}

TransformNode* VisibleState(TransformNode* sw) {
    for (TransformNode* state : Children(sw, "*"))
        if (state->IsVisible(false)) return state;
    return nullptr;
}

// The lock box: every switch "s*" under "Background" clicked until its shown
// state's value is the switch's; every slot "z_*" given the piece "el*" whose
// value is the slot's (picked up wherever it lies, then the slot clicked).
bool SolveLockBox(Walk& walk) {
    auto board = [] {
        PaneObject* pane = PanelManager::Instance()->FindPanel("LockBox");
        return pane ? pane->FindChild<TransformNode>("Background") : nullptr;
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
            TransformNode* sw = board() ? board()->FindChild<TransformNode>(name.c_str()) : nullptr;
            if (!sw) return walk.Fail("switch " + name, "none");
            TransformNode* state = VisibleState(sw);
            if (state && Plain(state->GetValue()) == Plain(sw->GetValue())) break;
            const size_t states = Children(sw, "*").size();
            if (clicks > static_cast<int>(states)) {
                return walk.Fail("switch " + name + " at " + std::to_string(Plain(sw->GetValue())),
                                 state ? std::to_string(Plain(state->GetValue())) : "no state shown");
            }
            if (!walk.ClickNode(sw) || !walk.Settle("solve LockBox")) return false;
        }
    }
    for (const std::string& name : slots) {
        TransformNode* slot = board() ? board()->FindChild<TransformNode>(name.c_str()) : nullptr;
        if (!slot) return walk.Fail("slot " + name, "none");
        const int32_t wanted = Plain(slot->GetValue());
        bool done = false;
        for (TransformNode* piece : Children(slot, "el*"))
            if (Plain(piece->GetValue()) == wanted) done = true;
        if (done) continue;
        PaneObject* pane = PanelManager::Instance()->FindPanel("LockBox");
        TransformNode* piece = nullptr;
        for (TransformNode* candidate : pane->FindChildren<TransformNode>("el*", true))
            if (Plain(candidate->GetValue()) == wanted && candidate->IsVisible(false)) piece = candidate;
        if (!piece) return walk.Fail("a piece of value " + std::to_string(wanted) + " for " + name, "none");
        if (!walk.ClickNode(piece) || !walk.Settle("solve LockBox")) return false;
        slot = board() ? board()->FindChild<TransformNode>(name.c_str()) : nullptr;
        if (!slot) return walk.Fail("slot " + name, "none");
        if (!walk.ClickNode(slot) || !walk.Settle("solve LockBox")) return false;
    }
    return true;
}

}  // namespace

void AddKnownSolvers() { RegisterSolver("LockBox", &SolveLockBox); }

}  // namespace walk
