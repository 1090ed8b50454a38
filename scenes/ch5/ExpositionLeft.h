// "ExpositionLeft" (chapter 5): the exposition's left room. A pile of
// exhibits has buried the pliers (the material sorting); the bow lies on a
// bench to be picked up. Once the axe has been looked at, the sorting shines
// strongly until it is won.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh5_ExpositionLeft : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
};
