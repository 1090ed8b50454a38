// "CellWindow" (chapter 6): the cell's barred window. Its first use plays
// the movie of the temple's prison and enters the window again; that entry
// gives the knife (the diary's knife clue settled). Scene flag
// "ch6_Knife_taken": absent until the window is used, 0 while the movie is
// due, 1 once the knife was given.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh6_CellWindow : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    int32_t GetKnifeState() const { return knifeState_; }

private:
    bool ClickWindow(TransformNode* zone);

    int32_t knifeState_ = -1;
};
