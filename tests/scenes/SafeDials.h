// The one table of the safes of chapters 1 and 4 (scenes.ch1.SeifFront,
// scenes.ch4.Seif): each keeps its dials' angles in the player's file, and a
// stored angle however large (a damaged file, up to the int's end) is taken
// within one turn. The safe entered with it shows what it shows entered with
// that angle modulo 360, and a click turns a dial on from there as it does
// from that angle, keeping what it keeps then: never past the int's range.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/qhAdventure.h"
#include "ui/PanelControl.h"

namespace scenetest {

// One safe's side of the table.
struct StoredDials {
    // The safe entered with both dials' stored angle at `stored`.
    std::function<qhAdventure*(int32_t stored)> enter;
    // The digit the safe shows on dial 0 or 1.
    std::function<int32_t(int32_t dial)> digit;
    // A click that turns a dial one step, and the time the turn takes.
    std::function<void(qhAdventure* safe)> turn;
    // The turned dial's angle as the player's file keeps it.
    std::function<int32_t()> kept;
};

// What the safe shows: each dial's digit, then the turn on the screen of
// each knob and ring in whole degrees of one turn.
inline std::vector<int32_t> ShownDials(qhAdventure* safe, const StoredDials& dials) {
    std::vector<int32_t> shown{dials.digit(0), dials.digit(1)};
    for (const char* name : {"bg_TopRuchka", "bg_TopNumbers", "bg_BottomRuchka", "bg_BottomNumbers"}) {
        PanelControl* node = safe->FindNode(name);
        if (!node) {
            ADD_FAILURE() << "no node " << name;
            continue;
        }
        const long long degrees = std::llround(static_cast<double>(node->GetRotation()) * 180.0 / M_PI);
        shown.push_back(static_cast<int32_t>((degrees % 360 + 360) % 360));
    }
    return shown;
}

inline void ExpectStoredAnglesTakenWithinATurn(const StoredDials& dials) {
    const int32_t stored[] = {INT32_MAX, INT32_MAX - 39, INT32_MAX - 280, 3 * 360 + 80};
    for (const int32_t angle : stored) {
        SCOPED_TRACE("stored " + std::to_string(angle));
        qhAdventure* within = dials.enter(angle % 360);
        ASSERT_NE(within, nullptr);
        const std::vector<int32_t> shown = ShownDials(within, dials);
        dials.turn(within);
        const std::vector<int32_t> turned = ShownDials(within, dials);
        const int32_t kept = dials.kept();
        ASSERT_NE(turned, shown) << "the click turns a dial";

        qhAdventure* whole = dials.enter(angle);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(ShownDials(whole, dials), shown);
        dials.turn(whole);
        EXPECT_EQ(ShownDials(whole, dials), turned);
        EXPECT_EQ(dials.kept(), kept);
    }
}

}  // namespace scenetest
