// "Stairs" (chapter 4): the folding attic stairs below their hatch. The
// handle pulls them down; then the way up leads to the attic's search until
// it is finished.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh4_Stairs : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool AreStairsDown() const { return stairsDown_; }

private:
    bool PullHandle(TransformNode* zone);

    bool stairsDown_ = false;
};
