// "Storage" (chapter 5): the museum's store room, searched twice. The first
// search (stage 0, from the corridor's first visit) lists twenty things with
// the knight's horse, the spear and the idol among them, and gives the spear;
// the second (stage 2, once the office has been entered) asks for the four
// light bulbs under one counting label and gives the office's four lamps.
//
// The horse is findable once the knight ("bg_cavalier", taken in hand from
// the scene) sits on it; the idol once the stone slab has been slid aside.
// The slab stays open across visits ("m_stone_opened"). The knight does not:
// placing it writes "m_knight_on" while entering reads "m_box_opened", so
// every new visit asks for it again. Reading the written flag instead would
// show the mounted figure beside the bare horse, which entering never hides.
//
// Stages ("$m_stage"): -1 never entered, 0 first search, 1 first search done,
// 2 second search, 3 second search done.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh5_StorageHO : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // The second search: the light bulbs' text with the count left in
    // brackets, or nothing once none are left; no fade-in. Else the base.
    void ShowListEntry(int32_t index) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnSearchComplete() override;
    void OnEntryObjectActivated(TransformNode* object) override;

    bool IsKnightOn() const { return knightOn_; }
    bool IsHorseAvailable() const { return horseAvailable_; }
    bool IsStoneOpened() const { return stoneOpened_; }
    bool IsIdolAvailable() const { return idolAvailable_; }
    // The slab sliding aside keeps the scene busy until it rests.
    std::string PendingWork() const override;

private:
    // The first visit's list: the three things the code names, then decoys
    // (never the light bulbs, which are the second search's).
    void FillFirstList();
    bool PlaceKnight();
    bool SlideStone();

    bool knightOn_ = false;
    bool horseAvailable_ = false;
    bool stoneOpened_ = false;
    bool idolAvailable_ = false;
    // The slab while this visit slides it.
    ref<TransformNode> stone_;
};
