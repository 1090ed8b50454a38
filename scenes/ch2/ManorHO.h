// "ManorHO" (chapter 2): a room of the manor, searched twice from the back
// yard. The first search gives the lamp. Three of its things wait for a deed:
// the boots lie behind the cupboard's lower door, the bulb, the spoon and the
// lemon behind its upper door, and the flower is only a bud until it is
// watered with the can, filled at the tap first. The second search, once the
// portrait's room has been entered, counts the gloves on one label and gives
// them.
//
// Open doors, the full can and the flower in bloom stay across visits
// ("m_verh_opened", "m_niz_opened", "m_leika_full", "m_flower_on"); whether
// an entry on show asks for them does not, and is set again as the entries
// come on show.
//
// Stages ("$m_stage"): -1 never entered, 0 first search, 1 first search done,
// 2 second search, 3 second search done.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh3_ManorHO : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // The second search: the gloves' text with the count left in brackets,
    // or nothing once none are left. Else the base.
    void ShowListEntry(int32_t index) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnSearchComplete() override;
    void OnEntryObjectActivated(TransformNode* object) override;

    bool IsUpperDoorOpen() const { return upperOpen_; }
    bool IsLowerDoorOpen() const { return lowerOpen_; }
    bool IsCanFull() const { return canFull_; }
    bool IsFlowerOn() const { return flowerOn_; }

private:
    // The first visit's list: the three things the code names, the rest
    // drawn (never the gloves, which are the second search's).
    void FillFirstList();
    // The first search's deeds asked for again on every visit they are due.
    void AskForDeeds();
    bool OpenUpperDoor();
    bool OpenLowerDoor();
    bool FillCan();
    bool WaterFlower();

    bool upperOpen_ = false;
    bool lowerOpen_ = false;
    bool canFull_ = false;
    bool flowerOn_ = false;
    bool upperActive_ = false;
    bool lowerActive_ = false;
    bool flowerActive_ = false;
};
