/*
 * Turns four global flags, read once on entry, into members that decide both which nodes show and
 * how clicks are answered. Until both texts are read, the group of emblems answers with one of
 * three remarks. After that the single emblem's zone takes over, and using the knife on it leads
 * to KnockDown, which records the fall in a global flag and closes the surrounding pane.
 */
#include "scenes/ch8/ReliquaireGerb.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeReliquaireGerb() { return new qhAdvCh8_ReliquaireGerb(); }

SceneClassRegistration s_qhAdvCh8_ReliquaireGerb("qhAdvCh8_ReliquaireGerb", &MakeReliquaireGerb);

constexpr const char* kEmblem = "zone_gerb";
constexpr const char* kEmblems = "zone_all_gerbs";

}  // namespace

void qhAdvCh8_ReliquaireGerb::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventureCh8::Enter(std::move(scene), chapter, std::move(extra));
    // The base Enter may end this scene, so no member is touched unless self still holds it.
    if (!self.IsValid()) return;
    textRead_ = GetGlobalFlag("ch8_text_readed") > 0;
    secretRead_ = GetGlobalFlag("ch8_secret_readed") > 0;
    emblemOnFloor_ = GetGlobalFlag("ch8_gerb_on_floor") > 0;
    emblemTaken_ = GetGlobalFlag("ch8_gerb_taken") > 0;
    ch8::ShowNode(this, "bg_gerb", !emblemOnFloor_ && !emblemTaken_);
    ch8::ShowNode(this, kEmblems, !(textRead_ && secretRead_));
    // The two zones are never shown together: with only one text read the group shows and this one
    // is hidden, with both read the group goes.
    ch8::ShowNode(this, kEmblem, EmblemLoose());
}

bool qhAdvCh8_ReliquaireGerb::OnZoneClick(TransformNode* zone, TransformNode* held) {
    const bool bothRead = textRead_ && secretRead_;
    if (held) {
        if (ch8::Named(held, "ch8_knife") && ch8::Named(zone, kEmblem) && EmblemLoose()) return KnockDown();
        return qhAdventureCh8::OnZoneClick(zone, held);
    }
    if (ch8::Named(zone, kEmblem) && EmblemLoose()) {
        ch8::Text(this, "$ID_CH8_Reliq_Emblems4");
        return true;
    }
    if (ch8::Named(zone, kEmblems) && !bothRead) {
        if (!textRead_ && !secretRead_) {
            // bothRead is already ruled out, so past this branch exactly one text is read and
            // textRead_ alone tells which.
            ch8::Text(this, "$ID_CH8_Reliq_Emblems1");
        } else if (textRead_) {
            ch8::Text(this, "$ID_CH8_Reliq_Emblems2");
        } else {
            ch8::Text(this, "$ID_CH8_Reliq_Emblems3");
        }
        return true;
    }
    return qhAdventureCh8::OnZoneClick(zone, held);
}

// The close-up closes itself; the reliquary resumes and shows the fall.
bool qhAdvCh8_ReliquaireGerb::KnockDown() {
    // EmblemLoose is false from here on, so another knife click while the pane closes cannot run
    // this again.
    emblemOnFloor_ = true;
    SetGlobalFlag("ch8_gerb_on_floor", 1);
    ReleaseHeldItem(false);
    ch8::PlayOn(this, "bg_gerb", "fadeout", 0.5f);
    ch8::Clue(ch8::kClueGlue);
    ch8::Clue(ch8::kClueBrokenEmblem);
    ch8::ClueDone(ch8::kClueEmblemOnWall);
    ch8::ClueDone(ch8::kClueSecondText);
    SetGlobalFlag("ch8_CaninaHO2_unloked", 1);
    PaneObject* own = GetMainPane();
    // Without a parent pane the frame is looked up by name; if that fails too, nothing closes, but
    // the flag is already set.
    auto* frame = own ? dynamic_cast<PaneObject*>(own->GetParent()) : nullptr;
    if (!frame) frame = PanelManager::Instance()->FindPanel("Minigame");
    if (frame) frame->Close(true, true);
    return true;
}
