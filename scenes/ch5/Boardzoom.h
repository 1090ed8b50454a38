// "Boardzoom" (chapter 5): the corridor's weapon stand close up, opened in
// the close-ups' frame. Each of its five slots takes its own weapon; an
// empty slot clicked with nothing in hand or with another slot's weapon says
// what belongs there, a full one with anything in hand that it is taken (the
// weapon held goes back to the bar), and the fifth weapon hung completes the
// stand. The frame's close leads back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh5_BoardZoom : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    // In the stand's order: mask, knife, spear, axe, bow.
    bool IsPlaced(size_t slot) const { return slot < placed_.size() && placed_[slot]; }

private:
    void PlaceWeapon(size_t slot, TransformNode* zone);

    std::array<bool, 5> placed_{};
};
