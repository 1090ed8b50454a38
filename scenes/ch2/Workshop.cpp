#include "scenes/ch2/Workshop.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch2/Chapter2.h"

namespace {

qhAdventure* MakeWorkshop() { return new qhAdvCh2_Workshop(); }

SceneClassRegistration s_qhAdvCh2_Workshop("qhAdvCh2_Workshop", &MakeWorkshop);

// The piles in the order the cleaner takes them.
const char* const kPiles[] = {"bg_opilki1", "bg_opilki2", "bg_opilki3"};

}  // namespace

void qhAdvCh2_Workshop::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    piles_ = GetSceneFlag("m_opilki_off");
    if (piles_ < -1) piles_ = -1;
    magnifierActive_ = false;

    // -1: none gone; 0: the first; 1: two; 2: all three.
    for (int32_t i = 0; piles_ >= 0 && i <= std::min(piles_, 2); ++i) ch2::ShowNode(this, kPiles[i], false);
    ch2::ShowNode(this, "bg_pilesos", piles_ < 2);
    ch2::ShowNode(this, "zone_pilesos", false);
    ch2::ShowNode(this, "zone_opilki", false);

    if (GetStage() != 0 && GetStage() != 1) {
        AddListObject(FindNode("Magnifier"));
        RefillList(29, 0);
        SetStage(0);
    }
    if (GetStage() == 0) {
        StartListSearch("label_*");
        if (!self.IsValid()) return;
        if (piles_ == 0) MarkEntry(FindNode("Magnifier"), true);
    }
}

void qhAdvCh2_Workshop::OnEntryObjectActivated(TransformNode* object) {
    const char* name = object ? object->GetName() : nullptr;
    if (piles_ <= 1 && KeyMatches(name, "Magnifier")) {
        magnifierActive_ = true;
        ch2::ShowNode(this, "zone_pilesos", true);
        ch2::ShowNode(this, "zone_opilki", true);
    }
}

bool qhAdvCh2_Workshop::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (piles_ < 2 && magnifierActive_) {
        if (!held && ch2::Named(zone, "zone_pilesos")) {
            TakeInHand(FindNode("bg_pilesos"), false);
            return true;
        }
        // The hidden zone still takes the press: the rest of the piles can
        // go in the same visit, the cleaner still in hand.
        if (held && ch2::Named(held, "bg_pilesos") && ch2::Named(zone, "zone_opilki")) return VacuumPile();
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh2_Workshop::VacuumPile() {
    ch2::PlayOn(this, kPiles[piles_ + 1], "fadeout", 0.5f);
    LockInputFor(0.5f);
    ++piles_;
    // The last pile gone, the cleaner is put away.
    if (piles_ == 2) ReleaseHeldItem(false);
    ch2::SetOwnFlag(this, "m_opilki_off", piles_);
    MarkEntry(FindNode("Magnifier"), false);
    ch2::ShowNode(this, "zone_pilesos", false);
    ch2::ShowNode(this, "zone_opilki", false);
    return true;
}

void qhAdvCh2_Workshop::OnSearchComplete() {
    qhAdventure::OnSearchComplete();
    if (GetStage() == 0) {
        GiveInventoryItem("lom", true);
        SetGlobalFlag("ch2_Workshop_HO1_Finished", 1);
        SetStage(1);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Back");
}
