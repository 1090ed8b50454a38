// "Corridor1" (chapter 2): the foot of the basement stairs, under the side's
// doorway. The fuse box hangs here; the cable's room and the small room lead
// off it. With the basement light out, and no flashlight, only the way back
// up can be found in the dark.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Corridor1 : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    bool light_ = false;
    bool boxHighlight_ = false;
};
