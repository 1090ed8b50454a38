/*
 * Runs two list searches in one room, with the stage choosing which one an entry starts. Enter
 * rebuilds the doors, can and flower from scene flags, moves the stage on if the second search is
 * due, and starts the list. When an entry that needs a deed comes on show, OnEntryObjectActivated
 * reveals the zones for it; OnZoneClick then performs the deed, which saves its flag and unmarks
 * the entry. OnSearchComplete gives the reward and advances the stage.
 */
#include "scenes/ch2/ManorHO.h"

#include <vector>

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch2/Chapter2.h"

namespace {

qhAdventure* MakeManorHO() { return new qhAdvCh3_ManorHO(); }

SceneClassRegistration s_qhAdvCh3_ManorHO("qhAdvCh3_ManorHO", &MakeManorHO);

// What the cupboard's upper door keeps from the list.
const char* const kUpperShelf[] = {"bulb", "spoon", "lemon"};

// Compares by key, so one test covers the bulb, the spoon and the lemon, which all wait for the
// same door.
bool OnUpperShelf(const char* name) {
    for (const char* key : kUpperShelf)
        if (KeyMatches(name, key)) return true;
    return false;
}

}  // namespace

void qhAdvCh3_ManorHO::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    // The base call may leave this scene gone; no member may be touched before this check.
    // StartListSearch below is followed by the same check.
    if (!self.IsValid()) return;
    upperOpen_ = ch2::IsSceneSet("m_verh_opened");
    lowerOpen_ = ch2::IsSceneSet("m_niz_opened");
    canFull_ = ch2::IsSceneSet("m_leika_full");
    flowerOn_ = ch2::IsSceneSet("m_flower_on");
    // These three are not saved. They start false together with the hidden zones below, and both
    // are set again when an entry asks for its deed.
    upperActive_ = false;
    lowerActive_ = false;
    flowerActive_ = false;

    ch2::ShowNode(this, "bg_door_verh_close", !upperOpen_);
    ch2::ShowNode(this, "bg_door_verh_open", upperOpen_);
    ch2::ShowNode(this, "bg_door_niz_close", !lowerOpen_);
    ch2::ShowNode(this, "bg_door_niz_open", lowerOpen_);
    if (!flowerOn_) {
        // The flower stays hidden until it is watered, and the bud and the can stand in the room
        // instead.
        ch2::ShowNode(this, "flower", false);
        ch2::ShowNode(this, "bg_flower_buton", true);
        ch2::ShowNode(this, "bg_leika", true);
    }
    ch2::ShowNode(this, "bg_kran_active", false);

    // The portrait's room seen since the first search: the gloves.
    if (ch2::IsSet("ch2_ManorHO2_unloked") && GetStage() == 1) {
        // The stage moves from 1 to 2 before the switch below, so the second search starts on this
        // same entry. If the portrait's room is seen while the stage is still 0, this waits until
        // the first search is done.
        AddListObject(FindNode("glove_1"));
        RefillList(1, 0);
        ShowHintText("$ID_CH2_ManorHO_SHint", 1, false);
        SetStage(2);
    }
    for (const char* zone : {"zone_niz", "zone_kusachki", "zone_leika", "zone_flower", "zone_kolonka", "zone_verh"})
        ch2::ShowNode(this, zone, false);
    // Case 2 starts the gloves at once. A first entry has stage -1 and takes the default, which
    // fills the list and sets stage 0, so the test after the switch can start the first search on
    // the same visit.
    switch (GetStage()) {
        case 2:
            StartListSearch("label_ho2_*");
            if (!self.IsValid()) return;
            break;
        case 0:
        case 1:
        case 3:
            break;
        default:
            FillFirstList();
            break;
    }
    // At stage 0 without this flag the list is ready but no search runs; a later entry with the
    // flag set starts it.
    if (ch2::IsSet("ch2_ManorHO1_unloked") && GetStage() == 0) {
        StartListSearch("label_ho1_*");
        if (!self.IsValid()) return;
        AskForDeeds();
    }
}

void qhAdvCh3_ManorHO::FillFirstList() {
    // Added by name before the rest is drawn, so the first list has something for each deed: the
    // flower, the lower door and the upper door.
    AddListObject(FindNode("flower"));
    AddListObject(FindNode("boots"));
    AddListObject(FindNode("bulb"));
    // The gloves lie about the room from the start, but only the second
    // search asks for them.
    GetExcludedKeys().emplace_back("glove");
    // Drawn only after the gloves are excluded, or they could land on the first list.
    RefillList(20, 0);
    SetStage(0);
}

void qhAdvCh3_ManorHO::AskForDeeds() {
    if (!flowerOn_) {
        // Only once the flower is on the list: the can, the tap and the bud
        // are what its hint points at.
        const int32_t at = MarkEntry(FindNode("flower"), true);
        // MarkEntry's result is used as an index into entries_, so a negative one must be skipped.
        if (at >= 0) {
            std::vector<ref<TransformNode>>& targets = entries_[static_cast<size_t>(at)].actionTargets;
            for (const char* name : {"bg_leika", "bg_kran_default", "bg_flower_buton"})
                if (TransformNode* node = FindNode(name)) targets.emplace_back(node);
        }
    }
    // Only closed doors are asked for. With the lower one shut and the upper one open, the boots
    // point at zone_niz and the upper shelf's things get no action.
    if (!lowerOpen_) AddEntryAction(FindNode("boots"), true, "zone_niz", nullptr);
    if (!upperOpen_) {
        // All three keys are tried, though only the bulb is put on the list by name.
        for (const char* key : kUpperShelf) AddEntryAction(FindNode(key), true, "zone_verh", nullptr);
    }
}

void qhAdvCh3_ManorHO::ShowListEntry(int32_t index) {
    if (GetStage() != 2) {
        qhAdventure::ShowListEntry(index);
        return;
    }
    ShowCountedListEntry(index, "ID_CH2_ManorHO_glove");
}

// Reveals the zones of a deed that is still due and arms its flag. The deed flags are checked
// first, so an opened door or a watered flower never brings its zones back.
void qhAdvCh3_ManorHO::OnEntryObjectActivated(TransformNode* object) {
    const char* name = object ? object->GetName() : nullptr;
    if (!lowerOpen_ && KeyMatches(name, "boots")) {
        ch2::ShowNode(this, "zone_niz", true);
        lowerActive_ = true;
    }
    if (!flowerOn_ && KeyMatches(name, "flower")) {
        ch2::ShowNode(this, "zone_leika", true);
        ch2::ShowNode(this, "zone_flower", true);
        ch2::ShowNode(this, "zone_kolonka", true);
        flowerActive_ = true;
    }
    if (!upperOpen_ && OnUpperShelf(name)) {
        ch2::ShowNode(this, "zone_verh", true);
        upperActive_ = true;
    }
}

bool qhAdvCh3_ManorHO::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        // The can may be taken only after the flower's entry has come on show; afterwards it is
        // recognised in the hand by its node name, bg_leika.
        if (!flowerOn_ && flowerActive_ && ch2::Named(zone, "zone_leika")) {
            TakeInHand(FindNode("bg_leika"), false);
            return true;
        }
        if (!upperOpen_ && upperActive_ && ch2::Named(zone, "zone_verh")) return OpenUpperDoor();
        if (lowerActive_ && !lowerOpen_ && ch2::Named(zone, "zone_niz")) return OpenLowerDoor();
        // The tap and the flower answer whatever the search's state.
        if (ch2::Named(zone, "zone_kolonka")) {
            ShowTutorialText("$ID_CH2_ManorHO_kran");
            return true;
        }
        if (ch2::Named(zone, "zone_flower")) {
            ShowTutorialText("$ID_CH2_ManorHO_flover_click");
            return true;
        }
    } else if (ch2::Named(held, "bg_leika")) {
        // With an empty can, a click on the flower only shows the text; a click on the tap sets
        // canFull_, and the next click on the flower waters it.
        if (ch2::Named(zone, "zone_kolonka")) return FillCan();
        if (ch2::Named(zone, "zone_flower")) {
            if (canFull_) return WaterFlower();
            ShowTutorialText("$ID_CH2_ManorHO_empty");
            return true;
        }
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh3_ManorHO::OpenUpperDoor() {
    upperOpen_ = true;
    ch2::ShowNode(this, "bg_door_verh_open", true);
    ch2::PlayOn(this, "bg_door_verh_open", "fadein", 0.5f);
    // The closed door is only faded out here; on the next visit Enter hides it by the flag.
    ch2::PlayOn(this, "bg_door_verh_close", "fadeout", 0.5f);
    ch2::SetOwnFlag(this, "m_verh_opened", 1);
    // One door frees the whole shelf, so all three entries lose their mark.
    for (const char* key : kUpperShelf) MarkEntry(FindNode(key), false);
    ch2::ShowNode(this, "zone_verh", false);
    PlaySoundEffect("ch2_door2", -1.0f);
    return true;
}

bool qhAdvCh3_ManorHO::OpenLowerDoor() {
    lowerOpen_ = true;
    ch2::SetOwnFlag(this, "m_niz_opened", 1);
    ch2::ShowNode(this, "bg_door_niz_open", true);
    ch2::PlayOn(this, "bg_door_niz_open", "fadein", 0.5f);
    ch2::PlayOn(this, "bg_door_niz_close", "fadeout", 0.5f);
    MarkEntry(FindNode("boots"), false);
    ch2::ShowNode(this, "zone_niz", false);
    ch2::ShowNode(this, "zone_kusachki", false);
    PlaySoundEffect("ch2_door3", -1.0f);
    return true;
}

bool qhAdvCh3_ManorHO::FillCan() {
    canFull_ = true;
    // Saved at once, so a can filled before leaving is still full on the next visit.
    ch2::SetOwnFlag(this, "m_leika_full", 1);
    ch2::PlayOn(this, "bg_kran_active", "hide", 1.0f);
    ch2::ShowNode(this, "bg_kran_default", false);
    ch2::PlayOn(this, "bg_kran_default", "show", 1.0f);
    PlaySoundEffect("ch3_water", -1.0f);
    return true;
}

bool qhAdvCh3_ManorHO::WaterFlower() {
    // Set first and saved: from here on neither the can nor the flower's zones can be armed again.
    flowerOn_ = true;
    ch2::SetOwnFlag(this, "m_flower_on", 1);
    // The water goes into the pot and the can is put away.
    ReleaseHeldItem(false);
    MarkEntry(FindNode("flower"), false);
    ch2::ShowNode(this, "flower", true);
    ch2::PlayOn(this, "flower", "fadein", 0.5f);
    ch2::PlayOn(this, "bg_flower_buton", "hide", 0.5f);
    ch2::ShowNode(this, "zone_leika", false);
    ch2::ShowNode(this, "zone_flower", false);
    ch2::ShowNode(this, "zone_kolonka", false);
    PlaySoundEffect("ch2_flower", -1.0f);
    return true;
}

void qhAdvCh3_ManorHO::OnSearchComplete() {
    qhAdventure::OnSearchComplete();
    // The stage still names the search that has just ended: 0 gives the lamp and goes to 1,
    // otherwise the gloves are given and it goes to 3. Neither 1 nor 3 starts a search in Enter by
    // itself.
    if (GetStage() == 0) {
        GiveInventoryItem("lamp", true);
        SetGlobalFlag("ch2_ManorHO1_finished", 1);
        SetStage(1);
    } else {
        GiveInventoryItem("Gloves", false);
        SetGlobalFlag("ch2_ManorHO2_finished", 1);
        SetStage(3);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Back");
}
