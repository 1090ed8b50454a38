/*
 * Runs an obstacle in two steps: the jacket has to come off before the crowbar opens the doors,
 * and only then does the sponge show. Both steps are global flags mirrored in members; Enter
 * rebuilds the pictures and zones from them, and OnZoneClick moves them on through TakeJacket and
 * OpenDoors. ReleaseClosedDoors is called from Enter as well as OpenDoors, so the main panel goes
 * whether the doors open now or were opened on an earlier visit.
 */
#include "scenes/ch2/Cupboard.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch2/Chapter2.h"
#include "ui/PaneObject.h"

namespace {

qhAdventure* MakeCupboard() { return new qhAdvCh2_Cupboard(); }

SceneClassRegistration s_qhAdvCh2_Cupboard("qhAdvCh2_Cupboard", &MakeCupboard);

constexpr const char* kDoors = "zone_door";
// The closed doors' picture, shown until they are open.
constexpr const char* kClosedDoors = "bg_doors";
constexpr const char* kSponge = "item_mochalka";

// A pick-up the base stores as taken.
constexpr int32_t kTaken = 2;

}  // namespace

void qhAdvCh2_Cupboard::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    jacketOff_ = ch2::IsSet("ch2_jaket_off");
    doorsOpen_ = ch2::IsSet("ch2_cpb_door_opened");
    ch2::ShowNode(this, "bg_Jacket", !jacketOff_);
    ch2::ShowNode(this, "bg_open_door", doorsOpen_);
    ch2::ShowNode(this, kDoors, !doorsOpen_);
    ch2::ShowNode(this, kClosedDoors, !doorsOpen_);
    ch2::ShowNode(this, "zone_jacket", !jacketOff_);
    TransformNode* sponge = FindNode(kSponge);
    if (doorsOpen_) {
        // A sponge already taken stays taken.
        if (sponge) sponge->SetVisible(sponge->GetValue() != kTaken);
        ReleaseClosedDoors();
    } else {
        if (sponge) sponge->SetVisible(false);
        // A sponge still behind the doors must not be pointed out; OpenDoors puts the highlight on
        // once it shows.
        RemoveHighlight(sponge, false);
    }
}

bool qhAdvCh2_Cupboard::PickUpItem(TransformNode* item) {
    SetGlobalFlag("ch2_cupboard_off", 1);
    return qhAdventure::PickUpItem(item);
}

bool qhAdvCh2_Cupboard::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && !jacketOff_ && ch2::Named(zone, "zone_jacket")) {
        TakeJacket(zone);
        return true;
    }
    // At the closed doors an empty hand gets the hint and the crowbar opens them if the jacket is
    // off; any other item falls through to the base.
    if (ch2::Named(zone, kDoors) && !doorsOpen_) {
        if (!held) {
            ShowHintText("$ID_CH2_Cupboard_Doors", 2, true);
            return true;
        }
        // Under the jacket the crowbar finds no hold: the base hands it back.
        if (ch2::Named(held, "lom") && jacketOff_) {
            OpenDoors();
            return true;
        }
    }
    return qhAdventure::OnZoneClick(zone, held);
}

void qhAdvCh2_Cupboard::TakeJacket(TransformNode* zone) {
    jacketOff_ = true;
    SetGlobalFlag("ch2_jaket_off", 1);
    // Shown and then faded, so that the player sees the jacket go; on the next visit Enter hides
    // it outright by the flag.
    ch2::ShowNode(this, "bg_Jacket", true);
    ch2::PlayOn(this, "bg_Jacket", "fadeout", 0.5f);
    ShowTutorialText("$ID_CH2_Cupboard_Shirt");
    PlaySoundEffect("ch2_jaket", -1.0f);
    if (zone) zone->SetVisible(false);
    GiveInventoryItem("ch2_Jacket", false);
}

void qhAdvCh2_Cupboard::OpenDoors() {
    doorsOpen_ = true;
    SetGlobalFlag("ch2_cpb_door_opened", 1);
    ch2::ShowNode(this, "bg_open_door", true);
    ch2::ShowNode(this, kDoors, false);
    ch2::ShowNode(this, kClosedDoors, false);
    ch2::PlayOn(this, "bg_open_door", "fadein", 0.5f);
    TransformNode* sponge = FindNode(kSponge);
    if (sponge) sponge->SetVisible(true);
    ReleaseHeldItem(true);
    ReleaseClosedDoors();
    PlaySoundEffect("ch2_door2", -1.0f);
    HighlightObject(sponge, false, false, false);
}

void qhAdvCh2_Cupboard::ReleaseClosedDoors() {
    // The pointer is tested because the main panel may be gone already.
    if (PaneObject* doors = GetMainPanel()) doors->Release();
}
