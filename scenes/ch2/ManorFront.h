// "ManorFront" (chapter 2): the manor's front. The chapter's track comes back
// after the flashback; once the front door was tried, the way leads along
// the side instead of to the door, and the manor's first search opens.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_ManorFront : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;

private:
    bool doorOpened_ = false;
};
