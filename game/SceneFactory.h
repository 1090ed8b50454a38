// The scene factory's stand-in: until the adventure scene base and the
// chapters' scene classes exist, every scene is a qhStandInScene, which opens
// the scene's two panels and does nothing else. No minigame name is known
// yet (qhGameManager::MakeMinigame).
#pragma once

#include <cstdint>
#include <string>

#include "game/qhLevel.h"

class qhStandInScene : public qhLevel {
public:
    // Opens "ch<chapter>_<scene>" with the scene as its owner (the main pane)
    // and "Main_ch<chapter>_<scene>" without one.
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
};
