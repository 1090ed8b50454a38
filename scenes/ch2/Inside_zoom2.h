// "Inside_zoom2" (chapter 2): the painted wall of the portrait's room close
// up, where the chapter ends. Looking at it asks for the parts of the
// cleaning kit still missing; the kit ("3in1") cleans it: the input locks,
// a second later the inventory is emptied, the closing movie starts and a
// continued game starts in chapter 4.
//
// The kit goes back to the bar on the click and the inventory's emptying
// takes it: a game left before the end (the main menu in that second)
// keeps the kit, so the end is repeated at the wall. The end is a delayed
// call, dropped when the scene is gone first.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Portrait_zoom2 : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // Only ever the start of the end: the wall's click calls it, and the
    // close-up has nothing above it to come back from.
    void OnResume() override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    // The chapter's end (the argument is unused).
    void FinishChapter(int32_t);

private:
    bool LookAtWall();
};
