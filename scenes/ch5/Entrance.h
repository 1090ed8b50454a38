// "Entrance" (chapter 5): the museum's entrance hall, looking down the
// corridor to the weapon stand, the broken mask and the office door. On the
// first visit the cleaner is there, big in front, and speaks a second after
// the player comes in; input waits for him. After that he stands further
// back until the stand is full.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh5_Entrance : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    void OnDialogEnd() override;

private:
    // The game manager's delayed call of the first visit: the cleaner's first
    // talk. Dropped with the scene when it goes first; the stage then stays -1
    // and the next entry schedules it again.
    void OnCleanerDialogDue(int32_t);
};
