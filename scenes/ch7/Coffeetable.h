// "Coffeetable" (chapter 7): a low table by the entrance, with four pillows
// and five magazines on and around it. The bottle's last two parts lie in
// the open; once the box has switched the lamps on, the pillows can be moved
// (in their order: each lies partly under another) to uncover lamp parts,
// and once the wire is live the magazines can be pushed aside to reach two
// wire parts. The lamp close-up ("Lamp") opens from here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh7_Coffeetable : public qhAdventure {
public:
    static constexpr int32_t kPillows = 4;
    static constexpr int32_t kMagazines = 5;

    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    bool PickUpItem(TransformNode* item) override;

    bool IsWire1Cut() const { return wire1Cut_; }
    bool IsWire2Cut() const { return wire2Cut_; }
    bool AreLampsOn() const { return lampsOn_; }
    bool IsWireOn() const { return wireOn_; }
    // Pillow 1..4 / magazine 1..5 moved away (false outside the range).
    bool IsPillowOff(int32_t k) const;
    bool IsMagazineOff(int32_t k) const;

private:
    bool OpenLamp(TransformNode* zone, TransformNode* held);
    bool MovePillow(TransformNode* zone);
    bool MoveMagazine(TransformNode* zone);

    bool wire1Cut_ = false;
    bool wire2Cut_ = false;
    bool lampsOn_ = false;
    bool wireOn_ = false;
    std::array<bool, kPillows + 1> pillowOff_{};
    std::array<bool, kMagazines + 1> magazineOff_{};
};
