// The lockers' code lock solver (`solve LockersZoom`, tools/qhwalk/Walk.h):
// it reads the code and each ring's shown digit from the close-up, clicks
// each ring's zone as often as it takes to bring its digit round to the
// code's (ten clicks go round once), then runs frames until the open lock
// has closed its close-up. Pointer clicks only.
#include <cstdint>
#include <string>

#include "core/Ref.h"
#include "game/qhApplication.h"
#include "scenes/ch3/LockersZoom.h"
#include "tools/qhwalk/Walk.h"

// Each solver's helpers in a namespace of its own: the solvers are compiled
// several to a unit.
namespace walk::lockers_zoom_solver {
namespace {

const char* const kStep = "solve LockersZoom";
constexpr int32_t kDigits = 10;
constexpr int32_t kRings = qhAdvCh3_LockersZoom::kRings;

qhAdvCh3_LockersZoom* CurrentLock() {
    if (!qhApplication::Exists()) return nullptr;
    return dynamic_cast<qhAdvCh3_LockersZoom*>(qhApplication::Instance()->GetCurrentLevel());
}

bool SolveLockersZoom(Walk& walk) {
    qhAdvCh3_LockersZoom* lock = CurrentLock();
    if (!lock) return walk.Fail("the code lock \"LockersZoom\" as the current level", "none");
    if (!lock->IsCodeUnlocked()) return walk.Fail("an unlocked code lock (\"ch3_unlock_code\")", "locked");
    const int32_t code = lock->GetCode();
    if (code < 0 || code > 9999) return walk.Fail("\"ch3_code\" a number of four digits", std::to_string(code));
    const int32_t target[kRings] = {code / 1000, code / 100 % 10, code / 10 % 10, code % 10};
    int32_t clicks[kRings] = {};
    bool none = true;
    for (int32_t ring = 1; ring <= kRings; ++ring) {
        const int32_t shown = lock->GetDigit(ring);
        clicks[ring - 1] = ((target[ring - 1] - shown) % kDigits + kDigits) % kDigits;
        none = none && clicks[ring - 1] == 0;
    }
    // The code is tried only after a turn: a code already shown takes a
    // whole round of the first ring.
    if (none) clicks[0] = kDigits;
    ref<qhLevel> alive(lock);
    for (int32_t ring = 1; ring <= kRings; ++ring) {
        const std::string name = "zone_dg_" + std::to_string(ring);
        for (int32_t n = 0; n < clicks[ring - 1]; ++n) {
            if (!alive.IsValid()) return walk.Fail("the code lock still open for clicks", "gone");
            TransformNode* zone = walk.Find(name);
            if (!zone) return walk.Fail("node " + name, "none");
            if (!walk.ClickNode(zone)) return false;
        }
    }
    for (int frames = 0; alive.IsValid() && CurrentLock() == lock; ++frames) {
        if (frames == 600)
            return walk.Fail("the lock to open and close (" + std::string(kStep) + ")", "still shut after 600 frames");
        if (!walk.Frames(1)) return false;
    }
    return true;
}

SolverRegistration s_LockersZoomSolver("LockersZoom", &SolveLockersZoom);

}  // namespace
}  // namespace walk::lockers_zoom_solver
