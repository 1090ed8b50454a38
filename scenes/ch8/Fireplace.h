// "Fireplace" (chapter 8): the dormitory's fireplace, whose two fires
// always burn (lit, without a fade, on every visit: only the first changes
// anything), with the rake and the stone on the hearth.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch8/Chapter8.h"

class qhAdvCh8_Fireplace : public qhAdventureCh8 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // The rake and the stone leave the dormitory's view when taken.
    bool PickUpItem(TransformNode* item) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
};
