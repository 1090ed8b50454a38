// "Bathroom" (chapter 1): the bathroom off the corridor. The water stands in
// the bath until it has been drained, and the way to the bath shines until
// the door handle has been taken from it.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_Bathroom : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
};
