// "Intersection" (chapter 6): where the corridors meet, with the ways to the
// vampire guard, the mine, the laboratory, the tubes and the close-up of
// the wall. The wall's way shines until the legend behind its brick is
// taken; the first entry after that shows the knight's page. Every entry
// opens the right tube's search, whose way shines until it is done.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh6_Intersection : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // Nothing of its own: the ways and the chapter's wrong torch.
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsBrickOpen() const { return brickOpen_; }
    bool IsLegendOff() const { return legendOff_; }

private:
    bool brickOpen_ = false;
    bool legendOff_ = false;
};
