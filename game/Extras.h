// The extras' named callbacks (comics, soundtrack, wallpapers); the
// named-callback table (game/GameCallbacks.h) registers them. The wallpaper
// choice lives in WalktroughManager.
#pragma once

class PaneObject;
class PanelControl;

namespace extras {

void ComixCreated(PaneObject* panel);        // "Comix_create"
void ComixNextPrev(PanelControl* control);   // "Comix_nextprev"
void SoundCreated(PaneObject* panel);        // "Sound_create"
void SoundButton(PanelControl* control);     // "SoundBtn"
void WallpapersCreated(PaneObject* panel);   // "Wallpapers_create"
void WallNextPrev(PanelControl* control);    // "Wall_nextprev"
void QuestionButton(PanelControl* control);  // "QUESTION_BTN"

}  // namespace extras
