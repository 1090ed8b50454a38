/*
 * Runs a hidden-object search in which two of the wanted things start out of reach. Enter restores
 * what earlier visits opened, fills the list if no search has been set up, and starts it once the
 * global unlock flag is set. When the list shows the cup or the hourglass, OnEntryObjectActivated
 * arms the matching zones, and from then on clicks can lead to the key, the box or the computer.
 * Opening the table and switching on the computer each store a flag that the next Enter reads, so
 * neither has to be repeated.
 */
#include "scenes/ch5/TableHO.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch5/Chapter5.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeTableHO() { return new qhAdvCh5_TableHO(); }

SceneClassRegistration s_qhAdvCh5_TableHO("qhAdvCh5_TableHO", &MakeTableHO);

}  // namespace

void qhAdvCh5_TableHO::Enter(std::string scene, int32_t chapter, std::string extra) {
    // The base's entry can end this scene, so the reference is checked before any member is
    // touched, and again after the search starts.
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    const bool unlocked = GetGlobalFlag("ch5_TableHO1_unloked") > 0;
    tableOpened_ = GetSceneFlag("m_verh_opened") > 0;
    computerOn_ = GetSceneFlag("m_gun_loaded") > 0;
    // Never stored: the list's entries on show set them again on every entry
    // (OnEntryObjectActivated).
    keyAvailable_ = false;
    computerAvailable_ = false;

    ch5::ShowNode(this, "bg_TableOPEN_Foreground", tableOpened_);
    ch5::ShowNode(this, "bg_TableOPEN", tableOpened_);
    ch5::ShowNode(this, "bg_key", !tableOpened_);
    ch5::ShowNode(this, "bg_ComputerON", computerOn_);
    ch5::ShowNode(this, "bg_ScreenON", computerOn_);
    ch5::ShowNode(this, "zone_comp", false);
    ch5::ShowNode(this, "zone_key", false);
    ch5::ShowNode(this, "zone_box", false);

    // FillList sets stage 0, so a first entry with the search unlocked goes from -1 to 0 and
    // starts searching at once. While it is locked the list is filled, but the search waits for a
    // later entry. Stage 1, the finished search, does neither.
    if (GetStage() != 0 && GetStage() != 1) FillList();
    if (unlocked && GetStage() == 0) {
        StartListSearch("label_*");
        if (!self.IsValid()) return;
        if (!tableOpened_) {
            AddEntryAction(FindNode("cup"), true, "zone_box", "bg_key");
            // Hidden until OpenTable fades it in; the hourglass below waits for SwitchComputerOn
            // in the same way.
            ch5::ShowNode(this, "cup", false);
        }
        if (!computerOn_) {
            AddEntryAction(FindNode("hourglass"), true, "zone_comp", nullptr);
            ch5::ShowNode(this, "hourglass", false);
        }
    }
}

void qhAdvCh5_TableHO::FillList() {
    AddListObject(FindNode("paintbrush"));
    AddListObject(FindNode("hourglass"));
    AddListObject(FindNode("cup"));
    // The three named things go in before the refill, so that the twenty are sure to hold them.
    RefillList(20, 0);
    SetStage(0);
}

void qhAdvCh5_TableHO::OnEntryObjectActivated(TransformNode* object) {
    const char* name = object ? object->GetName() : nullptr;
    // An entry can come on show again after the table was opened on an earlier visit; the test
    // keeps the key and the box from being armed a second time.
    if (!tableOpened_ && KeyMatches(name, "cup")) {
        ch5::ShowNode(this, "zone_key", true);
        ch5::ShowNode(this, "zone_box", true);
        keyAvailable_ = true;
    }
    if (!computerOn_ && KeyMatches(name, "hourglass")) {
        ch5::ShowNode(this, "zone_comp", true);
        computerAvailable_ = true;
    }
}

bool qhAdvCh5_TableHO::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (ch5::Named(zone, "zone_key") && !tableOpened_ && keyAvailable_) return TakeKey();
        if (ch5::Named(zone, "zone_comp") && !computerOn_ && computerAvailable_) return SwitchComputerOn();
        if (ch5::Named(zone, "zone_box") && !tableOpened_ && keyAvailable_) {
            ShowTutorialText("$ID_CH5_TableHO_boxlocked");
            return true;
        }
    } else if (ch5::Named(zone, "zone_box") && ch5::Named(held, "bg_key") && keyAvailable_ && !tableOpened_) {
        return OpenTable();
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh5_TableHO::TakeKey() {
    // The key follows the pointer.
    TakeInHand(FindNode("bg_key"), false);
    return true;
}

bool qhAdvCh5_TableHO::SwitchComputerOn() {
    // Set first, so that a further click on the zone fails OnZoneClick's test and goes to the
    // base.
    computerOn_ = true;
    FadeIn("bg_ComputerON", 0.2f);
    FadeIn("bg_ScreenON", 1.0f);
    FadeIn("hourglass", 1.0f);
    // Both names: the second is the one the next entry reads.
    SetLevelFlag("m_comp_on", 1, GetSceneName().c_str(), GetChapter());
    SetLevelFlag("m_gun_loaded", 1, GetSceneName().c_str(), GetChapter());
    MarkEntry(FindNode("hourglass"), false);
    ch5::ShowNode(this, "zone_comp", false);
    PlaySoundEffect("ch5_comp_on", -1.0f);
    return true;
}

bool qhAdvCh5_TableHO::OpenTable() {
    tableOpened_ = true;
    // Both names: the second is the one the next entry reads.
    SetLevelFlag("m_table_opened", 1, GetSceneName().c_str(), GetChapter());
    SetLevelFlag("m_verh_opened", 1, GetSceneName().c_str(), GetChapter());
    FadeIn("bg_TableOPEN_Foreground", 0.5f);
    FadeIn("bg_TableOPEN", 0.5f);
    MarkEntry(FindNode("cup"), false);
    FadeIn("cup", 0.5f);
    // The key stays in the box.
    ReleaseHeldItem(false);
    ch5::ShowNode(this, "zone_key", false);
    ch5::ShowNode(this, "zone_box", false);
    PlaySoundEffect("ch1_key2", -1.0f);
    // Handled here: the box's zone is hidden now, and the base would refuse
    // the press and count it as a wrong click.
    return true;
}

void qhAdvCh5_TableHO::FadeIn(const char* name, float seconds) {
    // Shown before the animation starts, since Enter leaves these nodes hidden.
    ch5::ShowNode(this, name, true);
    ch5::PlayOn(this, name, "fadeins", seconds);
}

void qhAdvCh5_TableHO::OnSearchComplete() {
    qhAdventure::OnSearchComplete();
    // The stage moves on to 1 here, so the brush and its flags are given once.
    if (GetStage() == 0) {
        GiveInventoryItem("ch5brush", true);
        SetGlobalFlag("ch5_TableHO1_finished", 1);
        SetGlobalFlag("ch5_brush_finded", 1);
        SetStage(1);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Hall");
}
