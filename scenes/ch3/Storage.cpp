/*
 * Runs two list searches in one room, told apart by the stage: 0 during the first, 1 once it is
 * done, 2 during the second, 3 when that is done. In the first, the elephant and the mesh each
 * need a tool. Their entries coming on show unlock the matching zones through
 * OnEntryObjectActivated, and a click with the right tool in hand then leads to DigHole or
 * CutMesh. Used tools are kept in scene flags, while the unlocked members last for one visit.
 * OnSearchComplete gives the reward, moves the stage on and sets the way back to "Lockers".
 */
#include "scenes/ch3/Storage.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "scenes/ch3/Chapter3.h"

namespace {

qhAdventure* MakeStorage() { return new qhAdvCh3_Storage(); }

SceneClassRegistration s_qhAdvCh3_Storage("qhAdvCh3_Storage", &MakeStorage);

constexpr const char* kElephant = "elefant";
constexpr const char* kMesh = "rabitza";
constexpr const char* kShovel = "bg_lopata";
constexpr const char* kPliers = "bg_Ticks";
// The zones take the clicks, while the "bg_" nodes above are the pictures: a click on the shovel's
// zone puts the shovel's picture in the hand, so a held tool is compared with the picture's name.
constexpr const char* kHoleZone = "zone_hole_selekt";
constexpr const char* kShovelZone = "zone_lopata";
constexpr const char* kMeshZone = "zone_rabitsa";
constexpr const char* kPliersZone = "zone_ticks";
// The diary's clue of the vent's screws, settled by the screwdriver.
constexpr int32_t kVentClue = 6;

}  // namespace

void qhAdvCh3_Storage::Enter(std::string scene, int32_t chapter, std::string extra) {
    // The base's entry, and later StartListSearch, may end the scene; this reference is asked
    // after each of them before the members are touched again.
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    shovelUsed_ = ch3::IsSceneSet("m_lopata_off");
    pliersUsed_ = ch3::IsSceneSet("m_ticks_off");
    // Never stored: the list's entries on show set them again on every entry.
    elephantUnlocked_ = false;
    meshUnlocked_ = false;

    ch3::ShowNode(this, kPliers, !pliersUsed_);
    ch3::ShowNode(this, kShovel, !shovelUsed_);
    ch3::ShowNode(this, "bg_Hole_open", shovelUsed_);
    for (const char* zone : {kHoleZone, kShovelZone, kMeshZone, kPliersZone}) ch3::ShowNode(this, zone, false);
    // The elephant is out of sight until DigHole uncovers it; the mesh stays in view, as it is cut
    // where it stands.
    if (!shovelUsed_) ch3::ShowNode(this, kElephant, false);

    // The first entry after the first search starts the second.
    if (GetStage() == 1) {
        // Prepares the second list once: the stage becomes 2 here, so the switch below starts the
        // search in this same entry, and a later entry at stage 2 skips the set-up and just starts
        // the list again.
        AddListObject(FindNode("screwdriver_00"));
        RefillList(1, 0);
        ShowHintText("$ID_CH3_StorageHO_SHint", 1, false);
        SetStage(2);
    }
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
            // Reached on the very first entry, when the stage is none of 0 to 3. Digging and
            // cutting wait for these two entries to come on show, so both objects are put on the
            // list by name.
            AddListObject(FindNode(kElephant));
            AddListObject(FindNode(kMesh));
            // The screwdrivers lie about the room from the start, but only
            // the second search asks for them.
            GetExcludedKeys().emplace_back("screwdriver");
            RefillList(20, 0);
            // With the stage now 0, the test after the switch starts the first search in this same
            // entry.
            SetStage(0);
            break;
    }
    if (GetStage() == 0) {
        StartListSearch("label_ho1_*");
        if (!self.IsValid()) return;
        // Added again on each entry during the first search, but not for a tool already used: its
        // object then needs no further step in this scene's code.
        if (!shovelUsed_) AddEntryAction(FindNode(kElephant), true, kHoleZone, kShovel);
        if (!pliersUsed_) AddEntryAction(FindNode(kMesh), true, kPliers, kMeshZone);
    }
}

// The second search asks for screwdrivers under one shared text, so its entries are shown counted;
// in the other stages the base shows them.
void qhAdvCh3_Storage::ShowListEntry(int32_t index) {
    if (GetStage() != 2) {
        qhAdventure::ShowListEntry(index);
        return;
    }
    ShowCountedListEntry(index, "ID_CH3_Storage_screwdriver");
}

// The used flags are tested first, so an elephant already dug out does not bring back the hole's
// zones when its entry comes on show after a new entry to the room.
void qhAdvCh3_Storage::OnEntryObjectActivated(TransformNode* object) {
    if (!shovelUsed_ && ch3::Named(object, kElephant)) {
        elephantUnlocked_ = true;
        ch3::ShowNode(this, kHoleZone, true);
        ch3::ShowNode(this, kShovelZone, true);
    }
    if (!pliersUsed_ && ch3::Named(object, kMesh)) {
        meshUnlocked_ = true;
        ch3::ShowNode(this, kMeshZone, true);
        ch3::ShowNode(this, kPliersZone, true);
    }
}

bool qhAdvCh3_Storage::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // Hidden zones still take presses: until their entry is on show the hole,
    // the mesh and the tools are left to the base.
    const bool hole = !shovelUsed_ && elephantUnlocked_;
    const bool mesh = !pliersUsed_ && meshUnlocked_;
    if (held) {
        // Each tool works on its own target; the shovel on the mesh, or the pliers on the hole,
        // falls through to the base.
        if (hole && ch3::Named(zone, kHoleZone) && ch3::Named(held, kShovel)) return DigHole();
        if (mesh && ch3::Named(zone, kMeshZone) && ch3::Named(held, kPliers)) return CutMesh();
    } else {
        if (hole && ch3::Named(zone, kShovelZone)) {
            TakeInHand(FindNode(kShovel), false);
            return true;
        }
        if (mesh && ch3::Named(zone, kPliersZone)) {
            TakeInHand(FindNode(kPliers), false);
            return true;
        }
        if (hole && ch3::Named(zone, kHoleZone)) {
            ShowTutorialText("$ID_CH3_Storage_earth");
            return true;
        }
        if (mesh && ch3::Named(zone, kMeshZone)) {
            ShowTutorialText("$ID_CH3_Storage_reshetka");
            return true;
        }
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh3_Storage::DigHole() {
    // The shovel is used up on the hole.
    ReleaseHeldItem(false);
    ch3::ShowNode(this, "bg_Hole_open", true);
    ch3::PlayOn(this, "bg_Hole_open", "fadein", 0.5f);
    ch3::SetOwnFlag(this, "m_lopata_off", 1);
    // Makes "hole" false in OnZoneClick from now on, which matters because the zones hidden below
    // could still take presses.
    shovelUsed_ = true;
    MarkEntry(FindNode(kElephant), false);
    // The elephant is uncovered here but not counted as found, unlike the mesh in CutMesh.
    ch3::ShowNode(this, kElephant, true);
    ch3::PlayOn(this, kElephant, "fadein", 0.5f);
    PlaySoundEffect("ch3_earth", -1.0f);
    ch3::ShowNode(this, kHoleZone, false);
    ch3::ShowNode(this, kShovelZone, false);
    return true;
}

bool qhAdvCh3_Storage::CutMesh() {
    // The pliers are used up on the mesh, which counts as found at once.
    ReleaseHeldItem(false);
    MarkEntry(FindNode(kMesh), false);
    // Finding the mesh may end the scene, so the members are left alone if it is gone; the click
    // still counts as handled.
    ref<qhLevel> self(this);
    FindObject(FindNode(kMesh), false, false);
    if (!self.IsValid()) return true;
    ch3::SetOwnFlag(this, "m_ticks_off", 1);
    pliersUsed_ = true;
    PlaySoundEffect("ch3_lattice", -1.0f);
    ch3::ShowNode(this, kMeshZone, false);
    ch3::ShowNode(this, kPliersZone, false);
    return true;
}

// The stage still names the search just finished: 0 gives the toolbox and moves to 1, from which
// the next entry starts the second search; otherwise the screwdriver is given and the stage ends
// at 3. "Lockers" reads the two global flags to decide whether the way here shines or is hidden.
void qhAdvCh3_Storage::OnSearchComplete() {
    qhAdventure::OnSearchComplete();
    if (GetStage() == 0) {
        GiveInventoryItem("Toolbox", true);
        SetGlobalFlag("ch3_Storage_HO1_Finished", 1);
        SetStage(1);
    } else {
        GiveInventoryItem("Screw-driver", true);
        SetGlobalFlag("ch3_Storage_HO2_Finished", 1);
        SetStage(3);
        qhDiary::Instance()->DeactivateClue(kVentClue, false);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Lockers");
}
