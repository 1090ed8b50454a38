// "ReliquaireGerb" (chapter 8): the reliquary's wall emblem close up,
// opened inside the close-ups' frame from "Reliquaire". The emblems on the
// wall answer by what was read; once both texts are read (the wall text
// with the mirror, the secret room's behind the web), the house's emblem
// can be knocked down with the knife: the close-up closes itself and the
// reliquary shows the fall.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch8/Chapter8.h"

class qhAdvCh8_ReliquaireGerb : public qhAdventureCh8 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsEmblemOnFloor() const { return emblemOnFloor_; }
    bool IsEmblemTaken() const { return emblemTaken_; }
    bool IsTextRead() const { return textRead_; }
    bool IsSecretRead() const { return secretRead_; }

private:
    // Both texts read and the emblem still on the wall.
    bool EmblemLoose() const { return textRead_ && secretRead_ && !emblemOnFloor_ && !emblemTaken_; }
    bool KnockDown();

    bool emblemOnFloor_ = false;
    bool emblemTaken_ = false;
    bool textRead_ = false;
    bool secretRead_ = false;
};
