#include "scenes/ch5/Boardzoom.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "scenes/ch5/Chapter5.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeBoardZoom() { return new qhAdvCh5_BoardZoom(); }

SceneClassRegistration s_qhAdvCh5_BoardZoom("qhAdvCh5_BoardZoom", &MakeBoardZoom);

// A slot of the stand, row for row with ch5::kWeapons: its zone, the item
// that hangs there and what an empty slot says.
struct Slot {
    const char* zone;
    const char* item;
    const char* text;
};
constexpr Slot kSlots[5] = {
    {"zone_mask", "ch5mask", "$ID_CH5_Stand_mask"},    {"zone_knife", "ch5knife", "$ID_CH5_Stand_knife"},
    {"zone_spear", "ch5spear", "$ID_CH5_Stand_spear"}, {"zone_axe", "ch5axe", "$ID_CH5_Stand_axe"},
    {"zone_arch", "ch5arch", "$ID_CH5_Stand_arch"},
};
static_assert(sizeof(kSlots) / sizeof(kSlots[0]) == sizeof(ch5::kWeapons) / sizeof(ch5::kWeapons[0]),
              "one slot per weapon");

// What a full slot says to anything held over it.
constexpr char kTakenText[] = "$ID_CH5_Stand_taken";

// The cursor kinds over a slot: empty (a weapon may go there) and filled.
constexpr int32_t kEmptySlotCursor = 1;
constexpr int32_t kFilledSlotCursor = 0;

// The diary's clue of the stand.
constexpr int32_t kStandClue = 3;

}  // namespace

void qhAdvCh5_BoardZoom::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    for (size_t i = 0; i < placed_.size(); ++i) {
        placed_[i] = ch5::IsOnStand(ch5::kWeapons[i]);
        ch5::ShowNode(this, ch5::kWeapons[i].picture, placed_[i]);
        if (PanelControl* zone = FindNode(kSlots[i].zone))
            zone->SetValue(placed_[i] ? kFilledSlotCursor : kEmptySlotCursor);
    }
}

bool qhAdvCh5_BoardZoom::OnZoneClick(TransformNode* zone, TransformNode* held) {
    for (size_t i = 0; i < placed_.size(); ++i) {
        if (placed_[i] || !ch5::Named(zone, kSlots[i].zone)) continue;
        if (held && ch5::Named(held, kSlots[i].item)) {
            PlaceWeapon(i, zone);
            return true;
        }
        // An empty hand, or another place's weapon (which goes back to the
        // bar), hears what belongs here.
        ShowTutorialText(kSlots[i].text);
        qhInventory::Instance()->AddNeeded(kSlots[i].item);
        if (held) ReleaseHeldItem(true);
        return true;
    }
    // Anything held over a full slot goes back to the bar, told the place is
    // taken; an empty hand there only hears that the stand is done, even
    // before it is.
    if (held) {
        ShowTutorialText(kTakenText);
        ReleaseHeldItem(true);
        return true;
    }
    ShowHintText("$ID_CH5_Stand_completed", 2, true);
    return true;
}

void qhAdvCh5_BoardZoom::PlaceWeapon(size_t slot, TransformNode* zone) {
    RemoveHighlight(zone, true);
    placed_[slot] = true;
    SetGlobalFlag(ch5::kWeapons[slot].flag, 1);
    ReleaseHeldItem(false);
    PlaySoundEffect("ch2_tryaxe", -1.0f);
    ch5::ShowNode(this, ch5::kWeapons[slot].picture, true);
    ch5::PlayOn(this, ch5::kWeapons[slot].picture, "fadein", 0.2f);
    zone->SetValue(kFilledSlotCursor);
    for (const bool placed : placed_)
        if (!placed) return;
    SetGlobalFlag("ch5_stand_complete", 1);
    qhDiary::Instance()->DeactivateClue(kStandClue, false);
}
