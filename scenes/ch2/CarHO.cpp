/*
 * Runs a list search with two obstacles in it: a revolver to be loaded and five tools shut in a
 * tray. Enter rebuilds the pictures from the scene's own flags and ties the blocked entries to
 * actions. When such an entry comes on show, OnEntryObjectActivated shows its zones, and only then
 * does OnZoneClick let the player load the gun or open the tray. LoadGun and OpenTray store the
 * result and clear the entries' marks, and OnSearchComplete gives the reward and sets the way
 * back.
 */
#include "scenes/ch2/CarHO.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch2/Chapter2.h"

namespace {

qhAdventure* MakeCarHO() { return new qhAdvCh3_CarHO(); }

SceneClassRegistration s_qhAdvCh3_CarHO("qhAdvCh3_CarHO", &MakeCarHO);

// The tray's contents: each on the list, each behind the tray's lock.
const char* const kTools[] = {"pipe wrench", "screw-driver", "monkey wrench", "ratchet", "postcard"};

bool IsTool(const char* name) {
    for (const char* tool : kTools)
        if (KeyMatches(name, tool)) return true;
    return false;
}

}  // namespace

void qhAdvCh3_CarHO::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    trayOpen_ = ch2::IsSceneSet("m_verh_opened");
    gunLoaded_ = ch2::IsSceneSet("m_gun_loaded");
    // Cleared before the search starts below, so that an entry coming on show can set them without
    // being overwritten.
    trayActive_ = false;
    gunActive_ = false;

    ch2::ShowNode(this, "bg_LotokClose", !trayOpen_);
    ch2::ShowNode(this, "bg_LotokOpen", trayOpen_);
    ch2::ShowNode(this, "bg_LotokOpenShadow", trayOpen_);
    ch2::ShowNode(this, "bg_RevolverOpened", !gunLoaded_);
    ch2::ShowNode(this, "bg_bullet", !gunLoaded_);
    ch2::ShowNode(this, "RevolverClosed", gunLoaded_);
    ch2::ShowNode(this, "zone_door", false);
    ch2::ShowNode(this, "zone_gun", false);
    ch2::ShowNode(this, "zone_bullet", false);

    // Any stage but 0 and 1, the -1 of a first visit included, builds the list and stores 0. A
    // return at stage 0 therefore keeps its list, and one at stage 1 starts no search.
    if (GetStage() != 0 && GetStage() != 1) {
        AddListObject(FindNode("lantern"));
        AddListObject(FindNode("RevolverClosed"));
        RefillList(20, 0);
        SetStage(0);
    }
    if (ch2::IsSet("ch2_CarHO1_unloked") && GetStage() == 0) {
        StartListSearch("label_*");
        // Starting the search may also end the scene, hence the second test before members are
        // used again.
        if (!self.IsValid()) return;
        if (!gunLoaded_) AddEntryAction(FindNode("RevolverClosed"), true, "bg_RevolverOpened", "bg_bullet");
        if (!trayOpen_) {
            for (const char* tool : kTools) {
                // All five tools share the one zone, so whichever comes on show first allows the
                // tray: "ratchet" alone is enough to set trayActive_.
                AddEntryAction(FindNode(tool), true, "zone_door", nullptr);
                ch2::ShowNode(this, tool, false);
            }
        }
    }
}

void qhAdvCh3_CarHO::OnEntryObjectActivated(TransformNode* object) {
    const char* name = object ? object->GetName() : nullptr;
    if (!gunLoaded_ && KeyMatches(name, "RevolverClosed")) {
        ch2::ShowNode(this, "zone_gun", true);
        ch2::ShowNode(this, "zone_bullet", true);
        gunActive_ = true;
    }
    if (!trayOpen_ && IsTool(name)) {
        ch2::ShowNode(this, "zone_door", true);
        trayActive_ = true;
    }
}

// Loading takes two clicks: the bullet's zone with an empty hand puts the bullet in it, then the
// gun's zone with the bullet held calls LoadGun. The gun's zone with an empty hand only gives a
// text.
bool qhAdvCh3_CarHO::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (!gunLoaded_ && gunActive_ && ch2::Named(zone, "zone_bullet")) {
            TakeInHand(FindNode("bg_bullet"), false);
            return true;
        }
        if (!gunLoaded_ && gunActive_ && ch2::Named(zone, "zone_gun")) {
            ShowTutorialText("$ID_CH2_CarHO_Revolver_click");
            return true;
        }
        if (!trayOpen_ && trayActive_ && ch2::Named(zone, "zone_door")) return OpenTray();
    } else if (!gunLoaded_ && gunActive_ && ch2::Named(zone, "zone_gun") && ch2::Named(held, "bg_bullet")) {
        return LoadGun(zone);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh3_CarHO::OpenTray() {
    trayOpen_ = true;
    ch2::ShowNode(this, "bg_LotokOpen", true);
    ch2::PlayOn(this, "bg_LotokOpen", "fadein", 0.5f);
    ch2::ShowNode(this, "bg_LotokOpenShadow", true);
    ch2::PlayOn(this, "bg_LotokOpenShadow", "fadein", 0.5f);
    ch2::PlayOn(this, "bg_LotokClose", "fadeout", 0.5f);
    ch2::SetOwnFlag(this, "m_verh_opened", 1);
    // Every tool is freed, not just the one asked for, so tools listed later need no second
    // opening.
    for (const char* tool : kTools) {
        MarkEntry(FindNode(tool), false);
        ch2::ShowNode(this, tool, true);
    }
    ch2::ShowNode(this, "zone_door", false);
    PlaySoundEffect("ch2_door2", -1.0f);
    return true;
}

bool qhAdvCh3_CarHO::LoadGun(TransformNode* zone) {
    gunLoaded_ = true;
    // From this flag the next Enter shows the closed revolver and adds no action to its entry.
    ch2::SetOwnFlag(this, "m_gun_loaded", 1);
    ch2::ShowNode(this, "RevolverClosed", true);
    ch2::PlayOn(this, "RevolverClosed", "fadein", 0.5f);
    ch2::PlayOn(this, "bg_RevolverOpened", "fadeout", 0.5f);
    MarkEntry(FindNode("RevolverClosed"), false);
    // The bullet goes into the revolver.
    ReleaseHeldItem(false);
    ch2::ShowNode(this, "zone_gun", false);
    ch2::ShowNode(this, "zone_bullet", false);
    PlaySoundEffect("ch1_radio", -1.0f);
    // The base still sees the click, but it refuses the zone just hidden;
    // answering with its refusal would count the loading as a wrong click.
    qhAdventure::OnZoneClick(zone, GetHeldItem());
    return true;
}

void qhAdvCh3_CarHO::OnSearchComplete() {
    qhAdventure::OnSearchComplete();
    // The stage guards the reward: a further call at stage 1 gives no second flashlight, though
    // the return scene is still set.
    if (GetStage() == 0) {
        GiveInventoryItem("fonarik", true);
        SetGlobalFlag("ch2_CarHO1_finished", 1);
        SetStage(1);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Gate");
}
