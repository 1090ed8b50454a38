// "Room1" (chapter 1): the living room behind the corridor. Its ways lead to
// the couch and, while the office is shut, to the wall with the office door
// ("RoomDoor"); once the office is open ("ch1_office_opened") the open door
// shows and the way into the office takes the other's place. The couch's
// way shines until something was taken there; every other way's highlight
// goes for good with its first click.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_Room1 : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
};
