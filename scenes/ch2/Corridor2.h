// "Corridor2" (chapter 2): the basement's second corridor, with the hot-water
// leak and the axe stuck in the wall. The axe comes free on the third pull
// (the pulls count across visits); with the hot water off the way up to the
// house is open.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Corridor2 : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    void PullAxe(TransformNode* zone);

    bool axeOff_ = false;
    bool waterOff_ = false;
    int32_t axeCounter_ = -1;
};
