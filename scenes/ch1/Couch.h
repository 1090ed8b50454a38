// "Couch" (chapter 1): the couch in the living room. The safe's handle
// ("item_ch1_Seif") lies on it and shines even in "Nightmare"; the magazines
// open the newspaper cutting "Info_Press" (under a pause the panel
// releases); the couch and the waste basket have their texts. Taking the
// handle settles the diary's safe-handle clue and ends the couch's
// highlight in the living room ("ch1_couch_complete").
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_Couch : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    bool PickUpItem(TransformNode* item) override;
};
