// "TankZoom" (chapter 2): the oil tank close up. The bowl goes under its
// plug, the crowbar knocks the plug out, and the bowl comes back full.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_TankZoom : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    bool bowlSet_ = false;
    bool plugOut_ = false;
};
