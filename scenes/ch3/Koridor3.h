// "Koridor3" (chapter 3): the worker's corridor. Once he has had his cold
// drink he sits at the control panel here: his first talk gives the key of
// the tools room and asks for his toolbox; with it he works for three
// seconds behind a black screen, the panel lights up and the way to
// "Koridor2" opens. The lockers' code is drawn here, once a game.
//
// Stages ("$m_stage"): -1 never entered, 0 before the worker, 1 his first
// talk running, 2 the toolbox wanted, 3 he has worked (the way open).
#pragma once

#include <cstdint>
#include <string>

#include "core/Ref.h"
#include "game/qhAdventure.h"

class Model;

class qhAdvCh3_Koridor3 : public qhAdventure {
public:
    ~qhAdvCh3_Koridor3() override;

    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    void OnDialogEnd() override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsWorkerOn() const { return workerOn_; }
    Model* GetWorkModel() const { return workModel_.Get(); }

private:
    void DrawCode();
    bool GiveToolbox();
    // The end of the worker's work animation.
    void OnWorkDone(TransformNode*);

    bool workerOn_ = false;
    bool workerFail_ = false;
    ref<Model> workModel_;
};
