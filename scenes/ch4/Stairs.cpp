/*
 * Sets the stairs scene out from one global flag and moves it on with one pull. Enter copies
 * ch4_stair_opened into stairsDown_ and shows either the handle or the lowered stairs. A click on
 * the handle sets member and flag together, so this visit and the next entry agree. The way up
 * appears with the pull, or on entry while the attic is unfinished.
 */
#include "scenes/ch4/Stairs.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch4/Chapter4.h"

namespace {

qhAdventure* MakeStairs() { return new qhAdvCh4_Stairs(); }

SceneClassRegistration s_qhAdvCh4_Stairs("qhAdvCh4_Stairs", &MakeStairs);

constexpr const char* kAttic = "zone_goto_AtticHO";
constexpr const char* kHandle = "zone_handle";

}  // namespace

void qhAdvCh4_Stairs::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    // self tells whether the scene outlived the base's Enter; if it did not, no member may be
    // touched.
    if (!self.IsValid()) return;
    stairsDown_ = ch4::IsSet("ch4_stair_opened");
    ch4::ShowNode(this, kHandle, !stairsDown_);
    ch4::ShowNode(this, "bg_handle", !stairsDown_);
    ch4::ShowNode(this, "bg_stair_down", stairsDown_);
    HighlightObject(FindNode(kHandle), false, true, false);
    // Set before the condition below reads it, so what decides there is the finished flag and
    // stairsDown_.
    SetGlobalFlag("ch1_AtticHO1_unloked", 1);
    if (ch4::IsSet("ch1_AtticHO1_unloked") && !ch4::IsSet("ch1_AtticHO1_finished") && stairsDown_)
        HighlightStrong(FindNode(kAttic), true, false, true);
    else
        ch4::ShowNode(this, kAttic, false);
}

bool qhAdvCh4_Stairs::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // The hidden way up still takes the click, an item in hand going back:
    // the stairs are out of reach, or the attic is searched.
    if (ch4::Named(zone, kAttic) && !zone->IsVisible(false)) {
        if (held) ReleaseHeldItem(true);
        if (!stairsDown_)
            ShowHintText("$ID_CH4_CORRIDOR_ATTIC", 2, true);
        else
            ShowTutorialText("$ID_CH4_STAIRS_DONE");
        return true;
    }
    if (!held && !stairsDown_ && ch4::Named(zone, kHandle)) return PullHandle(zone);
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh4_Stairs::PullHandle(TransformNode* zone) {
    RemoveHighlight(zone, true);
    stairsDown_ = true;
    SetGlobalFlag("ch4_stair_opened", 1);
    ch4::ShowNode(this, kHandle, false);
    // The handle's picture stays until the next visit: the stairs come down over it.
    ch4::ShowNode(this, "bg_stair_down", true);
    ch4::PlayOn(this, "bg_stair_down", "fadein", 0.5f);
    // Enter hid the way up while the stairs were up; once visible, its clicks pass the hidden-zone
    // branch and reach the base.
    ch4::ShowNode(this, kAttic, true);
    HighlightStrong(FindNode(kAttic), true, false, true);
    PlaySoundEffect("ch4_stairs", -1.0f);
    return true;
}
