#include "scenes/ch1/StairsDoor.h"

#include "audio/SoundManager.h"
#include "core/Signal.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "platform/base/Crt.h"
#include "scenes/ch1/Chapter1.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeStairsDoor() { return new qhAdvCh1_StairsDoor(); }

SceneClassRegistration s_qhAdvCh1_StairsDoor("qhAdvCh1_StairsDoor", &MakeStairsDoor);

qhGameManager* Manager() { return qhGameManager::Instance(); }

}  // namespace

void qhAdvCh1_StairsDoor::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    keyOn_ = GetSceneFlag("m_key_on") > 0;
    // The choice's action applies it to this scene; the panel's close releases the pause.
    if (Manager()->GetDifficulty() == -1) {
        OpenPanel("Difficulty");
        if (!self.IsValid()) return;
    }
    DrawSafeDigits();
    if (!keyOn_) HighlightObject(FindNode("zone_lock"), false, false, true);
    ch1::ShowNode(this, "bg_open", false);
    PlayLoopSound("rain_wind", 1.0f);
    AddAmbientSoundEvery("bgr_rustle", 30.0f, false, -1.0f);
    AddStormAmbience(this, 0.8f);
    Manager()->StopMusic(true);
}

void qhAdvCh1_StairsDoor::DrawSafeDigits() {
    const int32_t a = platform::Rand() % 9 + 1;
    int32_t b = platform::Rand() % 9 + 1;
    while (b == a) b = platform::Rand() % 9 + 1;
    SetGlobalFlag("ch1_Seif_number1", a);
    SetGlobalFlag("ch1_Seif_number2", b);
}

void qhAdvCh1_StairsDoor::ApplyDifficulty() {
    qhAdventure::ApplyDifficulty();
    // Called by the choice's action too, whatever flag map is current then.
    SelectSceneFlags(GetSceneName().c_str(), GetChapter());
    const bool first = GetSceneFlag("bFirstTime") < 0;
    SetSceneFlag("bFirstTime", 1);
    if (first && !ch1::IsNightmare()) StartTutorial("Tutorial1");
}

bool qhAdvCh1_StairsDoor::PickUpItem(TransformNode* item) {
    GetSignal(SIGNAL_TUTORIAL_EVENT)->Emit(1);
    return qhAdventure::PickUpItem(item);
}

bool qhAdvCh1_StairsDoor::TakeInHand(TransformNode* node, bool animate) {
    GetSignal(SIGNAL_TUTORIAL_EVENT)->Emit(1);
    return qhAdventure::TakeInHand(node, animate);
}

bool qhAdvCh1_StairsDoor::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // The lock and the handle are drawn on the door and ringed as its hint:
    // the key goes into the lock, the handle opens it, as the door itself does.
    if (ch1::Named(zone, "zone_lock") || ch1::Named(zone, "zone_Handle")) {
        if (TransformNode* door = FindNode("zone_door")) zone = door;
    }
    if (!held) {
        if (ch1::Named(zone, "zone_bell")) return ClickBell();
        if (ch1::Named(zone, "zone_window")) return ClickWindow();
        if (ch1::Named(zone, "zone_door")) return ClickDoor();
    } else if (ch1::Named(zone, "zone_door") && ch1::Named(held, "ch1_Housekey") && !keyOn_) {
        return PutKeyIn(zone);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh1_StairsDoor::ClickBell() {
    ShowHintText("$ID_CH1_DOOR_BELL", 2, true);
    return true;
}

bool qhAdvCh1_StairsDoor::ClickWindow() {
    ShowTutorialText("$ID_CH1_DOOR_WINDOW");
    return true;
}

bool qhAdvCh1_StairsDoor::ClickDoor() {
    if (keyOn_) {
        // Longer than the wait for the hall: a second click cannot come first.
        LockInputFor(1.2f);
        ch1::ShowNode(this, "bg_open", true);
        ch1::PlayOn(this, "bg_open", "fadein", 0.5f);
        ch1::PlayOn(this, "bg_close", "fadeout", 0.5f);
        Manager()->CallLater(1.0f, GetChapter(), &qhAdvCh1_StairsDoor::GoInside, this);
        PlaySoundEffect("ch1_key2", -1.0f);
    } else {
        ShowHintText("$ID_CH1_DOOR_DOOR", 2, true);
    }
    RemoveHighlight(FindNode("zone_lock"), true);
    RemoveHighlight(FindNode("zone_Handle"), false);
    return true;
}

bool qhAdvCh1_StairsDoor::PutKeyIn(TransformNode* zone) {
    RemoveHighlight(FindNode("zone_lock"), false);
    keyOn_ = true;
    SetLevelFlag("m_key_on", 1, GetSceneName().c_str(), GetChapter());
    // The key is used up.
    ReleaseHeldItem(false);
    HighlightObject(FindNode("zone_Handle"), false, false, false);
    PlaySoundEffect("ch1_key2", -1.0f);
    // The cursor kind the door shows on hover.
    zone->SetValue(3);
    StopTutorials();
    return true;
}

void qhAdvCh1_StairsDoor::GoInside(int32_t chapter) { Manager()->StartAdventure("Entrance", chapter, true); }
