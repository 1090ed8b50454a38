// What every minigame solver asks after a move: whether the board is won
// (the minigame ended, or its HUD's skip is over for good, which every
// board does at its win). A solver leaves a won board unsettled: its win
// and its way back are the walk's, so that a walk step ending in "&" still
// finds the won board with its HUD.
#pragma once

#include <string>

#include "game/qhApplication.h"
#include "game/qhHintSkipTimer.h"
#include "minigames/qhMinigame.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace walk::solvers {

inline bool BoardWon() {
    auto* game = qhApplication::Exists() ? dynamic_cast<qhMinigame*>(qhApplication::Instance()->GetCurrentLevel())
                                         : nullptr;
    if (!game) return false;
    if (game->IsFinished()) return true;
    PaneObject* hud = PanelManager::Instance()->FindPanel("MinigameMenu");
    auto* timer = hud ? hud->FindChild<qhHintSkipTimer>("hs") : nullptr;
    return timer && timer->IsDisabled();
}

// Settles after a move, unless the move won the board (some boards end
// their skip on the frame after the winning one: asked again after it).
inline bool SettleUnlessWon(Walk& walk, const std::string& step) {
    if (BoardWon()) return true;
    if (!walk.Frames(1)) return false;
    return BoardWon() || walk.Settle(step);
}

}  // namespace walk::solvers
