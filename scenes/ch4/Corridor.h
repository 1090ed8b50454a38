// "Corridor" (chapter 4): the house's corridor where the chapter begins.
// Ways lead up the attic stairs, into the storage room and to the office,
// whose door stays locked until the key fished out of the storage room's
// floor opens it.
//
// Stages ("$m_stage"): -1 never entered, 0 entered (the chapter's music
// started).
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh4_Corridor : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsDoorOpen() const { return doorOpen_; }
    bool AreStairsDown() const { return stairsDown_; }

private:
    bool AskForKey(TransformNode* zone);
    bool OpenDoor(TransformNode* zone);

    bool doorOpen_ = false;
    bool stairsDown_ = false;
};
