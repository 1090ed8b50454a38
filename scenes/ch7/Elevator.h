// "Elevator" (chapter 7): the elevator blocked by three fires. The bottle
// puts out the first, which frees the fire extinguisher lying behind it; the
// extinguisher puts out the second and then the third, which opens the way
// to the box ("ch7_fire2_off", read by the whole chapter as "the fires are
// out"). Two lamp parts lie here too, usable once the box switched the
// lamps on; they lie in the third fire, and while it burns a tap on them
// ("zone_parts") says the fire is in the way, and an item used there goes
// on the fire. The bottle's second part lies both here and at the entrance.
//
// Once the lamp wiring is won, entering the elevator ends the chapter: the
// talisman movie a second later, and a saved game resumes in chapter 6.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh7_Elevator : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool PickUpItem(TransformNode* item) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsBoxOpened() const { return boxOpened_; }
    bool IsFire1Out() const { return fire1Out_; }
    bool IsSecondFireOut() const { return secondFireOut_; }
    bool IsFire2Out() const { return fire2Out_; }
    bool AreLampsOn() const { return lampsOn_; }
    bool IsWireOn() const { return wireOn_; }

private:
    bool UseOnFire(TransformNode* held);
    bool PutOutFirst();
    bool PutOutSecond();
    bool PutOutLast();
    bool LookAt(TransformNode* zone);
    void StartTalismanMovie(int32_t);

    bool boxOpened_ = false;
    bool fire1Out_ = false;
    bool secondFireOut_ = false;
    bool fire2Out_ = false;
    bool lampsOn_ = false;
    bool wireOn_ = false;
};
