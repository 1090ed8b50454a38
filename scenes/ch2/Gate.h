// "Gate" (chapter 2): the manor's gate, where the chapter begins. The car
// standing there holds the car search; the first walk up to the manor plays
// the flashback before the manor's front.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Gate : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    bool firstTime_ = false;
    bool carOpened_ = false;
    // Opening the car gives the flashlight instead of the hint when set.
    // Nothing sets it: the flashlight comes only from the car search.
    bool carGivesFlashlight_ = false;
};
