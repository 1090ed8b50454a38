// "TableHO" (chapter 5): the search at the hall's table, for the paintbrush
// among twenty things. The cup is locked in the table's box: once its list
// entry is on show the key lying on the table ("bg_key") can be taken and
// used on the box. The hourglass shows on the computer's screen once its
// entry is on show and the computer is switched on. The opened table and the
// running computer are kept across visits ("m_verh_opened", "m_gun_loaded").
// Completing the search gives the brush and goes back to the hall.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh5_TableHO : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnSearchComplete() override;
    void OnEntryObjectActivated(TransformNode* object) override;

    bool IsTableOpened() const { return tableOpened_; }
    bool IsKeyAvailable() const { return keyAvailable_; }
    bool IsComputerOn() const { return computerOn_; }
    bool IsComputerAvailable() const { return computerAvailable_; }

private:
    // The first visit's list: the brush, the hourglass, the cup and decoys.
    void FillList();
    bool TakeKey();
    bool SwitchComputerOn();
    bool OpenTable();
    // Shows the node and fades it in over seconds.
    void FadeIn(const char* name, float seconds);

    bool tableOpened_ = false;
    bool keyAvailable_ = false;
    bool computerOn_ = false;
    bool computerAvailable_ = false;
};
