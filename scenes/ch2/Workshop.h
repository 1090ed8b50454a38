// "Workshop" (chapter 2): the shed in the back yard, searched once for the
// crowbar. Three sawdust piles lie over the magnifier; the vacuum cleaner
// standing in the shed takes them away one press at a time.
//
// The piles vacuumed stay across visits ("m_opilki_off": -1 none, then 0, 1,
// 2 as the second and third go); whether the magnifier's entry is on show
// does not, and is set again as the entries come on show.
//
// Stages ("$m_stage"): -1 never entered, 0 searching, 1 done.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Workshop : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnSearchComplete() override;
    void OnEntryObjectActivated(TransformNode* object) override;

    int32_t GetPiles() const { return piles_; }
    bool IsMagnifierActive() const { return magnifierActive_; }

private:
    bool VacuumPile();

    int32_t piles_ = -1;
    bool magnifierActive_ = false;
};
