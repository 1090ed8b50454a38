// "BaseWorkshop" (chapter 2): the basement's workshop, searched twice. The
// first search is a list on which the letter "M" is still to be drawn on a
// sheet of paper with the marker lying on the bench; it gives the tape. The
// second, opened once the house's pipes have been seen without their valve,
// is a search for six silhouettes, the valve among them, chosen on the first
// visit and kept across visits by the scene base.
//
// The used marker stays across visits ("m_flomaster_off"); whether the
// letter's entry is on show does not, and is set again as the entries come
// on show. Without the basement's light the darkness lies over the search,
// with the flashlight's hole around the pointer once the player owns it.
//
// Stages ("$m_stage"): -1 never entered, 0 the list, 1 the list done, 2 the
// silhouettes, 3 both done.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh3_BaseWorkshop : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnSearchComplete() override;
    void OnEntryObjectActivated(TransformNode* object) override;

    bool IsMarkerUsed() const { return markerOff_; }
    bool IsLetterActive() const { return letterActive_; }
    bool IsLit() const { return light_; }

private:
    bool DrawLetter();

    bool letterActive_ = false;
    bool markerOff_ = false;
    bool light_ = false;
};
