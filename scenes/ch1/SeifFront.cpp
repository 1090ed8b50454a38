#include "scenes/ch1/SeifFront.h"

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "app/Application.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "platform/base/Crt.h"
#include "scenes/ch1/Chapter1.h"
#include "ui/PanelControl.h"

namespace {

// The diary's clue of the torn note's numbers (learned as the note is pieced
// together): settled as they open the safe.
constexpr int32_t kNoteClue = 5;

qhAdventure* MakeSeifFront() { return new qhAdvCh1_SeifFront(); }

SceneClassRegistration s_qhAdvCh1_SeifFront("qhAdvCh1_SeifFront", &MakeSeifFront);

constexpr float kPi = 3.1415927f;
// How fast a dial turns, in radians per second.
constexpr float kTurnSpeed = 2.147f;
constexpr int32_t kStep = 40;
constexpr int32_t kTurn = 9 * kStep;

const char* const kDials[2] = {"bg_TopRuchka", "bg_BottomRuchka"};
const char* const kRings[2] = {"bg_TopNumbers", "bg_BottomNumbers"};
const char* const kNumberFlags[2] = {"ch1_Seif_number1", "ch1_Seif_number2"};
// What exists of the lower dial only with the handle on.
const char* const kLowerDial[3] = {"bg_BottomMultiply", "bg_BottomRuchka", "bg_BottomShadow"};

float Radians(int32_t degrees) { return static_cast<float>(degrees) * kPi / 180.0f; }

}  // namespace

int32_t qhAdvCh1_SeifFront::Digit(int32_t angle) { return ((angle + 280) / 40) % 9 + 1; }

void qhAdvCh1_SeifFront::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    qhDiary::Instance()->ActivateClue(4);
    if (GetStage() < 0) {
        if (GetGlobalFlag("ch1_PaperCracked_complete") <= 0) ShowTutorialText("$ID_CH1_Safe_First");
        SetStage(0);
    }
    handleOn_ = GetGlobalFlag("ch1_handle_on") > 0;
    for (int32_t i = 0; i < 2; ++i) {
        dial_[i] = FindNode(kDials[i]);
        numbers_[i] = FindNode(kRings[i]);
        // Read on every entry: the front door draws new digits on each of its own.
        number_[i] = GetGlobalFlag(kNumberFlags[i]);
        angle_[i] = GetSceneFlag(StrFormat("m_angle_%i", i));
        if (angle_[i] < 0) {
            // A fresh safe never shows its own digit. The drawn start is
            // kept at once: a dial the player left alone shows the same
            // digit when the safe is seen again.
            do {
                angle_[i] = (platform::Rand() % 10) * kStep;
            } while (Digit(angle_[i]) == number_[i]);
            StoreAngle(i);
        } else {
            // A whole turn (nine steps) shows the same digit: the stored
            // angle, however large, is taken within one turn, so that the
            // turns after it stay far from the int's end.
            angle_[i] %= kTurn;
        }
        shownAngle_[i] = Radians(angle_[i]);
        turning_[i] = false;
        ShowAngle(i);
    }
    for (const char* name : kLowerDial) ch1::ShowNode(this, name, handleOn_);
    ch1::AddSafeAmbience(this);
}

void qhAdvCh1_SeifFront::ShowAngle(int32_t i) {
    if (TransformNode* dial = dial_[i].Get()) dial->SetRotation(shownAngle_[i]);
    if (TransformNode* ring = numbers_[i].Get()) ring->SetRotation(-shownAngle_[i]);
}

void qhAdvCh1_SeifFront::TurnDial(int32_t i) {
    if (!FindLoopSound("ch1_turn")) PlayLoopSound("ch1_turn", -1.0f);
    angle_[i] += kStep;
    turning_[i] = true;
    StoreAngle(i);
}

void qhAdvCh1_SeifFront::StoreAngle(int32_t i) {
    SetLevelFlag(StrFormat("m_angle_%i", i), angle_[i], GetSceneName().c_str(), GetChapter());
}

bool qhAdvCh1_SeifFront::Update(float dt) {
    // The dials stand still while the game is paused, as the scene does.
    if (IsGlobalPaused()) return qhAdventure::Update(dt);
    for (int32_t i = 0; i < 2; ++i) {
        if (!turning_[i]) continue;
        shownAngle_[i] += dt * kTurnSpeed;
        const float target = Radians(angle_[i]);
        if (shownAngle_[i] > target) {
            shownAngle_[i] = target;
            turning_[i] = false;
            if (!turning_[0] && !turning_[1]) {
                StopLoopSound("ch1_turn");
                if (Digit(angle_[0]) == number_[0] && Digit(angle_[1]) == number_[1]) {
                    opened_ = true;
                    SetGlobalFlag("ch1_seif_open", 1);
                    // The torn note's clue: its two numbers opened the safe.
                    qhDiary::Instance()->DeactivateClue(kNoteClue, false);
                    qhGameManager::Instance()->StartAdventure("Seif1", GetChapter(), true);
                    PlaySoundEffect("ch1_open_seif", -1.0f);
                    return false;
                }
            }
        }
        ShowAngle(i);
    }
    return qhAdventure::Update(dt);
}

std::string qhAdvCh1_SeifFront::PendingWork() const {
    if (turning_[0] || turning_[1]) return "dial turning";
    return qhAdventure::PendingWork();
}

bool qhAdvCh1_SeifFront::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (ch1::Named(zone, "zone_down") && !handleOn_) {
            qhInventory::Instance()->AddNeeded("ch1_Seif");
            ShowHintText("$ID_CH1_SAFE_HANDLE", 3, true);
            return true;
        }
        if (ch1::Named(zone, "zone_up") && !opened_) {
            TurnDial(0);
            return true;
        }
        if (ch1::Named(zone, "zone_down") && !opened_) {
            TurnDial(1);
            return true;
        }
    } else if (ch1::Named(zone, "zone_down") && ch1::Named(held, "ch1_Seif") && !handleOn_) {
        return PutHandleOn();
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh1_SeifFront::PutHandleOn() {
    SetGlobalFlag("ch1_handle_on", 1);
    handleOn_ = true;
    for (const char* name : kLowerDial) {
        ch1::ShowNode(this, name, true);
        ch1::PlayOn(this, name, "fadein", 0.2f);
    }
    // The handle is used up.
    ReleaseHeldItem(false);
    PlaySoundEffect("ch1_set_handle2", -1.0f);
    return true;
}
