#include "scenes/ch6/Lab.h"

#include <cstring>

#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeLab() { return new qhAdvCh6_Lab(); }

SceneClassRegistration s_qhAdvCh6_Lab("qhAdvCh6_Lab", &MakeLab);

constexpr const char* kValve = "zone_valve";
constexpr const char* kTube = "zone_prob";
constexpr const char* kAlembic = "zone_alembic";
constexpr const char* kFireplace = "zone_kamin";
constexpr const char* kWater = "zone_whater";

// The alembic's states: empty, red, green, violet (both), distilled, taken.
constexpr int32_t kEmpty = 0;
constexpr int32_t kRed = 1;
constexpr int32_t kGreen = 2;
constexpr int32_t kViolet = 3;
constexpr int32_t kDistilled = 4;
constexpr int32_t kAlembicTaken = 5;

// The bottle's states: none, water from the valve, holy water, taken.
constexpr int32_t kNoBottle = -1;
constexpr int32_t kFilled = 0;
constexpr int32_t kLabHolyWater = 1;
constexpr int32_t kBottleTaken = 2;

// The tube's states: yellow not dipped yet, turned green, taken.
constexpr int32_t kYellow = -1;
constexpr int32_t kTurnedGreen = 0;
constexpr int32_t kTubeTaken = 1;

// The fire count: never lit, lit once, lit twice.
constexpr int32_t kNeverLit = -1;
constexpr int32_t kLitOnce = 0;
constexpr int32_t kLitTwice = 1;

// How long each burning holds the player, and when its fire is out.
constexpr float kFirstBurnBlock = 1.5f;
constexpr float kFirstBurnOut = 1.5f;
constexpr float kSecondBurnBlock = 2.6f;
constexpr float kSecondBurnOut = 2.5f;

bool HoldsWood(const TransformNode* held) { return held && std::strstr(held->GetName(), "ch6wood") != nullptr; }

}  // namespace

void qhAdvCh6_Lab::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    valveOn_ = GetSceneFlag("m_valve_on") > 0;
    tubeState_ = GetSceneFlag("m_prob_state");
    bottleState_ = GetSceneFlag("m_bottle_state");
    alembicState_ = GetSceneFlag("m_alembic_state");
    woodIn_ = GetSceneFlag("m_kamin_trunk") > 0;
    fireCount_ = GetSceneFlag("m_kamin_fire");
    // A fresh alembic is empty, not absent.
    if (alembicState_ == -1) {
        alembicState_ = kEmpty;
        SetSceneFlag("m_alembic_state", kEmpty);
    }
    if (alembicState_ == kDistilled) HighlightObject(FindNode(kAlembic), false, false, false);
    ShowState();
}

void qhAdvCh6_Lab::ShowState() {
    ch6::ShowNode(this, "bg_valve", valveOn_);
    ch6::ShowNode(this, "bg_empt1", tubeState_ == kTubeTaken);
    ch6::ShowNode(this, "bg_green", tubeState_ == kTurnedGreen);
    ch6::ShowNode(this, "bg_kolbaempt", bottleState_ == kFilled || bottleState_ == kLabHolyWater);
    ch6::ShowNode(this, "bg_snt_whater", bottleState_ == kLabHolyWater);
    ch6::ShowNode(this, "bg_kolba-", alembicState_ == -1 || alembicState_ == kAlembicTaken);
    ch6::ShowNode(this, "bg_ritortared", alembicState_ == kRed);
    ch6::ShowNode(this, "bg_ritortagreen", alembicState_ == kGreen);
    ch6::ShowNode(this, "bg_ritortaful", alembicState_ == kViolet);
    ch6::ShowNode(this, "bg_ritortaempty", alembicState_ == kDistilled);
    ch6::ShowNode(this, "bg_drova", woodIn_);
    ch6::ShowNode(this, "bg_fire", false);
}

bool qhAdvCh6_Lab::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (held ? ClickWithItem(zone, held) : ClickBare(zone)) return true;
    // Anything else: the base, where an item goes back to the bar.
    return qhAdvCh6::OnZoneClick(zone, held);
}

bool qhAdvCh6_Lab::ClickWithItem(TransformNode* zone, TransformNode* held) {
    if (ch6::Named(zone, kValve)) {
        if (ch6::Named(held, "ch6valve") && !valveOn_) return PutValve();
        if (ch6::Named(held, "ch6bottle_empty")) return valveOn_ ? FillBottle() : RefuseBottleAtClosedValve();
    }
    // The stand under the pipe is where the bottle fills, and says so: the
    // bottle held over it fills as it does at the valve.
    if (ch6::Named(zone, kWater) && ch6::Named(held, "ch6bottle_empty") && bottleState_ == kNoBottle)
        return valveOn_ ? FillBottle() : RefuseBottleAtClosedValve();
    if (ch6::Named(zone, kTube) && ch6::Named(held, "ch6probirka_yellow") && tubeState_ == kYellow)
        return DipYellowTube();
    if (ch6::Named(zone, kAlembic)) {
        const bool red = ch6::Named(held, "ch6probirka_red");
        const bool before = alembicState_ == kEmpty || alembicState_ == kRed || alembicState_ == kGreen;
        if ((red || ch6::Named(held, "ch6probirka_green")) && before) return PourIntoAlembic(red);
        if (ch6::Named(held, "ch6probirka_yellow")) return RefuseYellowTubeInAlembic();
    }
    if (ch6::Named(zone, kFireplace)) {
        if (HoldsWood(held) && !woodIn_) return PutWood();
        // Without a violet alembic the torch burns nothing (and resets
        // nothing): it goes back to the bar.
        if (ch6::Named(held, "ch6Torch") && woodIn_ && fireCount_ < kLitTwice && alembicState_ == kViolet)
            return Burn();
    }
    if (ch6::Named(zone, kWater) && ch6::Named(held, "ch6cross") && bottleState_ == kFilled) return BlessWater();
    return false;
}

bool qhAdvCh6_Lab::ClickBare(TransformNode* zone) {
    if (ch6::Named(zone, kWater)) {
        if (bottleState_ == kLabHolyWater) return TakeHolyWater(zone);
        if (bottleState_ == kNoBottle) return DescribeFlask();
        if (bottleState_ == kFilled) return DescribeWaterInFlask();
    }
    if (ch6::Named(zone, kTube)) {
        if (tubeState_ == kYellow) return DescribeBlueTube();
        if (tubeState_ == kTurnedGreen) return TakeGreenTube(zone);
    }
    if (ch6::Named(zone, kAlembic)) {
        if (alembicState_ == kDistilled) return TakeDistilledAlembic(zone);
        if (alembicState_ == kViolet) return DescribeVioletAlembic();
        if (alembicState_ == kEmpty || alembicState_ == kRed || alembicState_ == kGreen) return DescribeAlembic();
    }
    if (ch6::Named(zone, kValve)) {
        if (!valveOn_) return DescribeValveOff();
        if (bottleState_ == kNoBottle) return DescribeValve();
    }
    if (ch6::Named(zone, kFireplace)) {
        if (woodIn_ && fireCount_ < kLitTwice && alembicState_ != kViolet) return DescribeWoodWithoutViolet();
        if (woodIn_ && alembicState_ == kViolet) return DescribeWoodReady();
        if (!woodIn_ && fireCount_ == kNeverLit) return DescribeEmptyFireplace();
        if (!woodIn_ && fireCount_ == kLitOnce) return DescribeFireplaceForSecondWood();
    }
    return false;
}

void qhAdvCh6_Lab::Store(const char* flag, int32_t value) { ch6::SetOwnFlag(this, flag, value); }

// A layer that fades out is hidden at the fade's end, as the next entry
// shows it; a walk waits for the fade.
void qhAdvCh6_Lab::FadeOut(const char* layer) {
    PanelControl* node = FindNode(layer);
    if (node && !PlayAnimationByNameThen(node, "fadeout", 0.5f, &qhAdvCh6_Lab::OnFadedOut, this)) OnFadedOut(node);
}

void qhAdvCh6_Lab::OnFadedOut(TransformNode* layer) {
    if (layer) layer->SetVisible(false);
}

// ---- with an item held ----

bool qhAdvCh6_Lab::PutValve() {
    valveOn_ = true;
    Store("m_valve_on", 1);
    ch6::ShowNode(this, "bg_valve", true);
    ch6::PlayOn(this, "bg_valve", "fadeins", 0.5f);
    ReleaseHeldItem(false);
    ch6::Sound("ch2_valve");
    return true;
}

// The bottle stays in hand: the player is told to open the water first.
bool qhAdvCh6_Lab::RefuseBottleAtClosedValve() {
    ShowTutorialText("$ID_CH6_LAB_Valve_wrong");
    return true;
}

bool qhAdvCh6_Lab::FillBottle() {
    bottleState_ = kFilled;
    Store("m_bottle_state", bottleState_);
    ch6::ShowNode(this, "bg_kolbaempt", true);
    ch6::PlayOn(this, "bg_kolbaempt", "fadeins", 0.5f);
    ReleaseHeldItem(false);
    ch6::Sound("ch6_whater");
    return true;
}

bool qhAdvCh6_Lab::DipYellowTube() {
    tubeState_ = kTurnedGreen;
    Store("m_prob_state", tubeState_);
    ch6::ShowNode(this, "bg_green", true);
    ch6::PlayOn(this, "bg_green", "fadeins", 0.5f);
    ReleaseHeldItem(false);
    ch6::Sound("ch6_lab_mix");
    return true;
}

// The second tube, whichever colour (red twice too), makes the mixture violet.
bool qhAdvCh6_Lab::PourIntoAlembic(bool red) {
    if (alembicState_ == kRed || alembicState_ == kGreen) {
        alembicState_ = kViolet;
        ch6::Sound("ch6_lab_mix");
        FadeOut("bg_ritortagreen");
        FadeOut("bg_ritortared");
        ch6::ShowNode(this, "bg_ritortaful", true);
        ch6::PlayOn(this, "bg_ritortaful", "fadeins", 0.5f);
    } else {
        alembicState_ = red ? kRed : kGreen;
        ch6::Sound("ch3_water");
        const char* layer = red ? "bg_ritortared" : "bg_ritortagreen";
        ch6::ShowNode(this, layer, true);
        ch6::PlayOn(this, layer, "fadeins", 0.5f);
    }
    Store("m_alembic_state", alembicState_);
    ReleaseHeldItem(false);
    return true;
}

bool qhAdvCh6_Lab::RefuseYellowTubeInAlembic() {
    ShowTutorialText("$ID_CH6_LAB_Alembik_wrong");
    return true;
}

bool qhAdvCh6_Lab::PutWood() {
    woodIn_ = true;
    Store("m_kamin_trunk", 1);
    ch6::ShowNode(this, "bg_drova", true);
    ch6::PlayOn(this, "bg_drova", "fadeins", 0.2f);
    ReleaseHeldItem(false);
    ch6::Sound("ch2_getaxe");
    return true;
}

// The first burning only opens the second table search (which gives the
// wood for the second); the second distils the alembic. The torch is kept.
bool qhAdvCh6_Lab::Burn() {
    fireCount_ += 1;
    Store("m_kamin_fire", fireCount_);
    woodIn_ = false;
    Store("m_kamin_trunk", 0);
    ch6::ShowNode(this, "bg_fire", true);
    ch6::PlayOn(this, "bg_fire", "fadeins", 0.5f);
    qhGameManager* manager = qhGameManager::Instance();
    if (fireCount_ == kLitTwice) {
        alembicState_ = kDistilled;
        Store("m_alembic_state", alembicState_);
        manager->CallLater(kSecondBurnOut, 0, &qhAdvCh6_Lab::OnFireBurntOut, this);
        manager->BlockInput(kSecondBurnBlock);
    } else {
        SetGlobalFlag("ch6_TableHO2_unloked", 1);
        manager->CallLater(kFirstBurnOut, 0, &qhAdvCh6_Lab::OnFireBurntOut, this);
        manager->BlockInput(kFirstBurnBlock);
    }
    ReleaseHeldItem(true);
    ch6::Sound("ch6_wood_burn");
    return true;
}

bool qhAdvCh6_Lab::BlessWater() {
    bottleState_ = kLabHolyWater;
    Store("m_bottle_state", bottleState_);
    ReleaseHeldItem(false);
    ch6::ShowNode(this, "bg_snt_whater", true);
    ch6::PlayOn(this, "bg_snt_whater", "fadeins", 0.5f);
    ch6::Sound("ch6_sweat_whater");
    return true;
}

void qhAdvCh6_Lab::OnFireBurntOut(int32_t) {
    FadeOut("bg_fire");
    FadeOut("bg_drova");
    if (alembicState_ == kDistilled) {
        // Only the distilled alembic is there to take: the ring comes with
        // it (after the first burning the alembic only says it needs more
        // heat, and the way on is the prison's table).
        HighlightObject(FindNode(kAlembic), false, false, false);
        ch6::ShowNode(this, "bg_ritortaempty", true);
        ch6::PlayOn(this, "bg_ritortaempty", "fadeins", 0.5f);
        FadeOut("bg_ritortaful");
    } else {
        ShowTutorialText("$ID_CH6_LAB_Drova");
    }
}

// ---- with nothing held ----

bool qhAdvCh6_Lab::TakeHolyWater(TransformNode* zone) {
    bottleState_ = kBottleTaken;
    Store("m_bottle_state", bottleState_);
    // The bottle goes with its holy water: nothing is left on the stand.
    FadeOut("bg_kolbaempt");
    FadeOut("bg_snt_whater");
    GiveItemFromNode("ch6bottle_full", zone, 1.1f);
    return true;
}

bool qhAdvCh6_Lab::DescribeFlask() {
    ShowTutorialText("$ID_CH6_LAB_Flask");
    return true;
}

bool qhAdvCh6_Lab::DescribeWaterInFlask() {
    ShowTutorialText("$ID_CH6_LAB_Flask_Whater");
    return true;
}

bool qhAdvCh6_Lab::DescribeBlueTube() {
    ShowTutorialText("$ID_CH6_LAB_Blue_tube");
    return true;
}

bool qhAdvCh6_Lab::TakeGreenTube(TransformNode* zone) {
    GiveItemFromNode("ch6probirka_green", zone, 1.5f);
    tubeState_ = kTubeTaken;
    Store("m_prob_state", tubeState_);
    ch6::ShowNode(this, "bg_empt1", true);
    ch6::PlayOn(this, "bg_empt1", "fadeins", 0.2f);
    return true;
}

bool qhAdvCh6_Lab::TakeDistilledAlembic(TransformNode* zone) {
    alembicState_ = kAlembicTaken;
    Store("m_alembic_state", alembicState_);
    // Its ring goes with it: the empty stand left behind does nothing.
    RemoveHighlight(zone, true);
    GiveItemFromNode("ch6alembic_full", zone, 1.2f);
    ch6::ShowNode(this, "bg_kolba-", true);
    ch6::PlayOn(this, "bg_kolba-", "fadeins", 0.2f);
    return true;
}

bool qhAdvCh6_Lab::DescribeVioletAlembic() {
    ShowTutorialText("$ID_CH6_LAB_Alembik_violet");
    return true;
}

bool qhAdvCh6_Lab::DescribeAlembic() {
    ShowHintText("$ID_CH6_LAB_Alembik", 2, true);
    return true;
}

bool qhAdvCh6_Lab::DescribeValveOff() {
    ShowTutorialText("$ID_CH6_LAB_Valve_off");
    return true;
}

bool qhAdvCh6_Lab::DescribeValve() {
    ShowHintText("$ID_CH6_LAB_Valve", 2, true);
    return true;
}

bool qhAdvCh6_Lab::DescribeWoodWithoutViolet() {
    ShowTutorialText("$ID_CH6_LAB_Kamin_WoodWrong");
    return true;
}

bool qhAdvCh6_Lab::DescribeWoodReady() {
    ShowTutorialText("$ID_CH6_LAB_Kamin_Wood");
    return true;
}

bool qhAdvCh6_Lab::DescribeEmptyFireplace() {
    ShowTutorialText("$ID_CH6_LAB_Kamin");
    return true;
}

bool qhAdvCh6_Lab::DescribeFireplaceForSecondWood() {
    ShowHintText("$ID_CH6_LAB_KaminSecond", 2, true);
    return true;
}
