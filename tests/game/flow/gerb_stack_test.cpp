// The emblem jigsaw's walk solver on a board a person can make but no deal
// does: all 23 fragments dragged onto one pile on the cloth, so that most
// lie wholly under others. The solver takes them off the pile and wins.
// Played through the walk driver on the demo data.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "minigames/qhGerb.h"
#include "tests/common/WalkFixture.h"

namespace {

class FlowGerbStack : public testutil::FlowWalkTest {};

TEST_F(FlowGerbStack, TheSolverTakesFragmentsOffAPile) {
    StartWalk();
    Steps({"new-game"});
    ASSERT_FALSE(HasFatalFailure());
    // Fragment 0 at the bottom, every later one on it, their corners at
    // one point of the cloth.
    qhGerb::Records().clear();
    for (int32_t i = 0; i < qhGerb::kFragments; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "oskolki_%02d", i);
        qhGerb::Records().push_back({name, 360.0f, 200.0f, i, {}});
    }
    Steps({"start-mg GerbMG 8", "expect level GerbMG 8", "solve GerbMG", "expect flag ch8_EmblemMG_Complete 1",
           "expect level Reliquaire 8"});
}

}  // namespace
