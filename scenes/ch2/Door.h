// "Door" (chapter 2): the manor's front door close by. It does not open: a
// click shows it ajar for the rest of the visit and says why it leads no
// further, and the manor's front then points along the side.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Door : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    bool openedThisVisit_ = false;
};
