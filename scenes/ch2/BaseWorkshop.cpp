/*
 * Runs two searches in one scene, one by list and one by silhouettes, with the scene's stage as
 * the thread: -1 not set up, 0 list search, 1 waiting for the second unlock, 2 silhouette search,
 * 3 done. Enter starts or resumes the search that the stage calls for, and OnSearchComplete moves
 * the stage on. Within the first search one entry has to be drawn before it can be found:
 * activating it opens the marker and paper zones, and DrawLetter closes them again.
 */
#include "scenes/ch2/BaseWorkshop.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch2/Chapter2.h"

namespace {

qhAdventure* MakeBaseWorkshop() { return new qhAdvCh3_BaseWorkshop(); }

SceneClassRegistration s_qhAdvCh3_BaseWorkshop("qhAdvCh3_BaseWorkshop", &MakeBaseWorkshop);

// Names both the node on the paper and the entry in the list, so showing, marking and matching all
// go through it.
constexpr const char* kLetter = "M";
constexpr const char* kMarker = "bg_flomaster";
constexpr const char* kMarkerZone = "zone_flomaster";
constexpr const char* kPaperZone = "zone_M";

}  // namespace

void qhAdvCh3_BaseWorkshop::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    markerOff_ = ch2::IsSceneSet("m_flomaster_off");
    // Not stored: after a new entry the list entry must be activated again before the marker can
    // be taken.
    letterActive_ = false;

    ch2::ShowNode(this, kMarker, !markerOff_);
    ch2::ShowNode(this, kMarkerZone, false);
    ch2::ShowNode(this, kPaperZone, false);
    // The paper is blank until the letter is drawn on it.
    if (!markerOff_) ch2::ShowNode(this, kLetter, false);
    light_ = ch2::IsSet("ch2_Basement_Light_on");
    if (!light_) ch2::Darken(this);

    // Moving from 1 to 2 here, ahead of the next test, starts the silhouette search in this same
    // entry.
    if (ch2::IsSet("ch2_BaseWorkshop_HO2_unloked") && GetStage() == 1) SetStage(2);
    if (GetStage() == 2) {
        StartShapeSearch();
        if (!self.IsValid()) return;
    }
    // This test stands before the first setup below, which itself sets stage 0 and starts the
    // search; the other way round, a first entry would start it twice.
    if (GetStage() == 0) {
        StartListSearch("label_*");
        if (!self.IsValid()) return;
        if (!markerOff_) MarkEntry(FindNode(kLetter), true);
    }
    if (ch2::IsSet("ch2_BaseWorkshop_HO1_unloked") && GetStage() == -1) {
        AddListObject(FindNode("izolenta"));
        AddListObject(FindNode(kLetter));
        // The valve is always among the silhouettes; the refill draws the
        // other five, which the scene base keeps from then on.
        AddShapeTarget(FindNode("valve"));
        // The 6 includes the valve added above: one fixed silhouette and five drawn.
        RefillList(20, 6);
        SetStage(0);
        StartListSearch("label_*");
        if (!self.IsValid()) return;
        if (!markerOff_) AddEntryAction(FindNode(kLetter), true, kPaperZone, kMarker);
    }
}

// Opens the drawing step only for the letter's entry and only while it is undrawn; other entries
// pass without effect here.
void qhAdvCh3_BaseWorkshop::OnEntryObjectActivated(TransformNode* object) {
    if (!markerOff_ && object && KeyMatches(object->GetName(), kLetter)) {
        letterActive_ = true;
        ch2::ShowNode(this, kMarkerZone, true);
        ch2::ShowNode(this, kPaperZone, true);
    }
}

bool qhAdvCh3_BaseWorkshop::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!markerOff_ && letterActive_) {
        if (!held && ch2::Named(zone, kMarkerZone)) {
            TakeInHand(FindNode(kMarker), false);
            return true;
        }
        if (!held && ch2::Named(zone, kPaperZone)) {
            ShowTutorialText("$ID_CH2_BaseWorkshop_paper_click");
            return true;
        }
        // Only the marker on the paper draws; any other item, or the marker on another zone, falls
        // through to the base.
        if (held && ch2::Named(held, kMarker) && ch2::Named(zone, kPaperZone)) return DrawLetter();
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh3_BaseWorkshop::DrawLetter() {
    // The marker is used up on the paper.
    ReleaseHeldItem(false);
    ch2::ShowNode(this, kLetter, true);
    ch2::PlayOn(this, kLetter, "fadein", 0.5f);
    // The flag keeps the drawing for later entries, while the member ends the special clicks in
    // this one; both are needed.
    ch2::SetOwnFlag(this, "m_flomaster_off", 1);
    markerOff_ = true;
    // Takes back the mark the entry carried while the letter was undrawn.
    MarkEntry(FindNode(kLetter), false);
    PlaySoundEffect("ch2_letter", -1.0f);
    ch2::ShowNode(this, kMarkerZone, false);
    ch2::ShowNode(this, kPaperZone, false);
    return true;
}

void qhAdvCh3_BaseWorkshop::OnSearchComplete() {
    qhAdventure::OnSearchComplete();
    // The stage tells which search has ended: 0 gives the first reward and becomes 1, otherwise
    // the second is given and it becomes 3, a stage for which Enter starts nothing.
    if (GetStage() == 0) {
        GiveInventoryItem("skotch", true);
        SetGlobalFlag("ch2_BaseWorkshop_HO1_Finished", 1);
        SetStage(1);
    } else {
        GiveInventoryItem("valve", false);
        SetGlobalFlag("ch2_BaseWorkshop_HO2_Finished", 1);
        SetStage(3);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Small1");
}
