// "Box" (chapter 7): the locked box by the lift. Entering it while closed
// opens the first table search; the key found there opens it, which
// switches the lamps and the wire on and starts the lamp wiring. Once open,
// entering the box goes straight into the wiring.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh7_Box : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsBoxOpened() const { return boxOpened_; }

private:
    bool OpenBox(TransformNode* zone);
    void StartLampsMinigame(TransformNode*);
    // The wiring started under the pause its starter releases.
    void StartLamps();

    bool boxOpened_ = false;
};
