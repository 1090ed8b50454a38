#include "game/WalktroughManager.h"

#include "game/GameCallbacks.h"
#include "game/WalktroughCallbacks.h"

// Stand-ins until the book is built.
class WalktroughLocation {};

WalktroughManager::WalktroughManager() = default;
WalktroughManager::~WalktroughManager() = default;
void WalktroughManager::Update(float) {}
bool WalktroughManager::OpenSlide(const std::string&, int32_t, bool) { return false; }
void WalktroughManager::Next() {}
void WalktroughManager::Prev() {}
void WalktroughManager::SelectStep(int32_t) {}

namespace walkthrough {
void ChaptersCreated(PaneObject*) { ReportNotBuiltYet("Chapters_Create"); }
void StartAction(PanelControl*) { ReportNotBuiltYet("wstart"); }
void NextPrevAction(PanelControl*) { ReportNotBuiltYet("Int_nextprev"); }
void SlideSelectAction(PanelControl*) { ReportNotBuiltYet("SlideSelect"); }
}  // namespace walkthrough
