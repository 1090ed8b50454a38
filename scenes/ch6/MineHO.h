// "MineHO" (chapter 6): the mine's search, searched twice. The first search,
// opened by the mine, gives the valve; the second, opened by the entrance
// hall, counts the dynamite sticks on its one label and gives the dynamite.
// Both go back to the mine.
//
// Stages ("$m_stage"): -1 never entered, 0 first search, 1 first search done,
// 2 second search, 3 second search done.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh3_MineHO : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // The second search's label counts the sticks left.
    void ShowListEntry(int32_t index) override;
    // A stick found with others still hidden is a part of the dynamite in
    // the bar; the last one ends the search, which gives the dynamite whole.
    void OnObjectCollected(TransformNode* object) override;
    void OnSearchComplete() override;
};
