// "EntranceHO" (chapter 1): the search for the resistors the lock box needs,
// one list entry on the "label_ho1_" labels that counts what is left. Its
// flag "ch1_EntranceHO1_finished" is 0 from every entry until the search is
// done (then 1), so leaving it unfinished leads back here from the lock box.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_EntranceHO : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // While searching: the resistor text and the count left in brackets, or
    // nothing once the entry is done.
    void ShowListEntry(int32_t index) override;
    void OnSearchComplete() override;
};
