// "Cupboard" (chapter 2): the hall's cupboard, close enough to touch: the
// jacket on its doors, the doors the crowbar forces once the jacket is off,
// and the sponge inside. The closed doors ("bg_doors") show until they are
// open; then the scene's main panel, which may draw over the scene, goes for
// good.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Cupboard : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // Anything taken here empties the cupboard for the hall.
    bool PickUpItem(TransformNode* item) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    void TakeJacket(TransformNode* zone);
    void OpenDoors();
    // The closed doors' panel, released once (the base only keeps a weak
    // reference to it).
    void ReleaseClosedDoors();

    bool jacketOff_ = false;
    bool doorsOpen_ = false;
};
