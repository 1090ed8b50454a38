/*
 * Sets up the couch close-up and answers its clicks. On entry the magazines get a highlight and
 * the handle's record is marked as forced before the records are shown; an empty-handed click on
 * one of three zones then brings a text, a hint or a panel, and other clicks fall through to the
 * base.
 */
#include "scenes/ch1/Couch.h"

#include <memory>

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "scenes/ch1/Chapter1.h"

namespace {

qhAdventure* MakeCouch() { return new qhAdvCh1_Couch(); }

SceneClassRegistration s_qhAdvCh1_Couch("qhAdvCh1_Couch", &MakeCouch);

}  // namespace

void qhAdvCh1_Couch::Enter(std::string scene, int32_t chapter, std::string extra) {
    // The base's entry can end this scene, so the reference is checked before anything of the
    // scene is used again.
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    HighlightObject(FindNode("zone_magazines"), false, true, false);
    ch1::AddLivingRoomAmbience(this, 0.5f, 0.5f, 0.4f);
    // The handle is the one thing here the story needs: it shines in
    // "Nightmare" too. Highlights already on show stay as they are.
    for (const std::unique_ptr<HighlightRecord>& record : highlights_)
        if (ch1::Named(record->target.Get(), "item_ch1_Seif")) record->forced = true;
    for (size_t i = 0; i < highlights_.size(); ++i) ShowHighlight(highlights_[i].get());
}

bool qhAdvCh1_Couch::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (ch1::Named(zone, "zone_trash")) {
            ShowTutorialText("$ID_CH1_COUCH_TRASH");
            return true;
        }
        if (ch1::Named(zone, "zone_couch")) {
            ShowHintText("$ID_CH1_COUCH", 2, true);
            return true;
        }
        if (ch1::Named(zone, "zone_magazines")) {
            RemoveHighlight(zone, true);
            OpenPanel("Info_Press");
            return true;
        }
    }
    return qhAdventure::OnZoneClick(zone, held);
}

// The item isn't looked at: taking anything here settles clue 4 and sets the flag, whatever the
// base returns.
bool qhAdvCh1_Couch::PickUpItem(TransformNode* item) {
    qhDiary::Instance()->DeactivateClue(4, false);
    SetGlobalFlag("ch1_couch_complete", 1);
    return qhAdventure::PickUpItem(item);
}
