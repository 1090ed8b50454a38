// "Vent" (chapter 3): the close-up of the fan's grate, held by four screws.
// The screwdriver takes them out one by one (a screw's zone is hidden as it
// comes out and takes no press after); the fourth out drops the grate.
// The crowbar then jams the fan, and 2.6 s later the game goes back to
// "Koridor2" (a delayed call, dropped when the scene goes first: the jammed
// fan is stored at once, so nothing is lost).
//
// Scene flags: "vint1".."vint4" (that screw is out).
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh3_Vent : public qhAdventure {
public:
    static constexpr int32_t kScrews = 4;

    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsScrewOut(int32_t screw) const { return screw >= 1 && screw <= kScrews && screwOut_[screw - 1]; }
    bool IsGrateOff() const { return grateOff_; }
    bool IsCrowbarOn() const { return crowbarOn_; }

private:
    // The screw a zone's name numbers ("zone_vint<i>"); 0 when it is no screw.
    static int32_t ScrewOf(TransformNode* zone);
    bool ClickVent();
    bool TurnScrew(int32_t screw);
    bool JamFan();
    void LeaveToKoridor2(int32_t);

    bool screwOut_[kScrews] = {};
    bool grateOff_ = false;
    bool crowbarOn_ = false;
};
