/*
 * Runs a list search in which two entries need something opened first. Enter restores what is open
 * and registers an entry action for whatever is still closed. OnEntryObjectActivated then uncovers
 * the click zones, and OnZoneClick passes their presses to OpenBox or OpenBottle. Each deed stores
 * its flag, so later visits skip it, and OnSearchComplete hands out the reward and closes the
 * stage.
 */
#include "scenes/ch4/AtticHO.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch4/Chapter4.h"

namespace {

qhAdventure* MakeAtticHO() { return new qhAdvCh4_AtticHO(); }

SceneClassRegistration s_qhAdvCh4_AtticHO("qhAdvCh4_AtticHO", &MakeAtticHO);

constexpr const char* kBottle = "buttleclose";
constexpr const char* kTowel = "Towel";
constexpr const char* kCorkscrew = "bg_Corkscrew";

constexpr int32_t kSearching = 0;
constexpr int32_t kDone = 1;

}  // namespace

void qhAdvCh4_AtticHO::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    boxOpen_ = ch4::IsSceneSet("m_box_opened");
    // No handler writes these two: an entry's deed is asked for afresh on each visit.
    boxActive_ = GetSceneFlag("m_box_unlocked") > 0;
    bottleOpen_ = ch4::IsSceneSet("m_bottle_opened");
    bottleActive_ = GetSceneFlag("m_bottle_unlocked") > 0;
    ch4::ShowNode(this, "bg_doorclose", !boxOpen_);
    ch4::ShowNode(this, "bg_dooropen", boxOpen_);
    // All three zones start hidden, even on a return visit; they appear only when the matching
    // entry is activated.
    for (const char* zone : {"zone_box", "zone_corcscrew", "zone_bottle"}) ch4::ShowNode(this, zone, false);
    // Only a scene not yet entered builds its list. The three named objects go on before the list
    // is refilled, and the stage is set here so that the check below can start the search on this
    // same entry.
    if (GetStage() != kSearching && GetStage() != kDone) {
        for (const char* name : {"Magnet", kBottle, kTowel}) AddListObject(FindNode(name));
        RefillList(20, 0);
        SetStage(kSearching);
    }
    // The corridor sets this flag on entry. Without it the list stands ready but no search starts,
    // and a finished search is not started again.
    if (!ch4::IsSet("ch1_AtticHO1_unloked") || GetStage() != kSearching) return;
    StartListSearch("label_*");
    // Starting the search gets the same check as the base's Enter: members are touched only while
    // the level is still valid.
    if (!self.IsValid()) return;
    if (!bottleOpen_) AddEntryAction(FindNode(kBottle), true, kCorkscrew, kBottle);
    if (!boxOpen_) AddEntryAction(FindNode(kTowel), true, "zone_box", nullptr);
}

// The active flags set here are what OnZoneClick requires, so a zone press counts only after its
// entry has come up. An object already opened is passed over and its zones stay hidden.
void qhAdvCh4_AtticHO::OnEntryObjectActivated(TransformNode* object) {
    if (!bottleOpen_ && ch4::Named(object, kBottle)) {
        ch4::ShowNode(this, "zone_corcscrew", true);
        ch4::ShowNode(this, "zone_bottle", true);
        bottleActive_ = true;
    }
    if (!boxOpen_ && ch4::Named(object, kTowel)) {
        ch4::ShowNode(this, "zone_box", true);
        boxActive_ = true;
    }
}

bool qhAdvCh4_AtticHO::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        // Taking the corkscrew only puts it in hand; the bottle opens on a second press, on its
        // own zone.
        if (!bottleOpen_ && bottleActive_ && ch4::Named(zone, "zone_corcscrew")) {
            TakeInHand(FindNode(kCorkscrew), false);
            return true;
        }
        if (!boxOpen_ && boxActive_ && ch4::Named(zone, "zone_box")) return OpenBox();
        if (!bottleOpen_ && bottleActive_ && ch4::Named(zone, "zone_bottle")) {
            ShowTutorialText("$ID_CH4_HO_CORK");
            return true;
        }
    } else if (ch4::Named(held, kCorkscrew) && ch4::Named(zone, "zone_bottle")) {
        // Whatever the box: the corkscrew alone decides.
        return OpenBottle();
    }
    return qhAdventure::OnZoneClick(zone, held);
}

// Lifting the lid does not find the towel: unlike OpenBottle, there is no FindObject call, so the
// towel still has to be found in the search.
bool qhAdvCh4_AtticHO::OpenBox() {
    boxOpen_ = true;
    ch4::SetOwnFlag(this, "m_box_opened", 1);
    ch4::PlayOn(this, "bg_doorclose", "fadeout", 0.5f);
    ch4::ShowNode(this, "bg_dooropen", true);
    ch4::PlayOn(this, "bg_dooropen", "fadein", 0.5f);
    MarkEntry(FindNode(kTowel), false);
    ch4::ShowNode(this, "zone_box", false);
    PlaySoundEffect("ch4_box", -1.0f);
    return true;
}

bool qhAdvCh4_AtticHO::OpenBottle() {
    // Set before FindObject, so whatever finding the bottle sets off already sees it as open.
    bottleOpen_ = true;
    ch4::SetOwnFlag(this, "m_bottle_opened", 1);
    MarkEntry(FindNode(kBottle), false);
    // Uncorked, the bottle is found at once, without a silhouette or a sound.
    FindObject(FindNode(kBottle), false, false);
    ReleaseHeldItem(false);
    ch4::ShowNode(this, "zone_corcscrew", false);
    ch4::ShowNode(this, "zone_bottle", false);
    PlaySoundEffect("ch4_bottle", -1.0f);
    return true;
}

void qhAdvCh4_AtticHO::OnSearchComplete() {
    qhAdventure::OnSearchComplete();
    // The stage check gives the magnet once. The global flag is what the corridor reads to hide
    // the way up to the stairs.
    if (GetStage() == kSearching) {
        GiveInventoryItem("ch4magnet", true);
        SetGlobalFlag("ch1_AtticHO1_finished", 1);
        SetStage(kDone);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Stairs");
}
