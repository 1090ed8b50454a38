// "GarderobHO" (chapter 1): the wardrobe's hidden-object search. Half an
// apple waits to be cut with the knife, and one of six things (drawn on the
// first visit) lies in a closed box; both become findable once their list
// entry is on show and the player has done the deed. The cut apple
// ("m_apple_half") and the opened box ("m_box_opened") are kept across
// visits. Completing the search gives the screwdriver and goes back to the
// hall.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_GarderobHO : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnSearchComplete() override;
    void OnEntryObjectActivated(TransformNode* object) override;

    bool IsBoxOpened() const { return boxOpened_; }
    bool IsBoxUnlocked() const { return boxUnlocked_; }
    bool IsAppleHalved() const { return appleHalved_; }
    bool IsAppleUnlocked() const { return appleUnlocked_; }

    // The things of the box, in the order the first visit draws from.
    static const char* const kBoxObjects[6];

private:
    // The first visit's list: the screwdriver, the apple, one thing of the box.
    void FillList();
    bool CutApple();
    bool TakeKnife();
    bool OpenBox();
    static bool IsBoxObject(const TransformNode* object);

    bool boxOpened_ = false;
    bool boxUnlocked_ = false;
    bool appleHalved_ = false;
    bool appleUnlocked_ = false;
};
