// "TableHO" (chapter 7): the table by the entrance, searched twice. The
// first search, opened by entering the box, gives the key; the second,
// opened by the lamp close-up once the wire is live, gives the scissors.
// The scissors lie on the table from the start, but only the second search
// asks for them. Both return to "Entrance".
//
// Stages ("$m_stage"): -1 never entered, 0 first search, 1 first search done,
// 2 second search, 3 second search done.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh7_TableHO : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    void OnSearchComplete() override;
};
