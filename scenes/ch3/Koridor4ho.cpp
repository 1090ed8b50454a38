#include "scenes/ch3/Koridor4ho.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch3/Chapter3.h"

namespace {

qhAdventure* MakeKoridor4() { return new qhAdvCh3_Koridor4(); }

SceneClassRegistration s_qhAdvCh3_Koridor4("qhAdvCh3_Koridor4", &MakeKoridor4);

constexpr const char* kGrenade = "granata";
constexpr const char* kScrewdriver = "bg_screwdriver";
constexpr const char* kScrewdriverZone = "zone_screwdriver";
constexpr const char* kLatticeZone = "zone_lattice";

}  // namespace

void qhAdvCh3_Koridor4::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    latticeOff_ = ch3::IsSceneSet("m_lattice_off");
    ch3::ShowNode(this, "bg_Lattice_in", !latticeOff_);
    ch3::ShowNode(this, kScrewdriver, !latticeOff_);
    ch3::ShowNode(this, "bg_Lattice_out", latticeOff_);
    ch3::ShowNode(this, kLatticeZone, false);
    ch3::ShowNode(this, kScrewdriverZone, false);
    grenadeUnlocked_ = false;

    // Read by name (not through ch3::IsSet) so that the scene lint sees the
    // read: the vent that writes it is still to come.
    if (GetGlobalFlag("ch3_lom_on") > 0 && GetStage() == 1) SetStage(2);
    switch (GetStage()) {
        case 2:
            StartShapeSearch();
            if (!self.IsValid()) return;
            break;
        case 0:
        case 1:
        case 3:
            break;
        default:
            // The first visit: the wire cutters are always among the
            // silhouettes; the refill draws the rest, which the scene base
            // keeps from then on.
            AddListObject(FindNode("Kanistra"));
            AddListObject(FindNode(kGrenade));
            AddShapeTarget(FindNode("kusachki"));
            RefillList(20, 6);
            SetStage(0);
            break;
    }
    if (GetStage() == 0) {
        StartListSearch("label_*");
        if (!self.IsValid()) return;
        if (!latticeOff_) AddEntryAction(FindNode(kGrenade), true, kLatticeZone, kScrewdriver);
    }
}

void qhAdvCh3_Koridor4::OnEntryObjectActivated(TransformNode* object) {
    if (latticeOff_ || !ch3::Named(object, kGrenade)) return;
    ch3::ShowNode(this, kScrewdriverZone, true);
    ch3::ShowNode(this, kLatticeZone, true);
    grenadeUnlocked_ = true;
}

bool qhAdvCh3_Koridor4::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // Hidden zones still take presses: until the grenade's entry is on show
    // the lattice and the screwdriver are left alone.
    if (!latticeOff_ && grenadeUnlocked_) {
        if (held && ch3::Named(held, kScrewdriver) && ch3::Named(zone, kLatticeZone)) return OpenLattice();
        if (!held && ch3::Named(zone, kScrewdriverZone)) {
            TakeInHand(FindNode(kScrewdriver), false);
            return true;
        }
        if (!held && ch3::Named(zone, kLatticeZone)) {
            ShowTutorialText("$ID_CH3_Koridor4ho_reshetka");
            return true;
        }
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh3_Koridor4::OpenLattice() {
    // The screwdriver is used up on the lattice.
    ReleaseHeldItem(false);
    ch3::PlayOn(this, "bg_Lattice_in", "fadeout", 0.5f);
    ch3::ShowNode(this, "bg_Lattice_out", true);
    ch3::PlayOn(this, "bg_Lattice_out", "fadein", 0.5f);
    ch3::SetOwnFlag(this, "m_lattice_off", 1);
    MarkEntry(FindNode(kGrenade), false);
    PlaySoundEffect("ch1_screwdriver", -1.0f);
    latticeOff_ = true;
    ch3::ShowNode(this, kLatticeZone, false);
    ch3::ShowNode(this, kScrewdriverZone, false);
    return true;
}

void qhAdvCh3_Koridor4::OnSearchComplete() {
    qhAdventure::OnSearchComplete();
    if (GetStage() == 0) {
        GiveInventoryItem("tank", true);
        SetGlobalFlag("ch3_Koridor4_HO_Finished", 1);
        SetStage(1);
    } else {
        GiveInventoryItem("Kusachki", true);
        SetGlobalFlag("ch3_Koridor4_Shapes_Finished", 1);
        SetStage(3);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Koridor1");
}
