/*
 * Connects the walkthrough book's buttons and chapter page to the WalktroughManager singleton and
 * the slide it has open. The handlers keep no state: what a click means is read from the clicked
 * control's name, which gives a chapter, a direction or a number counted from one. Click handlers
 * ignore a null control. Rows go straight to the current location, while chapters, steps and
 * paging go through the manager.
 */
#include "game/WalktroughCallbacks.h"

#include <cstring>
#include <string>

#include "core/Log.h"
#include "game/WalktroughLocation.h"
#include "game/WalktroughManager.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace walkthrough {
namespace {

// The number right after the marker in the name; false without one.
bool NumberAfter(const std::string& name, const char* marker, int32_t* value) {
    const size_t at = name.find(marker);
    if (at == std::string::npos) return false;
    size_t i = at + std::strlen(marker);
    if (i >= name.size() || name[i] < '0' || name[i] > '9') return false;
    int64_t number = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        // The limit below is tested after each digit, so the 64-bit sum cannot overflow however
        // long the digit run is.
        number = number * 10 + (name[i] - '0');
        // Longer numbers name no step or row anyway.
        if (number > 1000000) return false;
    }
    *value = static_cast<int32_t>(number);
    return true;
}

}  // namespace

void ChaptersCreated(PaneObject*) {
    if (!PanelManager::Instance()->AddPanel("FrameBig", nullptr)) LogPrintf("panel not found:%s", "FrameBig");
    PanelControl* caption = FindOpenControl("btn_CurChapter");
    if (!caption) {
        LogPrintf("node not found:%s", "btn_CurChapter");
        return;
    }
    caption->SetText("$ID_Interface_Chapters");
}

void StartAction(PanelControl* control) {
    if (!control) return;
    WalktroughManager::Instance()->OpenSlide(control->GetName(), 1, false);
}

void NextPrevAction(PanelControl* control) {
    if (!control) return;
    WalktroughManager* book = WalktroughManager::Instance();
    if (std::strcmp(control->GetName(), "leftbtn") == 0)
        book->Prev();
    else
        book->Next();
}

void SlideSelectAction(PanelControl* control) {
    if (!control) return;
    WalktroughManager* book = WalktroughManager::Instance();
    WalktroughLocation* location = book->GetLocation();
    if (!location) return;
    const std::string name = control->GetName();
    int32_t number = 0;
    // A row name ends here even without a usable number, so it is never tried as a step.
    if (name.find("hoitem_") != std::string::npos) {
        if (NumberAfter(name, "hoitem_", &number)) location->SelectObjectRow(number - 1);
        return;
    }
    // Names count from one and steps from zero: "text_4_ho_0" selects step 3.
    if (NumberAfter(name, "text_", &number)) book->SelectStep(number - 1);
}

}  // namespace walkthrough
