// "AtticHO" (chapter 4): the attic's search, which gives the magnet. Two
// things on its list wait for a deed: the towel lies in a box whose lid
// must be lifted, and the bottle must be uncorked with the corkscrew lying
// in the picture. Both ask for it only once their entry is on show.
//
// The open box and the open bottle stay across visits ("m_box_opened",
// "m_bottle_opened"); leaving during the search and coming back starts the
// same search again and asks again for what is still closed.
//
// Stages ("$m_stage"): -1 never entered, 0 searching, 1 done.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh4_AtticHO : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnSearchComplete() override;
    void OnEntryObjectActivated(TransformNode* object) override;

    bool IsBoxOpen() const { return boxOpen_; }
    bool IsBoxActive() const { return boxActive_; }
    bool IsBottleOpen() const { return bottleOpen_; }
    bool IsBottleActive() const { return bottleActive_; }

private:
    bool OpenBox();
    bool OpenBottle();

    bool boxOpen_ = false;
    bool boxActive_ = false;
    bool bottleOpen_ = false;
    bool bottleActive_ = false;
};
