#include "scenes/ch5/Storage.h"

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scene/Model.h"
#include "scene/Mover.h"
#include "scenes/ch5/Chapter5.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeStorage() { return new qhAdvCh5_StorageHO(); }

SceneClassRegistration s_qhAdvCh5_StorageHO("qhAdvCh5_StorageHO", &MakeStorage);

// Where the slab rests once slid aside, uncovering the idol.
const math::vector2 kStoneOpen(362.0f, 58.0f);
constexpr float kStoneSlideSeconds = 1.0f;

}  // namespace

void qhAdvCh5_StorageHO::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    const bool first = GetGlobalFlag("ch1_StorageHO1_unloked") > 0;
    const bool second = GetGlobalFlag("ch1_StorageHO2_unloked") > 0;
    // Placing the knight writes "m_knight_on"; this flag is never written, so
    // every visit starts with the knight off his horse.
    knightOn_ = GetSceneFlag("m_box_opened") > 0;
    stoneOpened_ = GetSceneFlag("m_stone_opened") > 0;
    // Never stored: the list's entries on show set them again on every entry
    // (OnEntryObjectActivated).
    horseAvailable_ = false;
    idolAvailable_ = false;

    if (!knightOn_) ch5::ShowNode(this, "cavalierhorse", false);
    if (stoneOpened_) {
        // Placed, not moved: it was slid aside on an earlier visit.
        if (PanelControl* stone = FindNode("bg_stone")) stone->SetPosition(kStoneOpen);
    }
    ch5::ShowNode(this, "zone_horse", false);
    ch5::ShowNode(this, "zone_knight", false);
    ch5::ShowNode(this, "zone_stone", false);

    // The office has been entered since the first search: the second one.
    if (GetStage() == 1 && second) {
        AddListObject(FindNode("light bulbs_1"));
        RefillList(1, 0);
        SetStage(2);
    }
    switch (GetStage()) {
        case 2:
            StartListSearch("label_ho2_*");
            if (!self.IsValid()) return;
            ShowHintText("$ID_CH5_StorageHO_SHint", 1, false);
            break;
        case 0:
        case 1:
        case 3:
            break;
        default:
            FillFirstList();
            break;
    }
    // Once the first search is done the horseman was found: neither the
    // horse nor the knight is left lying about.
    if (GetStage() != 0) {
        ch5::ShowNode(this, "bg_horse", false);
        ch5::ShowNode(this, "bg_cavalier", false);
    }
    if (first && GetStage() == 0) {
        StartListSearch("label_ho1_*");
        if (!self.IsValid()) return;
        if (!knightOn_) AddEntryAction(FindNode("cavalierhorse"), true, "bg_cavalier", "bg_horse");
        if (!stoneOpened_) AddEntryAction(FindNode("idol"), true, "zone_stone", nullptr);
    }
}

void qhAdvCh5_StorageHO::FillFirstList() {
    AddListObject(FindNode("cavalierhorse"));
    AddListObject(FindNode("spear"));
    AddListObject(FindNode("idol"));
    // The bulbs lie about the room from the start, but only the second
    // search asks for them.
    GetExcludedKeys().push_back("light bulbs");
    RefillList(20, 0);
    SetStage(0);
}

void qhAdvCh5_StorageHO::ShowListEntry(int32_t index) {
    if (GetStage() != 2) {
        qhAdventure::ShowListEntry(index);
        return;
    }
    ShowCountedListEntry(index, "ID_CH5_Storage_light bulbs");
}

void qhAdvCh5_StorageHO::OnEntryObjectActivated(TransformNode* object) {
    const char* name = object ? object->GetName() : nullptr;
    if (!knightOn_ && KeyMatches(name, "cavalierhorse")) {
        ch5::ShowNode(this, "zone_knight", true);
        ch5::ShowNode(this, "zone_horse", true);
        horseAvailable_ = true;
    }
    if (!stoneOpened_ && KeyMatches(name, "idol")) {
        ch5::ShowNode(this, "zone_stone", true);
        idolAvailable_ = true;
    }
}

bool qhAdvCh5_StorageHO::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (ch5::Named(zone, "zone_knight") && !knightOn_ && horseAvailable_) {
            // The knight follows the pointer.
            TakeInHand(FindNode("bg_cavalier"), false);
            return true;
        }
        if (ch5::Named(zone, "zone_stone") && !stoneOpened_ && idolAvailable_) return SlideStone();
        if (ch5::Named(zone, "zone_horse") && !knightOn_ && horseAvailable_) {
            ShowTutorialText("$ID_CH5_Storage_horse_click");
            return true;
        }
    } else if (ch5::Named(zone, "zone_horse") && ch5::Named(held, "bg_cavalier")) {
        return PlaceKnight();
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh5_StorageHO::PlaceKnight() {
    knightOn_ = true;
    SetLevelFlag("m_knight_on", 1, GetSceneName().c_str(), GetChapter());
    MarkEntry(FindNode("cavalierhorse"), false);
    // The knight becomes part of the mounted figure.
    ReleaseHeldItem(false);
    ch5::ShowNode(this, "cavalierhorse", true);
    ch5::ShowNode(this, "bg_horse", false);
    PlaySoundEffect("ch3_mg_take", -1.0f);
    ch5::ShowNode(this, "zone_horse", false);
    ch5::ShowNode(this, "zone_knight", false);
    return true;
}

bool qhAdvCh5_StorageHO::SlideStone() {
    stoneOpened_ = true;
    SetLevelFlag("m_stone_opened", 1, GetSceneName().c_str(), GetChapter());
    if (PanelControl* stone = FindNode("bg_stone")) {
        stone_ = stone;
        stone->MoveInTime(kStoneOpen, kStoneSlideSeconds);
    } else {
        LogPrintf("Storage: no \"bg_stone\" to slide; the idol is free all the same");
    }
    MarkEntry(FindNode("idol"), false);
    ch5::ShowNode(this, "zone_stone", false);
    PlaySoundEffect("ch5_plita", -1.0f);
    return true;
}

std::string qhAdvCh5_StorageHO::PendingWork() const {
    if (const TransformNode* stone = stone_.Get(); stone && stone->GetMover().IsValid()) return "the slab sliding";
    return qhAdventure::PendingWork();
}

void qhAdvCh5_StorageHO::OnSearchComplete() {
    qhAdventure::OnSearchComplete();
    if (GetStage() == 0) {
        GiveInventoryItem("ch5spear", true);
        SetGlobalFlag("ch1_StorageHO1_finished", 1);
        SetStage(1);
    } else if (GetStage() == 2) {
        for (const char* lamp : {"ch5lamp1", "ch5lamp2", "ch5lamp3", "ch5lamp4"}) GiveInventoryItem(lamp, false);
        SetGlobalFlag("ch1_StorageHO2_finished", 1);
        SetStage(3);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Corridor");
}
