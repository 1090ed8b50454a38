// "Entrance" (chapter 7): the burning building's entrance, where the
// chapter begins. A cupboard holds the bottle's first part, two more lie in
// the open; the wire's last part lies here too, out of reach until the box
// makes the wire live. Two fires burn until the elevator's are put out, and
// the way to the table searches opens when the box asks for its key.
//
// Stages ("$m_stage"): -1 never entered, 0 entered (the chapter's music
// started).
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh7_Entrance : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool PickUpItem(TransformNode* item) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsBoxOpened() const { return boxOpened_; }
    bool IsFire1Out() const { return fire1Out_; }
    bool IsFire2Out() const { return fire2Out_; }
    bool IsCupboardOpen() const { return cupboardOpen_; }
    bool AreLampsOn() const { return lampsOn_; }
    bool IsWireOn() const { return wireOn_; }

private:
    void ShowSearchWay();
    bool OpenCupboard(TransformNode* zone);

    bool boxOpened_ = false;
    bool fire1Out_ = false;
    bool fire2Out_ = false;
    bool cupboardOpen_ = false;
    bool lampsOn_ = false;
    bool wireOn_ = false;
};
