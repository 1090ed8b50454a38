// "Koridor2" (chapter 3): the corridor with the fan's vent, reached through
// the worker's corridor once he has worked. The worker talks here (each talk
// once a game, by its seen count), the crowbar lies on the floor, and the
// lockers' code is written on a note by the vent. With the fan jammed his
// last talk unlocks the lockers' code lock and asks for the camera.
//
// Stages ("$m_stage"): -1 never entered, 0 first visits, 1 a vent screw has
// been tried, 2 the grate is off, 3 the code lock unlocked.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh3_Koridor2 : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    void OnDialogEnd() override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsGrateOff() const { return grateOff_; }
    bool IsCrowbarOn() const { return crowbarOn_; }
    bool IsScrewHint() const { return screwHint_; }

private:
    // The worker's talk d, started only the first time it is asked for;
    // the click is taken either way.
    bool TalkOnce(const char* dialog);

    bool grateOff_ = false;
    bool crowbarOn_ = false;
    bool screwHint_ = false;
};
