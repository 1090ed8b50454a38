/*
 * Highlights the book on entry and opens its page on a bare-handed click; a click with an item
 * held goes to the chapter's base.
 */
#include "scenes/ch6/Library.h"

#include "game/SceneFactory.h"

namespace {

qhAdventure* MakeLibrary() { return new qhAdvCh6_Library(); }

SceneClassRegistration s_qhAdvCh6_Library("qhAdvCh6_Library", &MakeLibrary);

constexpr const char* kBook = "zone_book";

// The diary: the book, learned when it is read.
constexpr int32_t kBookClue = 6;

}  // namespace

void qhAdvCh6_Library::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    ch6::Highlight(this, kBook);
}

bool qhAdvCh6_Library::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && ch6::Named(zone, kBook)) return ReadBook(zone);
    return qhAdvCh6::OnZoneClick(zone, held);
}

// Nothing here remembers the reading, so Enter asks for the highlight again next time and the book
// can be read repeatedly.
bool qhAdvCh6_Library::ReadBook(TransformNode* zone) {
    ch6::Unhighlight(this, zone);
    OpenPanel("Info_ABook");
    ch6::Clue(kBookClue);
    return true;
}
