// "LockZoom" (chapter 2): the keyhole of the portrait room's locked door
// close up. It shines until looked at and answers with its hint.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_LockZoom : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
};
