// The walkthrough book's named callbacks; the named-callback table
// (game/GameCallbacks.h) registers them.
#pragma once

class PaneObject;
class PanelControl;

namespace walkthrough {

// "Chapters_Create": the chapter page in the book's frame.
void ChaptersCreated(PaneObject* panel);
// "wstart": the chapter named like the clicked button, from its first slide.
void StartAction(PanelControl* control);
// "Int_nextprev": "leftbtn" steps back, any other control forward.
void NextPrevAction(PanelControl* control);
// "SlideSelect": a step text or a hidden-object row of the slide shown.
void SlideSelectAction(PanelControl* control);

}  // namespace walkthrough
