// The cupboard's solver (`solve Cupboard`, tools/qhwalk/Walk.h): it opens
// the shining compartment "zone_cb_5", which makes the game draw where the
// office key lies, then the compartment that draw names (the scene flag
// "m_key"), and takes the key, all with pointer input.
#include <cstdint>
#include <string>

#include "game/GameFlags.h"
#include "scene/TransformNode.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

// Each solver's helpers in a namespace of its own: the solvers are compiled
// several to a unit.
namespace walk::cupboard_solver {
namespace {

// The cupboard's compartments are opened while it is the current scene,
// whose flag map is the one selected.
int32_t KeyCompartment() { return GetSceneFlag("m_key"); }

bool SolveCupboard(Walk& walk) {
    auto pane = [] { return PanelManager::Instance()->FindPanel("ch1_Cupboard"); };
    auto node = [&pane](const std::string& path) -> TransformNode* {
        PaneObject* p = pane();
        return p ? p->FindByPath<TransformNode>(path.c_str()) : nullptr;
    };
    auto click = [&walk](TransformNode* target) { return walk.ClickNode(target) && walk.Settle("solve Cupboard"); };
    if (!pane()) return walk.Fail("the cupboard ch1_Cupboard", "none");
    if (GetGlobalFlag("ch1_key_found") > 0) return true;
    TransformNode* first = node("zone_cb_5");
    if (!first) return walk.Fail("zone_cb_5", "none");
    // A closed compartment's zone is on show; an opened one's is hidden.
    if (first->IsVisible(false) && !click(first)) return false;
    const int32_t k = KeyCompartment();
    if (k < 0 || k > 5) return walk.Fail("the key's compartment m_key 0..5", std::to_string(k));
    const std::string number = std::to_string(k);
    TransformNode* door = node("zone_cb_" + number);
    if (!door) return walk.Fail("zone_cb_" + number, "none");
    if (door->IsVisible(false) && !click(door)) return false;
    TransformNode* key = node("bg_" + number + "/item_ch1_OfficeKey");
    if (!key || !key->IsVisible(false)) return walk.Fail("the office key in compartment " + number, "none on show");
    if (!click(key)) return false;
    if (GetGlobalFlag("ch1_key_found") <= 0) return walk.Fail("ch1_key_found 1", "not set");
    return true;
}

SolverRegistration s_CupboardSolver("Cupboard", &SolveCupboard);

}  // namespace
}  // namespace walk::cupboard_solver
