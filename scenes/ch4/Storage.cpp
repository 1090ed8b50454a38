#include "scenes/ch4/Storage.h"

#include "audio/SoundManager.h"
#include "game/SceneFactory.h"
#include "game/qhInventory.h"
#include "scenes/ch4/Chapter4.h"

namespace {

qhAdventure* MakeStorage() { return new qhAdvCh4_Storage(); }

SceneClassRegistration s_qhAdvCh4_Storage("qhAdvCh4_Storage", &MakeStorage);

constexpr const char* kHole = "zone_hole";

// The key flies to the bar from half its size, as small as it lies down there.
constexpr float kKeyFlightScale = 0.5f;

}  // namespace

void qhAdvCh4_Storage::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    coverOpen_ = ch4::IsSceneSet("m_cover_opened");
    keyTaken_ = ch4::IsSceneSet("m_key_off");
    // Lifted or not, the hole is worth a look until its key is out.
    if (!keyTaken_) HighlightObject(FindNode(kHole), false, false, false);
    ch4::ShowNode(this, "bg_Cover_off", !coverOpen_);
}

bool qhAdvCh4_Storage::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (ch4::Named(zone, kHole)) {
        if (!held) {
            if (!coverOpen_) return LiftCover();
            if (!keyTaken_) {
                qhInventory::Instance()->AddNeeded("ch4magnet");
                ShowHintText("$ID_CH4_STORAGE_HOLE", 2, true);
                return true;
            }
        } else if (coverOpen_ && ch4::Named(held, "ch4magnet")) {
            return FishKey(zone);
        }
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh4_Storage::LiftCover() {
    coverOpen_ = true;
    ch4::SetOwnFlag(this, "m_cover_opened", 1);
    ch4::PlayOn(this, "bg_Cover_off", "fadeout", 0.5f);
    PlaySoundEffect("ch4_carpet", -1.0f);
    return true;
}

bool qhAdvCh4_Storage::FishKey(TransformNode* zone) {
    RemoveHighlight(zone, false);
    // The magnet stays down the hole.
    ReleaseHeldItem(false);
    GiveItemFromNode("ch4key", zone, kKeyFlightScale);
    keyTaken_ = true;
    ch4::SetOwnFlag(this, "m_key_off", 1);
    PlaySoundEffect("ch4_magnet", -1.0f);
    return true;
}
