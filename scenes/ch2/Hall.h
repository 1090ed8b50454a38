// "Hall" (chapter 2): the house's hall, up from the basement's second
// corridor: the jacket hanging on the cupboard, the cupboard and the room
// with the portrait. It only shows what the cupboard's visits left; once the
// painted wall asked for its cleaning things, the cupboard shines until
// something was taken from it.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Hall : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;

private:
    bool jacketOff_ = false;
    bool doorsOpen_ = false;
};
