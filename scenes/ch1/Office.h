// "Office" (chapter 1): the office behind the opened door: a clock, the torn
// paper on the desk (its minigame) and the way to the safe. The safe's
// handle shows on the wall once it sits on the safe.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_Office : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
};
