// The safe's solver (`solve SeifFront`, tools/qhwalk/Walk.h): it turns each
// dial with pointer clicks until the digit under its mark is the one the
// torn paper shows, reading the digits and the dials' stored targets from
// the player's flags, then runs frames until the safe has opened.
#include <cstdint>
#include <string>

#include "game/GameFlags.h"
#include "game/qhUnique.h"
#include "tools/qhwalk/Walk.h"

// Each solver's helpers in a namespace of its own: the solvers are compiled
// several to a unit.
namespace walk::seif_front_solver {
namespace {

// The digit under a dial's mark at its target angle (degrees): nine clicks
// of 40 degrees go round, from 8 at 0 through 9, 1, 2 ... 7.
int32_t DigitAt(int32_t angle) {
    static const int32_t kByClick[9] = {8, 9, 1, 2, 3, 4, 5, 6, 7};
    return kByClick[(angle / 40) % 9];
}

// A flag of the safe's own map, -1 while absent (a fresh dial stores its
// target only once it turns).
int32_t SafeFlag(const char* name) {
    const qhUnique* player = qhUnique::Current();
    if (!player) return -1;
    for (const qhUnique::SceneRecord& record : player->GetSceneRecords()) {
        if (record.scene != "SeifFront" || record.chapter != 1) continue;
        auto it = record.flags.find(name);
        return it == record.flags.end() ? -1 : it->second;
    }
    return -1;
}

bool DialOnItsDigit(int32_t dial) {
    const int32_t angle = SafeFlag(dial == 0 ? "m_angle_0" : "m_angle_1");
    const int32_t number = GetGlobalFlag(dial == 0 ? "ch1_Seif_number1" : "ch1_Seif_number2");
    return angle >= 0 && DigitAt(angle) == number;
}

bool SolveSeifFront(Walk& walk) {
    if (GetGlobalFlag("ch1_handle_on") <= 0) return walk.Fail("the handle on the lower dial", "none");
    for (const char* flag : {"ch1_Seif_number1", "ch1_Seif_number2"}) {
        const int32_t digit = GetGlobalFlag(flag);
        if (digit < 1 || digit > 9) return walk.Fail(std::string(flag) + " a digit", std::to_string(digit));
    }
    const char* const zones[2] = {"zone_up", "zone_down"};
    for (int32_t dial = 0; dial < 2; ++dial) {
        // Nine clicks go round once; a tenth finds the digit for sure.
        for (int clicks = 0; !DialOnItsDigit(dial); ++clicks) {
            if (clicks == 10) return walk.Fail(std::string(zones[dial]) + " on its digit", "never");
            TransformNode* zone = walk.Find(zones[dial]);
            if (!zone) return walk.Fail(std::string("node ") + zones[dial], "none");
            if (!walk.ClickNode(zone)) return false;
            // The click that brings both dials home opens the safe once the
            // turn ends; the walk's settling after the step covers the rest.
            if (DialOnItsDigit(0) && DialOnItsDigit(1)) break;
            if (!walk.Settle("solve SeifFront")) return false;
        }
    }
    for (int frames = 0; GetGlobalFlag("ch1_seif_open") != 1; ++frames) {
        if (frames == 600) return walk.Fail("ch1_seif_open 1", std::to_string(GetGlobalFlag("ch1_seif_open")));
        if (!walk.Frames(1)) return false;
    }
    return true;
}

SolverRegistration s_SeifFrontSolver("SeifFront", &SolveSeifFront);

}  // namespace
}  // namespace walk::seif_front_solver
