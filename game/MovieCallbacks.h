// The named callbacks of the movies and of the difficulty choice; the
// named-callback table (game/GameCallbacks.h) registers them.
#pragma once

class PaneObject;
class PanelControl;

namespace movies {

// "Intro": the next step of a new game's intro (a movie's end, or its skip button).
void IntroAnimComplete(PaneObject* panel);
void IntroAction(PanelControl* control);
// "OnVideoOver": a movie's skip button ends it; the screen-wide button under
// a movie only makes the skip button blink.
void VideoOverAction(PanelControl* control);
// "OnVideoOver": a movie has played to its end.
void VideoOverAnimComplete(PaneObject* panel);
// "StartMovie": the movie named like the clicked button.
void StartMovieAction(PanelControl* control);
// "Difficulty": "Nightmare" or, for any other button, "Piece of Cake".
void DifficultyAction(PanelControl* control);

}  // namespace movies
