// "RoomDoor" (chapter 1): the living room's wall with the office door and
// the cupboard. The way to the cupboard goes once the office key was taken
// from it ("ch1_key_found"); each way's highlight goes for good with its
// first click.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_RoomDoor : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
};
