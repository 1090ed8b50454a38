#include "scenes/ch3/Lift.h"

#include <algorithm>

#include "app/Application.h"
#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameCallbacks.h"
#include "game/GameCommand.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "gfx/Gfx.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "scenes/ch3/Chapter3.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeLift() { return new qhAdvCh3_Lift(); }

SceneClassRegistration s_qhAdvCh3_Lift("qhAdvCh3_Lift", &MakeLift);

// The note's close button names this action; it reaches the lift only
// while the lift is the current level.
void OnLiftNoteClose(PanelControl*) {
    if (auto* lift = dynamic_cast<qhAdvCh3_Lift*>(qhApplication::Instance()->GetCurrentLevel())) lift->CloseNote();
}

GameActionRegistration noteClose("LiftNoteClose", &OnLiftNoteClose);

qhGameManager* Manager() { return qhGameManager::Instance(); }

// The diary: the way down (opened on entry, settled going down), the fuel
// and the puzzle (both opened by the note).
constexpr int32_t kWayDownClue = 0;
constexpr int32_t kFuelClue = 1;
constexpr int32_t kPuzzleClue = 2;

constexpr char kPumpPanel[] = "Main_pompa";
constexpr char kOverlayPanel[] = "Main_ch3_Lift_1";
constexpr char kPump[] = "zone_nasos";
constexpr char kPuzzle[] = "zone_gomg_RGPuzzle";
constexpr char kWayDown[] = "zone_goto_Dig";
constexpr char kNote[] = "zone_note";
constexpr char kWater[] = "bg_whater";
// How long the water takes to drain once the pump has run a while.
constexpr float kDrainSeconds = 1.5f;

// The pump turns from the fuel until the water is gone; every entry finds
// it still.
void RunPump(bool running) {
    if (PaneObject* pump = PanelManager::Instance()->FindPanel(kPumpPanel)) pump->SetAnimationsPaused(!running);
}

}  // namespace

void qhAdvCh3_Lift::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, extra);
    if (!self.IsValid()) return;
    ch3::Clue(kWayDownClue);
    if (!PanelManager::Instance()->AddPanel(kOverlayPanel, nullptr))
        LogPrintf("lift: no panel %s, the lift shows without it", kOverlayPanel);
    fuelIn_ = ch3::IsSceneSet("m_bensin_on");
    puzzleDone_ = ch3::IsSet("LiftPuzzleComplete");
    ch3::ShowNode(this, "bg_lift_note", false);
    ch3::ShowNode(this, "bg_black_screen", false);

    if (!puzzleDone_) HighlightMiddle(FindNode(kNote), true, true, false);
    if (!fuelIn_) HighlightMiddle(FindNode(kPump), true, true, false);
    if (!puzzleDone_) HighlightObject(FindNode(kPuzzle), false, true, false);
    else if (GetStage() == 2) HighlightMiddle(FindNode(kWayDown), true, true, false);

    if (GetStage() == 1) {
        for (const char* name : {"bg_cover_on", "bg_Chain_opend", kWater, kPump, kWayDown})
            ch3::ShowNode(this, name, false);
    } else if (GetStage() == 2) {
        for (const char* name : {"bg_cover_off", "bg_Chain_closed", "bg_puzzle", kWater, kPump, kPuzzle,
                                 "bg_lift_light_off", kNote})
            ch3::ShowNode(this, name, false);
        // Hidden as the scene opens (the note hangs there), the way down shows once the lift is open.
        ch3::ShowNode(this, kWayDown, true);
    } else {
        for (const char* name : {"bg_foreground_0A", "bg_cover_on", "bg_Chain_opend", kWayDown})
            ch3::ShowNode(this, name, false);
        PlayLoopSound("ch3_cable", -1.0f);
        if (PanelControl* spot = FindNode("bg_sparkles"))
            sparkles_ = ParticleManager::Instance()->CreateEmitter(spot, "sparkles", 0.0f, 0.0f);
        SetStage(0);
    }

    PaneObject* pump = PanelManager::Instance()->AddPanel(kPumpPanel, nullptr);
    if (pump) pump->SetAnimationsPaused(true);
    else LogPrintf("lift: no panel %s, the pump is not shown", kPumpPanel);

    if (puzzleDone_ && GetStage() == 1) {
        ch3::ClueDone(kPuzzleClue);
        Manager()->CallLater(0.47f, 0, &qhAdvCh3_Lift::OpenLift, this);
        SetStage(2);
    }
    if (extra == "Dig") {
        // The lift arrives from below: the end of its climb.
        if (PanelControl* lift = FindNode("bg_lift"); lift && lift->PlayAnimation("lift_up_end", -1.0f))
            lift->SetTime(1.5f);
    }
}

void qhAdvCh3_Lift::OnLeave(GameCommand* command) {
    qhAdventure::OnLeave(command);
    if (!command || command->argument != "Dig") return;
    command->delay = 0.5f;
    command->duration = 1.0f;
    // No other way is taken while the lift sinks.
    command->lockWhenQueued = true;
    ch3::PlayOn(this, "bg_lift", "lift_down_beg", -1.0f);
    PlaySoundEffect("ch3_lift", -1.0f);
}

bool qhAdvCh3_Lift::OnZoneHover(TransformNode* node, TransformNode* held, bool entering) {
    // Before the fuel the puzzle's controls are dead: no hover at all.
    if (ch3::Named(node, kPuzzle) && GetStage() <= 0) return false;
    return qhAdventure::OnZoneHover(node, held, entering);
}

bool qhAdvCh3_Lift::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (ch3::Named(zone, kPump) && GetStage() < 1 && !fuelIn_) {
            qhInventory::Instance()->AddNeeded("tank");
            ShowHintText("$ID_CH3_LIFT1_NASOS", 2, true);
            RemoveHighlight(zone, true);
            return true;
        }
        if (ch3::Named(zone, "zone_tank") && GetStage() < 1 && !fuelIn_) {
            ShowHintText("$ID_CH3_LIFT1_TANK", 2, true);
            return true;
        }
        if (ch3::Named(zone, "zone_tank") && fuelIn_) {
            ShowTutorialText("$ID_CH3_LIFT1_TANK_FULL");
            return true;
        }
        if (ch3::Named(zone, kPuzzle)) return ClickPuzzle(zone);
        if (ch3::Named(zone, kNote) && GetStage() < 2) return OpenNote();
        // Hidden until the lift opens, the way down takes no press before.
        if (ch3::Named(zone, kWayDown) && GetStage() == 2 && zone->IsVisible(false)) return GoDown(zone);
    } else if (ch3::Named(held, "tank") && !fuelIn_) {
        // The fuel goes into the tank: poured on the pump or on its tank.
        if (ch3::Named(zone, kPump)) return PourFuel(zone);
        if (ch3::Named(zone, "zone_tank"))
            if (PanelControl* pump = FindNode(kPump)) return PourFuel(pump);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh3_Lift::ClickPuzzle(TransformNode* zone) {
    RemoveHighlight(zone, true);
    if (GetStage() < 1) {
        ShowHintText("$ID_CH3_LIFT1_MG", 2, true);
        return true;
    }
    // Repaired, the lift has no use for its puzzle.
    if (GetStage() >= 2) return false;
    return qhAdventure::OnZoneClick(zone, nullptr);
}

bool qhAdvCh3_Lift::OpenNote() {
    RemoveHighlight(FindNode(kNote), true);
    CloseTutorialText();
    ch3::ShowNode(this, "bg_note_close", true);
    ch3::ShowNode(this, "bg_black_screen", true);
    ch3::PlayOn(this, "bg_black_screen", "fadein", 0.5f);
    ch3::ShowNode(this, "bg_lift_note", true);
    ch3::PlayOn(this, "bg_lift_note", "note_app", 0.5f);
    ch3::Clue(kFuelClue);
    ch3::Clue(kPuzzleClue);
    noteOpen_ = true;
    SetInputLock(true);
    return true;
}

void qhAdvCh3_Lift::CloseNote() {
    if (!noteOpen_) return;
    Gfx::Instance()->RemoveCursorCaption();
    noteOpen_ = false;
    ch3::ShowNode(this, "bg_note_close", false);
    ch3::PlayOn(this, "bg_lift_note", "fadeout", 0.3f);
    ch3::PlayOn(this, "bg_black_screen", "fadeout", 0.3f);
    SetInputLock(false);
}

bool qhAdvCh3_Lift::PourFuel(TransformNode* zone) {
    fuelIn_ = true;
    ch3::SetOwnFlag(this, "m_bensin_on", 1);
    ch3::ClueDone(kFuelClue);
    ReleaseHeldItem(false);
    SetStage(1);
    Manager()->CallLater(2.0f, 0, &qhAdvCh3_Lift::DrainWater, this);
    LockInputFor(3.5f);
    zone->SetVisible(false);
    StopLoopSound("ch3_cable");
    PlaySoundEffect("ch3_nasos", -1.0f);
    PlaySoundEffect("ch3_benzin", -1.0f);
    RemoveHighlight(zone, true);
    RunPump(true);
    if (ParticleEmitter* sparkles = sparkles_.Get()) sparkles->StopEmitting();
    return true;
}

bool qhAdvCh3_Lift::GoDown(TransformNode* zone) {
    ch3::ClueDone(kWayDownClue);
    RemoveHighlight(zone, true);
    return qhAdventure::OnZoneClick(zone, nullptr);
}

void qhAdvCh3_Lift::DrainWater(int32_t) {
    PanelControl* water = FindNode(kWater);
    // Without the water's picture the floor is dry at once.
    if (!water) {
        OnWaterDrained(nullptr);
        return;
    }
    waterAt_ = water->GetPosition();
    waterScale_ = water->GetScale();
    draining_ = 0.0f;
}

bool qhAdvCh3_Lift::Update(float dt) {
    if (draining_ >= 0.0f && !IsGlobalPaused()) StepDrain(dt);
    return qhAdventure::Update(dt);
}

void qhAdvCh3_Lift::StepDrain(float dt) {
    PanelControl* water = FindNode(kWater);
    draining_ += dt;
    const float done = std::min(draining_ / kDrainSeconds, 1.0f);
    if (!water || done >= 1.0f) {
        if (water) {
            water->SetVisible(false);
            water->SetPosition(waterAt_);
            water->SetScale(waterScale_);
        }
        OnWaterDrained(water);
        return;
    }
    // The picture as it rests: its bottom edge and its origin, in the
    // world. Squashed about its origin by what is left of it, and moved
    // down by the part gone of the way from its origin to its bottom, it
    // keeps its bottom edge where it was.
    water->SetPosition(waterAt_);
    water->SetScale(waterScale_);
    const float bottom = water->GetWorldBounds().max.y;
    const float origin = water->GetWorldPosition().y;
    water->SetScale(math::vector2(waterScale_.x, waterScale_.y * std::max(1.0f - done, 0.001f)));
    water->SetPosition(math::vector2(waterAt_.x, waterAt_.y + done * (bottom - origin)));
}

std::string qhAdvCh3_Lift::PendingWork() const {
    if (draining_ >= 0.0f) return "water draining";
    return qhAdventure::PendingWork();
}

void qhAdvCh3_Lift::OnWaterDrained(TransformNode*) {
    draining_ = -1.0f;
    ch3::ShowNode(this, "bg_foreground_0A", true);
    RunPump(false);
}

void qhAdvCh3_Lift::OpenLift(int32_t) {
    ch3::PlayOn(this, "bg_cover_off", "fadeout", 1.0f);
    ch3::ShowNode(this, "bg_cover_on", true);
    ch3::PlayOn(this, "bg_cover_on", "fadein", 1.0f);
    ch3::PlayOn(this, "bg_puzzle", "fadeout", 1.0f);
    ch3::ShowNode(this, kWayDown, true);
    // The note comes down as the way opens: its place is the way's now.
    ch3::ShowNode(this, kNote, false);
    ch3::ShowNode(this, kPuzzle, false);
    Manager()->CallLater(1.0f, 0, &qhAdvCh3_Lift::OpenChain, this);
    LockInputFor(2.0f);
}

void qhAdvCh3_Lift::OpenChain(int32_t) {
    ch3::PlayOn(this, "bg_Chain_closed", "fadeout", 0.5f);
    ch3::ShowNode(this, "bg_Chain_opend", true);
    ch3::PlayOn(this, "bg_Chain_opend", "fadein", 0.5f);
    ch3::PlayOn(this, "bg_lift_light_off", "blinkmain_blink_anim", 0.6f);
    HighlightMiddle(FindNode(kWayDown), true, true, false);
}
