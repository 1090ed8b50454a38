// "Lock" (chapter 6): the cell door's lock, held by six screws. The knife
// turns each out; with the sixth the door opens ("m_door_opened", the knife
// used up) and the sliding blocks start. Entered with the door open the
// scene goes straight into them, without a fade. Scene flags "screw_0" to
// "screw_5": that screw is out.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

struct GameCommand;

class qhAdvCh6_Lock : public qhAdvCh6 {
public:
    static constexpr int32_t kScrews = 6;

    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // Leaving for the sliding blocks is a 1.0 s cross-fade.
    void OnLeave(GameCommand* command) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsDoorOpened() const { return doorOpened_; }
    bool IsScrewOut(int32_t n) const { return n >= 0 && n < kScrews && screwOut_[n]; }
    // The screw a zone's name stands for (the number after "zone_screw_",
    // 0 to 5); -1 for none.
    static int32_t ScrewOfZone(const char* name);

private:
    bool ClickScrew(int32_t n, TransformNode* held);
    bool AllScrewsOut() const;
    // The sliding blocks started at once, under the pause their starter releases.
    void StartBlocks();

    bool doorOpened_ = false;
    bool screwOut_[kScrews] = {};
};
