#include "scenes/ch2/Corridor2.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "platform/base/Crt.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "scenes/ch2/Chapter2.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeCorridor2() { return new qhAdvCh2_Corridor2(); }

SceneClassRegistration s_qhAdvCh2_Corridor2("qhAdvCh2_Corridor2", &MakeCorridor2);

constexpr const char* kAxe = "zone_topor";
constexpr const char* kPipe = "2_waterpipe_[00-07].tga";

// The diary: the hot water, opened here, settled when the wall is smashed.
constexpr int32_t kHotWaterClue = 8;

// The axe comes free on the pull that brings the counter to this, from
// "no pull yet" (the absent flag's -1): the third.
constexpr int32_t kPullsToFree = 2;
constexpr int32_t kNoPull = -1;

}  // namespace

void qhAdvCh2_Corridor2::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    axeOff_ = ch2::IsSceneSet("m_topor_off");
    waterOff_ = ch2::IsSet("ch2_Corridor2_water_off");
    // Pulls past the freeing one count as that one: a count from the player
    // file never runs into the int's end. No player leaves a count below
    // "no pull yet" (absent, -1), and from far below it the axe would stay
    // stuck for as many pulls: such a count is refused, as if none were stored.
    const int32_t stored = GetSceneFlag("m_topor_counter");
    axeCounter_ = std::min(stored, kPullsToFree);
    if (stored < kNoPull) {
        LogPrintf("Corridor2: the axe's pull count %i from the player file is below %i, taken as no pull yet", stored,
                  kNoPull);
        axeCounter_ = kNoPull;
    }
    ch2::Clue(kHotWaterClue);
    // Past the fuse box for good: its zone in the first corridor goes.
    SetGlobalFlag("ch2_EBox_off", 1);
    HighlightObject(FindNode(kAxe), true, true, false);
    if (!waterOff_) {
        PlayLoopSound("ch2_hotwater", -1.0f);
        if (PaneObject* pane = GetMainPane())
            if (ParticleEmitter* steam =
                    ParticleManager::Instance()->CreateEmitter(pane, "water_smokie_coridor", 420.0f, 450.0f))
                steam->Prewarm(4.0f);
    } else if (PanelControl* pipe = FindNode(kPipe, GetMainPanel())) {
        pipe->SetPosition(math::vector2(5000.0f, 5000.0f));
    }
    ch2::ShowNode(this, "bg_crash", axeOff_);
    ch2::ShowNode(this, kAxe, !axeOff_);
    ch2::ShowNode(this, "bg_topor_2", !axeOff_);
    ch2::ShowNode(this, "bg_topor_1", false);
    ch2::ShowNode(this, "bg_luza", !waterOff_);
    ch2::ShowNode(this, "zone_goto_Hall", waterOff_);
}

bool qhAdvCh2_Corridor2::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (held) return qhAdventure::OnZoneClick(zone, held);
    if (ch2::Named(zone, "zone_water") && !waterOff_) {
        ShowHintText("$ID_CH2_Hallway_water", 3, true);
        return true;
    }
    if (ch2::Named(zone, "zone_tube") && !waterOff_) {
        ShowHintText("$ID_CH2_Hallway_tube", 2, true);
        return true;
    }
    if (ch2::Named(zone, kAxe) && !axeOff_) {
        PullAxe(zone);
        return true;
    }
    return qhAdventure::OnZoneClick(zone, nullptr);
}

void qhAdvCh2_Corridor2::PullAxe(TransformNode* zone) {
    RemoveHighlight(zone, true);
    ++axeCounter_;
    ch2::SetOwnFlag(this, "m_topor_counter", axeCounter_);
    if (axeCounter_ < kPullsToFree) {
        // Stuck fast: it gives a little each pull.
        ch2::PlayOn(this, "bg_topor_2", "show", 0.2f);
        ch2::PlayOn(this, "bg_topor_1", "hide", 0.2f);
        LockInputFor(0.3f);
        PlaySoundEffect("ch2_tryaxe", -1.0f);
        // Each pull says how far it gave, so a person knows to pull again.
        ShowTutorialText(StrFormat("$ID_CH2_Hallway_axe_%i", std::clamp(axeCounter_, 0, 1)));
        return;
    }
    ch2::ShowNode(this, "bg_topor_2", false);
    ch2::PlayOn(this, "bg_topor_1", "hide", 0.1f);
    ch2::ShowNode(this, "bg_crash", true);
    ch2::PlayOn(this, "bg_crash", "fadein", 0.2f);
    ch2::ShowNode(this, kAxe, false);
    GiveItemFromNode("topor", zone, 3.0f);
    axeOff_ = true;
    ch2::SetOwnFlag(this, "m_topor_off", 1);
    PlaySoundEffect("ch2_getaxe", -1.0f);
}
