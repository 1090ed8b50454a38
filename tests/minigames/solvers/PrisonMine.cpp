// The rotating icons' solver (`solve PrisonMine`, tools/qhwalk/Walk.h): with
// pointer input only, each icon is clicked in its middle the fewest times
// that bring its step (its value) to its target (qhPrisonMine's table):
// (target - step) mod 8 left clicks, or the right clicks when fewer. Each
// click is settled before the next is read, so it ends with the cover gone
// and the fork waiting to be taken.
#include <cstdint>
#include <cstdio>
#include <string>

#include "minigames/qhPrisonMine.h"
#include "scene/Model.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

// Each solver's helpers in a namespace of its own: the solvers are compiled
// several to a unit.
namespace walk::prison_mine_solver {
namespace {

const char* const kStep = "solve PrisonMine";

PaneObject* Pane() { return PanelManager::Instance()->FindPanel("PrisonMine"); }

PanelControl* Icon(int32_t number) {
    PaneObject* pane = Pane();
    if (!pane) return nullptr;
    char name[24];
    std::snprintf(name, sizeof name, "icon%i", number);
    return pane->FindChild<PanelControl>(name);
}

bool SolvePrisonMine(Walk& walk) {
    if (!Pane()) return walk.Fail("the board PrisonMine", "none");
    if (!Icon(0)) return walk.Fail("the icon icon0", "none");
    for (int32_t number = 0; Icon(number); ++number) {
        const int32_t target = qhPrisonMine::TargetOf(number);
        if (target < 0) return walk.Fail("a target for icon" + std::to_string(number), "none");
        PanelControl* icon = Icon(number);
        const int32_t forward = qhPrisonMine::Wrapped(target - icon->GetValue());
        const bool left = forward <= qhPrisonMine::kSteps - forward;
        const int32_t clicks = left ? forward : qhPrisonMine::kSteps - forward;
        for (int32_t i = 0; i < clicks; ++i) {
            icon = Icon(number);
            if (!icon) return walk.Fail("the icon icon" + std::to_string(number), "gone");
            if (!icon->IsEnabled()) return walk.Fail("icon" + std::to_string(number) + " usable", "locked");
            if (!walk.ClickAt(icon->GetWorldPosition(), left ? 0 : 1) || !walk.Settle(kStep)) return false;
        }
        icon = Icon(number);
        if (icon && qhPrisonMine::Wrapped(icon->GetValue()) != target)
            return walk.Fail("icon" + std::to_string(number) + " at step " + std::to_string(target),
                             "step " + std::to_string(icon->GetValue()));
    }
    PaneObject* pane = Pane();
    if (!pane) return walk.Fail("the board PrisonMine after the last turn", "gone");
    auto* item = pane->FindChild<PanelControl>("item");
    if (!item || !item->IsVisible(false) || !item->IsEnabled())
        return walk.Fail("the fork \"item\" bared", "not shown or not usable");
    return true;
}

SolverRegistration s_PrisonMineSolver("PrisonMine", &SolvePrisonMine);

}  // namespace
}  // namespace walk::prison_mine_solver
