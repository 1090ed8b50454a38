// "Basement1" (chapter 2): the room with the live cable, and the way on to
// the second corridor. The cable can only be taped with the basement light
// out; once taped it is safe to go on.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Basement1 : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    bool OnClickEmpty(TransformNode* zone);
    bool OnClickHeld(TransformNode* zone, TransformNode* held);
    void Tape(TransformNode* zone);

    bool wire_ = false;
    bool light_ = false;
};
