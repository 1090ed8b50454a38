// "Cell" (chapter 6): the cell where the chapter begins, with its barred
// window and the door's lock. Every entry opens the diary's first two
// clues (the way out, the knife); the first visit starts the chapter's
// music.
//
// Stages ("$m_stage"): -1 never entered, 0 entered (the music started).
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh6_Cell : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
};
