// "EBox" (chapter 2): the basement's fuse box, by the foot of the stairs. The
// crowbar breaks its lock; open, its left switch turns the yard light (over
// the side's basement door) and its right switch the basement light. Putting
// the basement light out takes the player back to the corridor in the dark.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_EBox : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    // Draws a switch (the left one: the yard light) on or off: at once, or
    // fading over 0.5 s.
    void ShowSwitch(bool left, bool on, bool animate);

private:
    // The open door has faded: its switches take clicks from now on.
    void OnDoorFaded(TransformNode* door);

    bool basementLight_ = false;
    bool yardLight_ = false;
    bool lockOff_ = false;
    bool opened_ = false;
};
