/*
 * Describes the canteen's two searches as one table of values and hands it to the shared search
 * class, adding no behaviour of its own.
 */
#include "scenes/ch8/CaninaHO.h"

#include "game/SceneFactory.h"

namespace {

qhAdventure* MakeCaninaHO() { return new qhAdvCh8_CaninaHO(); }

SceneClassRegistration s_qhAdvCh8_CaninaHO("qhAdvCh8_CaninaHO", &MakeCaninaHO);

}  // namespace

const Ch8SearchValues qhAdvCh8_CaninaHO::kValues = {
    "ch8_CaninaHO1_unloked", "ch8_CaninaHO2_unloked", "knife", "egg", 12, "egg_00", 20, "ch8_knife", "ch8_CaninaHO1_finished", "ch8_eggs", "ch8_CaninaHO2_finished", "Canina",
};

qhAdvCh8_CaninaHO::qhAdvCh8_CaninaHO() : qhAdvCh8_Search(kValues) {}
