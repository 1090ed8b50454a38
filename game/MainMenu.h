// The main menu: its state (the player's name, the bonus chapter's button,
// the gallery reopened after one of its movies), the decoration panels that
// open with it, continuing or starting a game, the chapter and minigame
// select, and the skip from the intro to the menu. The named-callback table
// (game/GameCallbacks.h) registers the callbacks.
#pragma once

#include <functional>

class PaneObject;
class PanelControl;

// The "mm_Start" button: the bonus chapter once the story is complete, a new
// game's intro without a player, else the saved location. True when
// something was started (for the bonus chapter, as StartBonusChapter says).
bool ContinueGame();
// The bonus chapter: nothing once it is finished, the saved scene when the
// player is in it, else its movie and then its first scene. True when the
// scene was started or the movie's panel came back (a movie behind a fade
// has none yet).
bool StartBonusChapter();
// A chapter select's start needs a player: without one, the new player's
// name box opens and `start` waits for it (true); with one, false and
// nothing is kept. A second call before the name replaces the waiting start.
bool AskForNameFirst(std::function<void()> start);
// Runs the start waiting for the name box, once a player was made or
// picked; false when none waits.
bool RunStartAwaitingName();

namespace frontend {

// "mainmenu" panel created (also run by "mmenu_skip" and the profile list's
// "Ok"): builds the menu's state.
void MainMenuCreated(PaneObject* menu);
// "mainmenu" animation complete: the opening decoration gives way to its loop.
void MainMenuAnimComplete(PaneObject* menu);
// "OnStartAnimComplete": the panel that finished closes, the loop opens.
void OnStartAnimComplete(PaneObject* pane);
// "HRbutton": the bonus chapter's button, or the locked one's explanation.
void HRButtonAction(PanelControl* button);
// "start": a new game, the chapter select and the minigame select.
void StartAction(PanelControl* button);
// "mmenu_skip": the intro's panel closes and the menu is built again.
void MainMenuSkip(PanelControl* button);

}  // namespace frontend
