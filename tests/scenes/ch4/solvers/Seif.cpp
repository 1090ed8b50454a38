// The office safe's solver (`solve Seif`, tools/qhwalk/Walk.h): it reads
// each dial's shown digit and its target from the safe, clicks the dial's
// zone as often as it takes to bring the digit round (nine clicks go round
// once), then runs frames until the open safe has left for the office.
#include <cstdint>
#include <string>

#include "core/Ref.h"
#include "game/qhApplication.h"
#include "scenes/ch4/Seif.h"
#include "tools/qhwalk/Walk.h"

// Each solver's helpers in a namespace of its own: the solvers are compiled
// several to a unit.
namespace walk::seif_solver {
namespace {

const char* const kStep = "solve Seif";
constexpr int32_t kDigits = 9;

qhAdvCh4_Seif* CurrentSafe() {
    if (!qhApplication::Exists()) return nullptr;
    return dynamic_cast<qhAdvCh4_Seif*>(qhApplication::Instance()->GetCurrentLevel());
}

bool SolveSeif(Walk& walk) {
    qhAdvCh4_Seif* safe = CurrentSafe();
    if (!safe) return walk.Fail("the safe \"Seif\" as the current level", "none");
    if (safe->IsSolved()) return walk.Fail("a shut safe", "open");
    const char* const zones[qhAdvCh4_Seif::kDials] = {"zone_up", "zone_down"};
    int32_t clicks[qhAdvCh4_Seif::kDials] = {};
    for (int32_t dial = 0; dial < qhAdvCh4_Seif::kDials; ++dial) {
        const int32_t target = safe->GetTarget(dial);
        if (target < 1 || target > kDigits)
            return walk.Fail(std::string(zones[dial]) + "'s target a digit", std::to_string(target));
        clicks[dial] = ((target - safe->GetShownPosition(dial)) % kDigits + kDigits) % kDigits;
    }
    // The combination is tried only when a turn ends: dials already on
    // their digits still need one, a whole round.
    if (clicks[0] == 0 && clicks[1] == 0) clicks[0] = kDigits;
    ref<qhLevel> alive(safe);
    for (int32_t dial = 0; dial < qhAdvCh4_Seif::kDials; ++dial) {
        for (int32_t n = 0; n < clicks[dial]; ++n) {
            if (!alive.IsValid()) return walk.Fail("the safe still open for clicks", "gone");
            TransformNode* zone = walk.Find(zones[dial]);
            if (!zone) return walk.Fail(std::string("node ") + zones[dial], "none");
            if (!walk.ClickNode(zone)) return false;
        }
    }
    for (int frames = 0; alive.IsValid() && CurrentSafe() == safe; ++frames) {
        if (frames == 600) return walk.Fail("the safe to open (" + std::string(kStep) + ")", "still shut after 600 frames");
        if (!walk.Frames(1)) return false;
    }
    return true;
}

SolverRegistration s_SeifSolver("Seif", &SolveSeif);

}  // namespace
}  // namespace walk::seif_solver
