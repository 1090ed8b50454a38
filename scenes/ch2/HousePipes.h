// "HousePipes" (chapter 2): the house's pipes behind the smashed wall. The
// valve from the basement's second search shuts the hot water off.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_HousePipes : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    bool valveOn_ = false;
};
