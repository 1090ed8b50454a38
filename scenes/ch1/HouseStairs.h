// "HouseStairs" (chapter 1): the stairs up to the house, where a new game
// starts. The storm plays, the first text shows on every entry and the
// chapter music is held off; the zones are the base's.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_Stairs : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
};
