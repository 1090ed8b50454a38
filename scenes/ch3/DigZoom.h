// "DigZoom" (chapter 3): the dig close up, where the chapter ends. In the
// dark the lamps, the hole, the battery and the cable only answer with
// texts; the battery asks for "Wire", and "Wire" used on the scene
// ("zone_all", hidden but clickable) lights the lamp for good
// ("ch3_Dig_light_on"). In the light the photo taken with "Photocamera"
// ends the chapter a second later: the inventory is emptied, the closing
// movie starts and a continued game starts in chapter 7's "Entrance".
//
// The camera goes back to the bar on the click and the inventory's
// emptying takes it: a game left in that second (the HUD's menu) keeps the
// camera, so the photo is taken again. The end is a delayed call, dropped
// when the scene is gone first.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh3_DigZoom : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    // The chapter's end (the argument is unused).
    void EndChapter(int32_t);

    bool IsLightOn() const { return lightOn_; }

private:
    // A look at the close-up without an item; false when the base answers.
    bool LookAt(TransformNode* zone);
    bool UseOnScene(TransformNode* zone, TransformNode* held);

    bool lightOn_ = false;
};
