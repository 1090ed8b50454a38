// "Mine" (chapter 6): the rotating icons' door, the stone that topples the
// guard's armour, the mine's two searches and the door to the temple's
// entrance hall, which opens only from the hall's side. Every entry opens
// the first search.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh6_Mine : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool PickUpItem(TransformNode* item) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsEntranceOpened() const { return entranceOpened_; }
    bool IsStoneTaken() const { return stoneTaken_; }

private:
    void ShowSearchWay();
    bool ClickHallDoor(TransformNode* zone);
    bool ClickStones();

    bool entranceOpened_ = false;
    bool secondSearchFinished_ = false;
    bool stoneTaken_ = false;
};
