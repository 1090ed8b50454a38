/*
 * Drives the scene where a worker asks for his toolbox, works behind a black screen and opens the
 * way on. The stage steers it: Enter restores the nodes for it and may start the first talk,
 * OnDialogEnd uses it to tell which talk has ended, and OnZoneClick uses it to choose between
 * hints and actions. GiveToolbox locks the panels and starts the work animation; OnWorkDone
 * unlocks them and starts the last talk. The destructor does the unlocking if the scene goes
 * first.
 */
#include "scenes/ch3/Koridor3.h"

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "platform/base/Crt.h"
#include "platform/base/Text.h"
#include "scene/Model.h"
#include "scenes/ch3/Chapter3.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeKoridor3() { return new qhAdvCh3_Koridor3(); }

SceneClassRegistration s_qhAdvCh3_Koridor3("qhAdvCh3_Koridor3", &MakeKoridor3);

qhGameManager* Manager() { return qhGameManager::Instance(); }

// The diary: the toolbox (asked for by his first talk, settled when given)
// and the way on (opened by his last talk, settled when taken).
constexpr int32_t kToolboxClue = 4;
constexpr int32_t kWayOnClue = 5;

// The stages are compared by order as well as by equality, so their values must keep rising in the
// order of the story.
constexpr int32_t kNotYet = 0;
constexpr int32_t kFirstTalk = 1;
constexpr int32_t kToolboxWanted = 2;
constexpr int32_t kWorked = 3;

constexpr char kKoridor3Worker[] = "zone_Man";
constexpr char kWayOn[] = "zone_goto_Koridor2";
constexpr char kWorkAnim[] = "worker_work";
constexpr float kWorkTime = 3.0f;

}  // namespace

qhAdvCh3_Koridor3::~qhAdvCh3_Koridor3() {
    // Gone before his work ended (the work locks every panel, so only a
    // forced end gets here): the black screen and the lock go with the scene.
    if (Model* work = workModel_.Get()) {
        work->Release();
        // A model still held here means OnWorkDone has not run, so the lock taken in GiveToolbox
        // is still in force. The manager may be gone before the scene, hence the check.
        if (qhGameManager::Exists()) Manager()->LockPanels(false);
    }
}

void qhAdvCh3_Koridor3::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    DrawCode();
    workerOn_ = GetGlobalFlag("ch3_worker_on") > 0;
    // No scene sets it: the way on opens only by the toolbox.
    workerFail_ = GetGlobalFlag("ch3_worker_fail") > 0;

    ch3::ShowNode(this, "bg_in_active", false);
    ch3::ShowNode(this, kKoridor3Worker, workerOn_);
    // The way on and the panel's picture start hidden on each entry; the block for kWorked below
    // shows them again.
    ch3::ShowNode(this, kWayOn, false);
    ch3::ShowNode(this, "bg_pult", false);
    PlayLoopSound("ch3_vent", -1.0f);

    if (GetStage() == kWorked) {
        ch3::ShowNode(this, kWayOn, true);
        ch3::ShowNode(this, "bg_pult", true);
        HighlightStrong(FindNode(kWayOn), true, true, true);
    }
    // Any stage up to 1 counts, so -1, 0 and a first talk cut short at 1 all start the talk from
    // its beginning.
    if (GetStage() <= kFirstTalk && workerOn_) {
        SetStage(kFirstTalk);
        StartDialog("dialog_ch3_1");
    }
    if (GetStage() == kToolboxWanted && workerFail_) SetStage(kWorked);
    // A stage of 0 or less gets here only without the worker, since the first talk above would
    // have raised it to 1. So -1 becomes 0 and his picture is hidden.
    if (GetStage() <= kNotYet || GetStage() > kWorked) {
        SetStage(kNotYet);
        ch3::ShowNode(this, "bg_man", false);
    }
}

void qhAdvCh3_Koridor3::DrawCode() {
    int32_t code = GetGlobalFlag("ch3_code");
    if (code < 0) {
        // A remainder of 0 gives 1000 and one of 8999 gives 9999, so the drawn code has four
        // digits with no leading zero. Kept in the flag, it is drawn only while that is negative,
        // but the text is set on every entry.
        code = platform::Rand() % 9000 + 1000;
        SetGlobalFlag("ch3_code", code);
    }
    // Every text that shows "ID_CH3_CODE" shows the four digits.
    char16_t digits[16];
    // The size is passed in characters, not bytes: 32 bytes / 2 = 16.
    platform::FormatW(digits, sizeof digits / sizeof digits[0], u"%04i", code);
    PanelManager::Instance()->SetLocalisation("ID_CH3_CODE", digits);
}

// At stage 1 the first talk has ended. Moving to stage 2 keeps later entries from repeating the
// talk, so the key is given once. At stage 3 it is the talk after the work, and only the highlight
// is renewed.
void qhAdvCh3_Koridor3::OnDialogEnd() {
    LockInputFor(0.4f);
    qhAdventure::OnDialogEnd();
    if (GetStage() == kFirstTalk) {
        SetStage(kToolboxWanted);
        qhInventory::Instance()->AddNeeded("Toolbox");
        GiveInventoryItem("ToolsKey", false);
        ch3::Clue(kToolboxClue);
    } else if (GetStage() == kWorked) {
        HighlightStrong(FindNode(kWayOn), true, true, true);
    }
}

bool qhAdvCh3_Koridor3::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (held) {
        if (ch3::Named(zone, kKoridor3Worker) && ch3::Named(held, "Toolbox") && GetStage() == kToolboxWanted)
            return GiveToolbox();
        return qhAdventure::OnZoneClick(zone, held);
    }
    if (ch3::Named(zone, "zone_Pult") && GetStage() < kFirstTalk) {
        ShowHintText("$ID_CH3_KORIDOR3_PULT", 2, true);
        return true;
    }
    if (ch3::Named(zone, kWayOn)) {
        // The zone is tested although entry hides it, so a click before the work is done gets a
        // hint instead of reaching the base.
        if (GetStage() < kWorked) {
            ShowHintText("$ID_CH3_KORIDOR3_VENT", 2, true);
            return true;
        }
        RemoveHighlight(zone, true);
        ch3::ClueDone(kWayOnClue);
        return qhAdventure::OnZoneClick(zone, held);
    }
    if (ch3::Named(zone, kKoridor3Worker) && GetStage() == kToolboxWanted) {
        ShowHintText("$ID_CH3_KORIDOR3_WORKER", 2, true);
        return true;
    }
    if (ch3::Named(zone, "zone_Gate")) {
        ShowTutorialText("$ID_CH3_GATE");
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh3_Koridor3::GiveToolbox() {
    // The stage moves on before the work starts, so if the scene goes early the next entry already
    // finds the way open. The dialog that follows the work also relies on stage 3 when it ends.
    SetStage(kWorked);
    ch3::ClueDone(kToolboxClue);
    Manager()->LockPanels(true);
    Model* work = Model::Create(nullptr);
    // Stored at once so that the destructor and OnWorkDone can find the model and release it.
    workModel_ = work;
    if (!work->Load("Black_screen")) LogPrintf("koridor3: no model %s, the work shows nothing", "Black_screen");
    work->SetSort(9000, true, true);
    ch3::ShowNode(this, "bg_pult", true);
    ch3::PlayOn(this, "bg_pult", "fadein", 2.5f);
    // Input stays locked 0.1 s longer than the 3.0 s given for the work animation.
    LockInputFor(3.1f);
    ch3::ShowNode(this, kWayOn, true);
    ReleaseHeldItem(false);
    PlaySoundEffect("ch3_worker", -1.0f);
    // Without the animation his work is over at once, so the panels unlock.
    if (!PlayAnimationByNameThen(work, kWorkAnim, kWorkTime, &qhAdvCh3_Koridor3::OnWorkDone, this)) {
        LogPrintf("koridor3: no animation %s, the work ends at once", kWorkAnim);
        OnWorkDone(work);
    }
    return true;
}

// Reached from the animation's end, or directly from GiveToolbox when the animation can't play.
// Clearing workModel_ keeps the destructor from releasing the model and unlocking the panels a
// second time.
void qhAdvCh3_Koridor3::OnWorkDone(TransformNode*) {
    if (Model* work = workModel_.Get()) work->Release();
    workModel_ = nullptr;
    Manager()->LockPanels(false);
    StartDialog("dialog_ch3_2");
    ch3::Clue(kWayOnClue);
}
