// "Hall" (chapter 5): the museum's hall, where the chapter begins. The first
// visit starts the chapter's first track and the opening dialog, once
// ("bnot_first"); its end puts the curator's office in the diary (clue 0).
// The paints lie here ("item_ch5colors"); the table's search is open from
// the start and its way shines until the search is done, then goes. With
// both the paints and the search's brush, the diary's clue of the two is
// settled.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh5_Hall : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    void OnDialogEnd() override;
    bool PickUpItem(TransformNode* item) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsBrushFound() const { return brushFound_; }
    bool AreColoursFound() const { return coloursFound_; }

private:
    bool brushFound_ = false;
    bool coloursFound_ = false;
};
