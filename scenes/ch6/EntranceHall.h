// "EntranceHall" (chapter 6): the temple's entrance hall beyond the vampire
// guard. Every entry opens the mine's second search; the way to the temple
// shines, and after the first visit there the way to the mine, whose door
// the hall's side opens.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh3_EntranceHall : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    bool ClickMineWay(TransformNode* zone);
    bool ClickTempleWay(TransformNode* zone);
    bool ClickDoor();

    bool templeVisited_ = false;
};
