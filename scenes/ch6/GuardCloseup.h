// "GuardCloseup" (chapter 6): the vampire guard close, with its glass.
// While the armour stands in the way the guard and the glass only give
// hints; once it has fallen, the holy water poured into the glass sends
// the player back to the guard, who drinks it on the next entry.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

namespace ch6 {

// Ends the game's input block and goes back to "VampireGuard" in the
// scene's chapter: how the guard's close-up and the blood letters return.
void ReturnToVampireGuard(const qhAdventure* scene);

}  // namespace ch6

class qhAdvCh6_GuardCloseup : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsArmourFallen() const { return armourFallen_; }
    bool IsGlassFull() const { return glassFull_; }

private:
    bool AskForAnotherThanCross();
    bool PourHolyWater();
    bool AskForArmourFirst(TransformNode* zone, TransformNode* held);
    bool DescribeGuard();
    bool DescribeGlass();
    void ReturnToVampireGuard(int32_t);

    bool armourFallen_ = false;
    bool glassFull_ = false;
};
