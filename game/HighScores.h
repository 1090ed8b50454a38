// The high-score screen ("highscores") and the score-server element of
// "data/%%/server.xml"; the named-callback table (game/GameCallbacks.h)
// registers the panel's callbacks.
#pragma once

class PaneObject;
class PanelControl;

namespace highscores {

void Created(PaneObject* panel);      // "highscores" panel created
void Action(PanelControl* control);   // "highscores" action

}  // namespace highscores
