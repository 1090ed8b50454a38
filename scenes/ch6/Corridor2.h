// "Corridor2" (chapter 6): the second corridor, with a tomb and a torch
// fixed to the wall (the chapter base answers it).
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh6_Corridor2 : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    bool ClickTomb(TransformNode* zone);
};
