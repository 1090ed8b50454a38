/*
 * Registers the reliquary's search and hands the shared search class its table of values, leaving
 * all the behaviour to that base.
 */
#include "scenes/ch8/ReliquaireHO.h"

#include "game/SceneFactory.h"

namespace {

qhAdventure* MakeReliquaireHO() { return new qhAdvCh8_ReliquaireHO(); }

SceneClassRegistration s_qhAdvCh8_ReliquaireHO("qhAdvCh8_ReliquaireHO", &MakeReliquaireHO);

}  // namespace

// Values go by position, so they must follow Ch8SearchValues' field order; the base keeps only a
// reference, which static storage keeps valid.
const Ch8SearchValues qhAdvCh8_ReliquaireHO::kValues = {
    "ch8_ReliquaireHO1_unloked", "ch8_ReliquaireHO2_unloked", "broom", "mirror", 14, "mirror", 20, "ch8_broom", "ch8_ReliquaireHO1_finished", "ch8_mirror", "ch8_ReliquaireHO2_finished", "Reliquaire",
};

qhAdvCh8_ReliquaireHO::qhAdvCh8_ReliquaireHO() : qhAdvCh8_Search(kValues) {}
