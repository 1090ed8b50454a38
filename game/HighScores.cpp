#include "game/HighScores.h"

#include "game/GameCallbacks.h"

// Stand-ins until the screen is built.
namespace highscores {
void Created(PaneObject*) { ReportNotBuiltYet("highscores"); }
void Action(PanelControl*) { ReportNotBuiltYet("highscores"); }
}  // namespace highscores
