/*
 * Runs an object search in which some things must first be freed by a deed. The first entry draws
 * the list; when a waiting thing's entry comes on show, OnEntryObjectActivated uncovers its zones
 * and sets an unlocked mark, and only then do clicks cut the apple or open the box. Each deed is
 * stored by a scene flag, while the unlocked marks last for one visit. Completion pays out once,
 * guarded by the stage.
 */
#include "scenes/ch1/GarderobHO.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "platform/base/Crt.h"
#include "scenes/ch1/Chapter1.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeGarderobHO() { return new qhAdvCh1_GarderobHO(); }

SceneClassRegistration s_qhAdvCh1_GarderobHO("qhAdvCh1_GarderobHO", &MakeGarderobHO);

}  // namespace

const char* const qhAdvCh1_GarderobHO::kBoxObjects[6] = {"boomerang", "hand mirror", "toes",
                                                         "feather",   "flashlight",  "scarf"};

bool qhAdvCh1_GarderobHO::IsBoxObject(const TransformNode* object) {
    if (!object) return false;
    for (const char* name : kBoxObjects)
        if (KeyMatches(object->GetName(), name)) return true;
    return false;
}

void qhAdvCh1_GarderobHO::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    const bool unlocked = GetGlobalFlag("ch1_GarderobHO1_unloked") > 0;
    boxOpened_ = GetSceneFlag("m_box_opened") > 0;
    appleHalved_ = GetSceneFlag("m_apple_half") > 0;
    // The unlocked states are never stored: the list's entries on show set
    // them again on every entry (OnEntryObjectActivated).
    boxUnlocked_ = false;
    appleUnlocked_ = false;

    ch1::ShowNode(this, "bg_boxclose", !boxOpened_);
    ch1::ShowNode(this, "bg_apple", !appleHalved_);
    // Only an uncut apple hides its half. Once cut, the half is left as it stands after the base's
    // entry.
    if (!appleHalved_) ch1::ShowNode(this, "applehalf", false);
    // Hidden before the search starts, because the entries it puts on show can uncover these zones
    // again.
    ch1::ShowNode(this, "zone_apple", false);
    ch1::ShowNode(this, "zone_knife", false);
    ch1::ShowNode(this, "zone_box", false);

    // Stage 0 means a list is drawn and stage 1 that the search is done; any other value means
    // neither. FillList ends at stage 0, so the same entry can go straight on to the search.
    if (GetStage() != 0 && GetStage() != 1) FillList();
    if (unlocked && GetStage() == 0) {
        StartListSearch("label_*");
        if (!self.IsValid()) return;
        // Only deeds still to be done get an action; a cut apple or an opened box from an earlier
        // visit is skipped.
        if (!appleHalved_) AddEntryAction(FindNode("applehalf"), true, "bg_apple", "bg_knife");
        if (!boxOpened_) {
            for (const char* name : kBoxObjects) AddEntryAction(FindNode(name), true, "zone_box", nullptr);
        }
        if (!self.IsValid()) return;
    }
    AddAmbientSoundEvery("bgr_rustle", 60.0f, false, 0.5f);
    AddAmbientSoundEvery("bgr_voice", 60.0f, false, 0.5f);
    AddAmbientSoundEvery("bgr_ScratchFloor", 30.0f, false, -1.0f);
    AddStormAmbience(this, 0.2f);
}

void qhAdvCh1_GarderobHO::FillList() {
    AddListObject(FindNode("screwdriver"));
    AddListObject(FindNode("applehalf"));
    // With 3 drawn, "feather" joins the list and the other five names go to the excluded keys.
    const int32_t drawn = platform::Rand() % 6;
    for (int32_t i = 0; i < 6; ++i) {
        // The others are never offered by the refill.
        if (i == drawn) AddListObject(FindNode(kBoxObjects[i]));
        else GetExcludedKeys().emplace_back(kBoxObjects[i]);
    }
    RefillList(15, 0);
    SetStage(0);
}

// The object may be null: the apple's test then compares a null name, and IsBoxObject answers
// false.
void qhAdvCh1_GarderobHO::OnEntryObjectActivated(TransformNode* object) {
    if (!appleHalved_ && KeyMatches(object ? object->GetName() : nullptr, "applehalf")) {
        ch1::ShowNode(this, "zone_apple", true);
        ch1::ShowNode(this, "zone_knife", true);
        appleUnlocked_ = true;
    }
    if (!boxOpened_ && IsBoxObject(object)) {
        ch1::ShowNode(this, "zone_box", true);
        boxUnlocked_ = true;
        if (!ch1::IsNightmare()) StartTutorial("Tutorial2");
    }
}

bool qhAdvCh1_GarderobHO::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // Tested before the empty-handed clicks, as this one needs the knife in hand. CutApple has no
    // check of its own: it relies on the zone being shown, and the knife taken, only after the
    // apple is unlocked.
    if (ch1::Named(zone, "zone_apple") && ch1::Named(held, "bg_knife")) return CutApple();
    if (!held) {
        if (ch1::Named(zone, "zone_knife") && !appleHalved_ && appleUnlocked_) return TakeKnife();
        if (ch1::Named(zone, "zone_box") && !boxOpened_ && boxUnlocked_) return OpenBox();
        if (ch1::Named(zone, "zone_apple") && !appleHalved_ && appleUnlocked_) {
            ShowTutorialText("$ID_CH1_GARDEROB_APPLE");
            return true;
        }
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh1_GarderobHO::CutApple() {
    appleHalved_ = true;
    // Stored so that later visits show the apple cut and ask for no second cut.
    SetLevelFlag("m_apple_half", 1, GetSceneName().c_str(), GetChapter());
    ch1::PlayOn(this, "bg_apple", "fadeout", 0.2f);
    ch1::ShowNode(this, "applehalf", true);
    ch1::PlayOn(this, "applehalf", "fadein", 0.2f);
    MarkEntry(FindNode("applehalf"), false);
    ReleaseHeldItem(false);
    ch1::ShowNode(this, "zone_apple", false);
    ch1::ShowNode(this, "zone_knife", false);
    PlaySoundEffect("ch1_apple", -1.0f);
    return true;
}

bool qhAdvCh1_GarderobHO::TakeKnife() {
    // The knife follows the pointer.
    TakeInHand(FindNode("bg_knife"), false);
    return true;
}

bool qhAdvCh1_GarderobHO::OpenBox() {
    boxOpened_ = true;
    // Kept, so that the box stays open on later visits.
    SetLevelFlag("m_box_opened", 1, GetSceneName().c_str(), GetChapter());
    ch1::PlayOn(this, "bg_boxclose", "fadeout", 0.5f);
    // All six are marked because the drawn one isn't kept in a member.
    for (const char* name : kBoxObjects) MarkEntry(FindNode(name), false);
    ch1::ShowNode(this, "zone_box", false);
    // Ends "Tutorial2", which the box object's entry may have started.
    StopTutorials();
    PlaySoundEffect("ch1_box", -1.0f);
    return true;
}

void qhAdvCh1_GarderobHO::OnSearchComplete() {
    qhAdventure::OnSearchComplete();
    // The stage guards the reward: it moves to 1 here, so a second completion gives no second
    // screwdriver and only names the return scene.
    if (GetStage() == 0) {
        GiveInventoryItem("ch1_Screwdriver", true);
        // The hall reads this flag and then hides its way to the wardrobe.
        SetGlobalFlag("ch1_GarderobHO1_finished", 1);
        SetStage(1);
        qhDiary::Instance()->DeactivateClue(1, true);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Entrance");
}
