// "Back" (chapter 2): the manor's back yard: the workshop, the way into the
// manor's searches, the oil tank (close up in "TankZoom") and the window of
// the portrait's room, a way in once it is opened from inside.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Back : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // Back from the tank's close-up: the tank's pictures as it left them.
    void OnResume() override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    void ShowTank();

    bool windowOpen_ = false;
};
