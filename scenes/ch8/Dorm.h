// "Dorm" (chapter 8): the dormitory off the entrance, with the straw and
// the bucket to take, a mattress that hints at the straw, and the way to
// the fireplace.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch8/Chapter8.h"

class qhAdvCh8_Dorm : public qhAdventureCh8 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
};
