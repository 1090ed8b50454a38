// "Dig" (chapter 3): the dig site at the bottom of the lift. A worker sits
// by the dig and will not work until he has had a cold drink; the hot one
// he gives back as an empty glass. The cold glass sets him working
// ("ch3_worker_on") and starts his dialog, whose end takes the player on
// to "Koridor3". The dig's lamp shows lit once the close-up's lamp is
// mended.
//
// Stages ("$m_stage"): 0 the worker idle, 1 he had his drink and his
// dialog is still to end (it starts again on each entry until it has), 2
// the dialog ended once.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

struct GameCommand;

class qhAdvCh3_Dig : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // Going up waits 0.5 s with the lift rising, then a 1.0-s fade; the
    // worker's corridor fades over 1.3 s.
    void OnLeave(GameCommand* command) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnDialogEnd() override;

    bool IsWorkerOn() const { return workerOn_; }

private:
    bool AskForDrink(TransformNode* zone);
    bool RefuseHotDrink(TransformNode* zone);
    bool GiveColdDrink(TransformNode* zone);

    bool workerOn_ = false;
};
