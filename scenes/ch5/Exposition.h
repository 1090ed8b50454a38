// "Exposition" (chapter 5): the exposition room off the entrance hall. An
// old axe hangs on the wall, wired fast: the pliers from the material sorting
// cut it loose, and it goes to the stand. The wigwam in the corner holds the
// rotating rings, whose win brings the knife.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh5_Exposition : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsAxeOff() const { return axeOff_; }

private:
    // Without the pliers: the hint, the pliers' silhouette, and the sorting
    // in the next room marked for a strong highlight.
    bool LookAtAxe();
    bool CutAxeLoose(TransformNode* zone);

    bool axeOff_ = false;
};
