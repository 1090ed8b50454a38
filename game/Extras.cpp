#include "game/Extras.h"

#include "game/GameCallbacks.h"

// Stand-ins until the extras are built.
namespace extras {
void ComixCreated(PaneObject*) { ReportNotBuiltYet("Comix_create"); }
void ComixNextPrev(PanelControl*) { ReportNotBuiltYet("Comix_nextprev"); }
void SoundCreated(PaneObject*) { ReportNotBuiltYet("Sound_create"); }
void SoundButton(PanelControl*) { ReportNotBuiltYet("SoundBtn"); }
void WallpapersCreated(PaneObject*) { ReportNotBuiltYet("Wallpapers_create"); }
void WallNextPrev(PanelControl*) { ReportNotBuiltYet("Wall_nextprev"); }
void QuestionButton(PanelControl*) { ReportNotBuiltYet("QUESTION_BTN"); }
}  // namespace extras
