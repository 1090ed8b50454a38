// "Corridor" (chapter 1): between the entrance hall and the living room. A
// child's voice comes once within the first three seconds on about every
// other entry; the mirror has a text.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_Corridor : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
};
