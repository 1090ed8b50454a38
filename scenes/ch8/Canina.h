// "Canina" (chapter 8): the canteen, with the olives to take, two torches
// it lights itself (without a fade, on every visit: only the first changes
// anything) and the way into its search ("CaninaHO"), which shines while a
// search waits and is gone otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch8/Chapter8.h"

class qhAdvCh8_Canina : public qhAdventureCh8 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
};
