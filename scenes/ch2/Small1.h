// "Small1" (chapter 2): a small basement room whose wall leaks; the axe
// breaks the wall open to the house's pipes. The basement's search is
// reached from here.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Small1 : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    void MoveWaterAway();
    void SmashWall(TransformNode* zone);

    bool wallSmashed_ = false;
};
