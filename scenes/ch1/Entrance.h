// "Entrance" (chapter 1): the entrance hall. It opens the wardrobe search
// and leads to the lock box; the corridor door stays boarded up until the
// lock box is solved, and on the first entry after that the boards slide
// away ("m_door_opened"). The first visit (not in "Nightmare") starts
// "Tutorial3" and the chapter music.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_Entrance : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsDoorOpened() const { return doorOpened_; }

private:
    // The boards in front of the corridor door, gone or sliding away.
    void PlaceBoards(bool lockBoxFinished);
    void ShowWays(bool lockBoxFinished);

    bool doorOpened_ = false;
};
