// "LockBox" (chapter 1): the close-up of the lock box in the entrance hall,
// its cover held by seven screws ("screw1" to "screw7"). Each comes out with
// the screwdriver; with the last one the cover rolls off
// ("ch1_LockBox_opened") and the lock-box minigame starts with a cross-fade.
// Entered with the box open the scene goes on at once: to the entrance
// search while that is unfinished, else to the minigame.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

struct GameCommand;

class qhAdvCh1_LockBox : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // Leaving for the lock-box minigame is a 1.0 s cross-fade.
    void OnLeave(GameCommand* command) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    // The last screw's animation ended (node: that screw).
    void OnCoverRolled(TransformNode* node);

    bool IsOpened() const { return opened_; }
    bool IsScrewOut(int32_t n) const { return n >= 1 && n <= 7 && screwOut_[n]; }
    // The screw a zone's name stands for ("zone_screw_" and a number of 1
    // to 7), 0 for none.
    static int32_t ScrewOfZone(const char* name);

private:
    bool ClickScrew(int32_t n, TransformNode* held);
    bool AllScrewsOut() const;

    bool opened_ = false;
    bool screwOut_[8] = {};  // 1 to 7
};
