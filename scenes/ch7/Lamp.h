// "Lamp" (chapter 7): the close-up of the coffee table's lamp and the two
// wires that run from it, opened from "Coffeetable". Each wire, cut with the
// scissors of the second table search, gives a part of the wire the lamp
// board needs; entering once the wire is live opens that search.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh7_Lamp : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsWire1Cut() const { return wire1Cut_; }
    bool IsWire2Cut() const { return wire2Cut_; }
    bool AreLampsOn() const { return lampsOn_; }
    bool IsWireOn() const { return wireOn_; }

private:
    // One of the two wires: its flag, picture and the part it gives.
    struct Wire {
        const char* zone;
        const char* flag;
        const char* picture;
        const char* part;
        bool qhAdvCh7_Lamp::*cut;
    };
    bool CutWire(TransformNode* zone, const Wire& wire);
    bool AskForScissors();

    bool wire1Cut_ = false;
    bool wire2Cut_ = false;
    bool lampsOn_ = false;
    bool wireOn_ = false;
};
