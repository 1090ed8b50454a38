#include "scenes/ch7/Box.h"

#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "scenes/ch7/Chapter7.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeBox() { return new qhAdvCh7_Box(); }

SceneClassRegistration s_qhAdvCh7_Box("qhAdvCh7_Box", &MakeBox);

constexpr const char* kLock = "zone_lock";
constexpr const char* kLid = "bg_open";

// The diary: the box, learned on entering; the box opened settles it and the
// way to it and opens the lamp's and the wire's parts (each settled once
// the whole item is on the bar, ch7::SettleWholeItems).
constexpr int32_t kBoxClue = 1;
constexpr int32_t kWayClue = 3;
constexpr int32_t kLampClue = 4;
constexpr int32_t kWireClue = 5;

}  // namespace

void qhAdvCh7_Box::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    qhDiary::Instance()->ActivateClue(kBoxClue);
    boxOpened_ = GetGlobalFlag("ch7_Box_opened") > 0;
    if (boxOpened_) {
        // Open, the box is only the way into the wiring: no fade, no lid.
        StartLamps();
        return;
    }
    ch7::ShowNode(this, kLid, false);
    SetGlobalFlag("ch7_TableHO1_unloked", 1);
}

bool qhAdvCh7_Box::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!boxOpened_ && ch7::Named(zone, kLock)) {
        if (!held) {
            ShowHintText("$ID_CH7_Box_Lock", 3, true);
            ch7::Unhighlight(this, zone);
            ch7::Need("ch7_key");
            return true;
        }
        if (ch7::Named(held, "ch7_key")) return OpenBox(zone);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh7_Box::OpenBox(TransformNode* zone) {
    boxOpened_ = true;
    SetGlobalFlag("ch7_lamps_on", 1);
    SetGlobalFlag("ch7_wire_on", 1);
    SetGlobalFlag("ch7_Box_opened", 1);
    ch7::Unhighlight(this, zone);
    ch7::Sound("ch7_lock");
    ReleaseHeldItem(false);
    qhDiary* diary = qhDiary::Instance();
    diary->DeactivateClue(kBoxClue, true);
    diary->DeactivateClue(kWayClue, true);
    diary->ActivateClue(kLampClue);
    diary->ActivateClue(kWireClue);
    ch7::ShowNode(this, kLid, true);
    PanelControl* lid = FindNode(kLid);
    // Without the lid's animation the wiring starts at once.
    if (!lid || !PlayAnimationByNameThen(lid, "fadein", 0.5f, &qhAdvCh7_Box::StartLampsMinigame, this))
        StartLampsMinigame(lid);
    return true;
}

void qhAdvCh7_Box::StartLampsMinigame(TransformNode*) { StartLamps(); }

void qhAdvCh7_Box::StartLamps() {
    const int32_t chapter = GetChapter();
    shorthand::StartUnderPause("box", "Lamps", [chapter] {
        return qhGameManager::Instance()->StartMinigame("Lamps", chapter, false);
    });
}
