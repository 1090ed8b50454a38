/*
 * Rebuilds the entrance from the chapter's flags on each visit; the cupboard is the one thing
 * opened here. Enter copies the flags into members and then shows, hides or lights the nodes,
 * leaving the way to the table to ShowSearchWay. The fires and the box change only through flags
 * that this code reads and does not write. OnZoneClick keeps just the empty-handed click on the
 * closed cupboard and passes the rest to the base.
 */
#include "scenes/ch7/Entrance.h"

#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "scenes/ch7/Chapter7.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeEntrance() { return new qhAdvCh7_Entrance(); }

SceneClassRegistration s_qhAdvCh7_Entrance("qhAdvCh7_Entrance", &MakeEntrance);

constexpr const char* kCupboard = "zone_shkaf";
constexpr const char* kSearchWay = "zone_goto_TableHO";
constexpr const char* kBottle1 = "item_ch7_bottle_index1_5";
constexpr const char* kBottle2 = "item_ch7_bottle_index2_5";
constexpr const char* kBottle3 = "item_ch7_bottle_index3_5";
constexpr const char* kWire5 = "item_ch7_wire_index5_5";

// The diary: the fires, learned on entering (settled by the elevator).
constexpr int32_t kFireClue = 0;

// A burning fire's flames: its node rebuilt from the flames' own model.
void Flames(qhAdventure* scene, const char* node, const char* model) {
    PanelControl* fire = scene->FindNode(node);
    if (!fire) return;
    if (!fire->Load(model)) LogPrintf("entrance: no model %s, %s shows no flames", model, node);
}

}  // namespace

void qhAdvCh7_Entrance::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    ch7::Clue(kFireClue);
    // The stage is below 0 only until the first entry, so the music is started here once and later
    // visits leave it alone.
    if (GetStage() < 0) {
        qhGameManager::Instance()->PlayChapterMusic(chapter, true);
        SetStage(0);
    }
    boxOpened_ = GetGlobalFlag("ch7_Box_opened") > 0;
    fire1Out_ = GetGlobalFlag("ch7_fire1_off") > 0;
    fire2Out_ = GetGlobalFlag("ch7_fire2_off") > 0;
    cupboardOpen_ = GetSceneFlag("m_shkaf_open") > 0;
    lampsOn_ = GetGlobalFlag("ch7_lamps_on") > 0;
    wireOn_ = GetGlobalFlag("ch7_wire_on") > 0;

    if (!wireOn_) ch7::NotYet(this, kWire5);
    // The part was picked up in the elevator.
    if (GetGlobalFlag("ch7_bottle2_finded") > 0) ch7::ShowNode(this, kBottle2, false);
    ch7::ShowNode(this, "bg_box open", boxOpened_);
    // A fire that is out is not hidden: its node is left as it is, without the flames' model.
    if (!fire1Out_) Flames(this, "bg_fire1", "ch7_entrance_ctl_0");
    if (!fire2Out_) Flames(this, "bg_fire2", "ch7_entrance_ctl");
    ch7::ShowNode(this, "bg_shkaf open", cupboardOpen_);
    ch7::ShowNode(this, kCupboard, !cupboardOpen_);
    ShowSearchWay();
    for (const char* part : {kBottle1, kBottle2, kBottle3, kWire5}) RemoveHighlight(FindNode(part), false);
    // The first part lies inside the cupboard.
    if (!cupboardOpen_) ch7::ShowNode(this, kBottle1, false);
    if (!fire2Out_) ch7::Loop(this, "ch7_fire", 0.5f);
    ch7::Highlight(this, kCupboard);
    // Only a picture here: it goes once the extinguisher has been picked up in the elevator.
    ch7::ShowNode(this, "bg_fire_extinguisher", GetGlobalFlag("ch7_fire_extinguisher_finded") <= 0);
}

// The way shines while a search waits for the player and is gone otherwise.
void qhAdvCh7_Entrance::ShowSearchWay() {
    PanelControl* way = FindNode(kSearchWay);
    if (!way) return;
    bool waits = false;
    // The first search decides which flags count. First finished, second unlocked and not
    // finished: the way shines. First finished but second still locked: it is hidden, even though
    // the first search's unlock flag stays set.
    if (GetGlobalFlag("ch7_TableHO1_finished") > 0)
        waits = GetGlobalFlag("ch7_TableHO2_unloked") > 0 && GetGlobalFlag("ch7_TableHO2_finished") <= 0;
    else
        waits = GetGlobalFlag("ch7_TableHO1_unloked") > 0;
    way->SetVisible(waits);
    if (waits) HighlightStrong(way, true, false, true);
}

bool qhAdvCh7_Entrance::PickUpItem(TransformNode* item) {
    // The same part lies in the elevator: it goes there too.
    if (ch7::Named(item, kBottle2)) SetGlobalFlag("ch7_bottle2_finded", 1);
    // The shared part's flag is already set at this point, so whatever the base call runs sees it
    // as found.
    const bool picked = qhAdventure::PickUpItem(item);
    ch7::SettleWholeItems();
    return picked;
}

bool qhAdvCh7_Entrance::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && !cupboardOpen_ && ch7::Named(zone, kCupboard)) return OpenCupboard(zone);
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh7_Entrance::OpenCupboard(TransformNode* zone) {
    ch7::Unhighlight(this, zone);
    cupboardOpen_ = true;
    // Saved so that the next Enter shows the cupboard open and leaves the bottle part visible. The
    // lines below bring this visit to the same state, and hiding the zone keeps the cupboard from
    // being opened again.
    ch7::SetOwnFlag(this, "m_shkaf_open", 1);
    ch7::ShowNode(this, "bg_shkaf open", true);
    ch7::PlayOn(this, "bg_shkaf open", "fadeins", 0.5f);
    ch7::ShowNode(this, kBottle1, true);
    zone->SetVisible(false);
    return true;
}
