// "Temple" (chapter 6): the end of the main story. The dynamite goes on the
// stalactite ("m_tnt_on"), then the torch lights it: a second later the
// temple's destruction plays, "GameComplete" is set in the same step, and
// the story's closing movies lead back to the main menu. The torch stays in
// the bar until the destruction starts, so an ending cut short by leaving
// the scene can be played again.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh3_Temple : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    // The delayed end: the torch used up, then the destruction's movie.
    void StartDestruction(int32_t);

    bool IsDynamitePlaced() const { return dynamitePlaced_; }
    bool IsEndingPending() const { return endingPending_; }

private:
    bool ClickStalactite(TransformNode* zone, TransformNode* held);
    bool PlaceDynamite(TransformNode* zone);
    bool LightFuse(TransformNode* zone);
    bool AskForDynamite(TransformNode* zone);
    bool ClickVampires();

    bool dynamitePlaced_ = false;
    bool endingPending_ = false;
};
