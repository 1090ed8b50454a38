// "Tools" (chapter 3): the tools room beside the dig, with the way to its
// water cooler and a locked door to the lockers. The cooler is offered
// until the worker has had his cold drink (singled out once the lift
// works); "ToolsKey" opens the door for good ("ch3_tools_opened"). The
// door's way is hidden while it is locked but still takes the clicks, so
// the shut door drawn in its place answers and takes the key.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh3_Tools : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsToolsOpened() const { return toolsOpened_; }

private:
    bool OpenDoor();
    // The open door's fade has ended: the shut door under it goes.
    void OnDoorOpen(TransformNode*);

    bool toolsOpened_ = false;
};
