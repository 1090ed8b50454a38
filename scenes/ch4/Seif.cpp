#include "scenes/ch4/Seif.h"

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "app/Application.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "platform/base/Crt.h"
#include "scene/Model.h"
#include "scene/SpriteText.h"
#include "scenes/ch4/Chapter4.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeSeif() { return new qhAdvCh4_Seif(); }

SceneClassRegistration s_qhAdvCh4_Seif("qhAdvCh4_Seif", &MakeSeif);

constexpr float kPi = 3.1415927f;
// How fast a dial turns, in radians per second.
constexpr float kTurnSpeed = 2.147f;
constexpr int32_t kStep = 40;
constexpr int32_t kTurn = 9 * kStep;
// The top dial's digit; the bottom one's is the painting's bird count.
constexpr int32_t kTopTarget = 2;
// The safe's diary clue, learned on entering, settled as it opens.
constexpr int32_t kSafeClue = 3;
// How the two signs' letters are laid over the door.
constexpr uint32_t kSignBlend = 0x090C0008u;

const char* const kDialNodes[qhAdvCh4_Seif::kDials] = {"bg_TopRuchka", "bg_BottomRuchka"};
const char* const kRings[qhAdvCh4_Seif::kDials] = {"bg_TopNumbers", "bg_BottomNumbers"};
// What shows of the bottom dial with its handle on.
const char* const kBottomHandle[3] = {"bg_BottomMultiply", "bg_BottomRuchka", "bg_BottomShadow"};

float Radians(int32_t degrees) { return static_cast<float>(degrees) * kPi / 180.0f; }

}  // namespace

int32_t qhAdvCh4_Seif::Position(int32_t angle) { return ((angle + 280) / 40) % 9 + 1; }

void qhAdvCh4_Seif::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    ch4::Clue(kSafeClue);
    target_[0] = kTopTarget;
    target_[1] = GetGlobalFlag("ch4_birds");
    handle_ = true;
    for (int32_t i = 0; i < kDials; ++i) {
        dial_[i] = FindNode(kDialNodes[i]);
        numbers_[i] = FindNode(kRings[i]);
        if (!dial_[i].Get() || !numbers_[i].Get())
            LogPrintf("safe: no node %s or %s, the dial turns unseen", kDialNodes[i], kRings[i]);
        angle_[i] = GetSceneFlag(StrFormat("m_angle_%i", i));
        if (angle_[i] < 0) {
            // A dial never turned never starts on its own digit. Its start is
            // kept at once: a dial the player left alone shows the same digit
            // when the safe is seen again.
            do {
                angle_[i] = (platform::Rand() % 10) * kStep;
            } while (Position(angle_[i]) == target_[i]);
            ch4::SetOwnFlag(this, StrFormat("m_angle_%i", i), angle_[i]);
        } else {
            // A whole turn (nine steps) shows the same position: the stored
            // angle, however large, is taken within one turn, so that the
            // turns after it stay far from the int's end.
            angle_[i] %= kTurn;
        }
        rotation_[i] = Radians(angle_[i]);
        turning_[i] = false;
        ShowRotation(i);
    }
    for (const char* name : kBottomHandle) ch4::ShowNode(this, name, handle_);
    for (const char* name : {"bg_Dogs", "bg_Birds"}) {
        PanelControl* sign = FindNode(name);
        if (SpriteText* text = sign ? sign->GetTextSprite() : nullptr)
            text->SetBlend(kSignBlend);
        else
            LogPrintf("safe: no node %s, its sign is not laid over the door", name);
    }
}

void qhAdvCh4_Seif::ShowRotation(int32_t i) {
    if (TransformNode* dial = dial_[i].Get()) dial->SetRotation(rotation_[i]);
    if (TransformNode* ring = numbers_[i].Get()) ring->SetRotation(-rotation_[i]);
}

void qhAdvCh4_Seif::TurnDial(int32_t i) {
    if (!FindLoopSound("ch1_turn")) PlayLoopSound("ch1_turn", -1.0f);
    angle_[i] += kStep;
    turning_[i] = true;
    ch4::SetOwnFlag(this, StrFormat("m_angle_%i", i), angle_[i]);
}

bool qhAdvCh4_Seif::Update(float dt) {
    // The dials stand still while the game is paused, as the scene does.
    if (IsGlobalPaused()) return qhAdventure::Update(dt);
    for (int32_t i = 0; i < kDials; ++i) {
        if (!turning_[i]) continue;
        rotation_[i] += dt * kTurnSpeed;
        const float target = Radians(angle_[i]);
        if (target < rotation_[i]) {
            rotation_[i] = target;
            turning_[i] = false;
            if (!turning_[0] && !turning_[1]) {
                StopLoopSound("ch1_turn");
                if (Position(angle_[0]) == target_[0] && Position(angle_[1]) == target_[1]) {
                    solved_ = true;
                    SetGlobalFlag("ch4_seif_open", 1);
                    ch4::ClueDone(kSafeClue);
                    PlaySoundEffect("ch4_open_seif", -1.0f);
                    SetGlobalFlag("ch4_complete", 1);
                    qhGameManager::Instance()->StartAdventure("Office", GetChapter(), true);
                    // No other dial and no base update this frame.
                    return false;
                }
            }
        }
        ShowRotation(i);
    }
    return qhAdventure::Update(dt);
}

std::string qhAdvCh4_Seif::PendingWork() const {
    if (turning_[0] || turning_[1]) return "dial turning";
    return qhAdventure::PendingWork();
}

bool qhAdvCh4_Seif::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (ch4::Named(zone, "zone_up") && !solved_) {
            TurnDial(0);
            return true;
        }
        if (ch4::Named(zone, "zone_down") && !solved_) {
            if (handle_) TurnDial(1);
            return true;
        }
        if (ch4::Named(zone, "zone_Dogs")) {
            ShowHintText("$ID_CH4_SEIF_DOGS", 2, true);
            return true;
        }
        if (ch4::Named(zone, "zone_Birds")) {
            ShowHintText("$ID_CH4_SEIF_BIRDS", 2, true);
            return true;
        }
    } else if (ch4::Named(zone, "zone_down") && ch4::Named(held, "ch1_Seif") && !handle_) {
        return PutHandleOn();
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh4_Seif::PutHandleOn() {
    ch4::SetOwnFlag(this, "m_handle_on", 1);
    handle_ = true;
    for (const char* name : kBottomHandle) {
        ch4::ShowNode(this, name, true);
        ch4::PlayOn(this, name, "fadein", 0.2f);
    }
    // The handle is used up.
    ReleaseHeldItem(false);
    return true;
}
