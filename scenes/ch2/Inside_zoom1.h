// "Inside_zoom1" (chapter 2): the painted-over portrait close up. Its face,
// glass and apple shine until looked at; each answers with its text.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Portrait_zoom1 : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
};
