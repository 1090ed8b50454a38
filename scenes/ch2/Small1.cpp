/*
 * Handles the leaking wall and the two ways on from the room, the pipes and the workshop search.
 * Enter reads wallSmashed_ from its scene flag and sets up the pictures, light, sound and
 * highlights to match. OnZoneClick steps in only for the pipes zone while the wall stands; the
 * right tool leads to SmashWall, which makes the same changes live and saves the flag. Afterwards
 * the same zone is left to the base class.
 */
#include "scenes/ch2/Small1.h"

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhInventory.h"
#include "scenes/ch2/Chapter2.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeSmall1() { return new qhAdvCh2_Small1(); }

SceneClassRegistration s_qhAdvCh2_Small1("qhAdvCh2_Small1", &MakeSmall1);

constexpr const char* kPipes = "zone_goto_HousePipes";
constexpr const char* kSearch = "zone_goto_BaseWorkshop";
constexpr const char* kWater = "4_water-doun_[00-11].png";

// The diary: the wall, and the hot water the pipes behind it lead to.
constexpr int32_t kWallClue = 7;
constexpr int32_t kHotWaterClue = 8;

// A basement search is open and not yet finished.
bool SearchOpen() {
    // The searches run in order: until the first is finished only its own unlock flag counts,
    // whatever the second's says. With the first finished and the second unlocked but unfinished
    // the result is true; with both finished it is false.
    if (!ch2::IsSet("ch2_BaseWorkshop_HO1_Finished")) return ch2::IsSet("ch2_BaseWorkshop_HO1_unloked");
    return !ch2::IsSet("ch2_BaseWorkshop_HO2_Finished") && ch2::IsSet("ch2_BaseWorkshop_HO2_unloked");
}

}  // namespace

void qhAdvCh2_Small1::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    ch2::Clue(kWallClue);
    wallSmashed_ = ch2::IsSceneSet("m_wall_smashed");
    const bool light = ch2::IsSet("ch2_Basement_Light_on");
    ch2::ShowNode(this, "bg_background_01", wallSmashed_);
    ch2::ShowNode(this, kPipes, wallSmashed_);
    // A missing light panel is only logged, and the scene carries on without it.
    if (light && !PanelManager::Instance()->AddPanel("Main_ch2_Small1_light", nullptr))
        LogPrintf("panel not found:%s", "Main_ch2_Small1_light");
    if (wallSmashed_) MoveWaterAway();
    if (SearchOpen()) {
        if (ch2::IsSet("ch2_BaseWorkshop_HO1_highlight")) HighlightStrong(FindNode(kSearch), true, false, true);
    } else {
        ch2::ShowNode(this, kSearch, false);
    }
    HighlightMiddle(FindNode(kPipes), true, true, true);
    // Started only while the wall stands; SmashWall stops it under the same name, so the two names
    // must stay equal.
    if (!wallSmashed_) PlayLoopSound("ch2_water", -1.0f);
    if (!light) ch2::Darken(this);
}

void qhAdvCh2_Small1::MoveWaterAway() {
    // The water belongs to the main panel, so it is looked up there, and it is moved far off
    // instead of being hidden. A missing node is simply skipped.
    if (PanelControl* water = FindNode(kWater, GetMainPanel())) water->SetPosition(math::vector2(5000.0f, 5000.0f));
}

bool qhAdvCh2_Small1::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // After the wall is broken the pipes zone takes this path as well, so the base class handles
    // it like any other zone.
    if (!ch2::Named(zone, kPipes) || wallSmashed_) return qhAdventure::OnZoneClick(zone, held);
    if (!held) {
        ShowHintText("$ID_CH2_Small_Wall", 2, true);
        // The highlight goes after the first empty-handed try, but Enter sets it again on the next
        // visit.
        RemoveHighlight(zone, true);
        qhInventory::Instance()->AddNeeded("topor");
        return true;
    }
    if (ch2::Named(held, "topor")) {
        SmashWall(zone);
        return true;
    }
    // The crowbar gets its own answer and returns to the bar; the wall stays as it was.
    if (ch2::Named(held, "lom")) {
        ShowTutorialText("$ID_CH2_Small_lom");
        ReleaseHeldItem(true);
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}

void qhAdvCh2_Small1::SmashWall(TransformNode* zone) {
    RemoveHighlight(zone, true);
    ch2::ClueDone(kWallClue);
    ch2::ClueDone(kHotWaterClue);
    // Matches the 0.5 s fade-in of the broken wall, so no click lands during it.
    LockInputFor(0.5f);
    MoveWaterAway();
    ch2::ShowNode(this, "bg_background_01", true);
    ch2::PlayOn(this, "bg_background_01", "fadein", 0.5f);
    wallSmashed_ = true;
    ch2::SetOwnFlag(this, "m_wall_smashed", 1);
    ch2::ShowNode(this, kPipes, true);
    ReleaseHeldItem(false);
    StopLoopSound("ch2_water");
    PlaySoundEffect("ch2_wall", -1.0f);
}
