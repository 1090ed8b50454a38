// "IntersectionZoom" (chapter 6): the close-up of the intersection's wall.
// A loose brick opens at the first click; the legend paper behind it, once
// taken, leads back to the intersection, which then shows the knight's page.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh6_IntersectionZoom : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsBrickOpen() const { return brickOpen_; }
    bool IsLegendOff() const { return legendOff_; }
    int32_t GetBrickClicks() const { return brickClicks_; }

private:
    bool OpenBrick(TransformNode* zone);
    bool TakeLegend(TransformNode* zone);

    bool brickOpen_ = false;
    bool legendOff_ = false;
    int32_t brickClicks_ = 0;
};
