// "Storage" (chapter 4): the storage room. A cover lies over a hole in its
// floor; the office key lies at the bottom of the hole, out of reach of a
// hand, and the attic's magnet fishes it out. The oil can stands here as a
// pick-up of the picture.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh4_Storage : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsCoverOpen() const { return coverOpen_; }
    bool IsKeyTaken() const { return keyTaken_; }

private:
    bool LiftCover();
    bool FishKey(TransformNode* zone);

    bool coverOpen_ = false;
    bool keyTaken_ = false;
};
