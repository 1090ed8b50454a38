#include "scenes/ch5/Office.h"

#include <cstring>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "scene/Model.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "scenes/ch5/Chapter5.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeOffice() { return new qhAdvCh5_Office(); }

SceneClassRegistration s_qhAdvCh5_Office("qhAdvCh5_Office", &MakeOffice);

qhGameManager* OfficeManager() { return qhGameManager::Instance(); }

// The diary's clue of the office: learned at the scare, settled with the
// fourth lamp.
constexpr int32_t kOfficeClue = 9;
// How long the scare keeps the player's hands off, from the click.
constexpr float kScareBlock = 4.5f;
constexpr float kCreakAt = 3.0f;
constexpr float kFlashAt = 4.4f;
constexpr float kFlashFade = 0.2f;
// The book taken: input held while the chapter's end comes.
constexpr float kBookBlock = 2.0f;
constexpr float kDepartureAt = 1.5f;

constexpr char kCabinet[] = "Main_cabinet";
// The book between the others, shown above the darkness once all four lamps
// burn, where the player takes it.
constexpr char kBook[] = "bg_book";
// Socket i's zone is "zone_lamp%i": the digit's place is after the name's
// fixed part.
constexpr char kSocket[] = "zone_lamp%i";
constexpr size_t kLampDigit = sizeof kSocket - 3;

// The lamp a socket zone's name stands for: "zone_lamp" followed by '0' to
// '3'; -1 for any other name.
int32_t LampOfZone(const TransformNode* zone) {
    const char* name = zone ? zone->GetName() : nullptr;
    if (!name || std::strncmp(name, kSocket, kLampDigit) != 0) return -1;
    const char digit = name[kLampDigit];
    if (digit < '0' || digit >= '0' + qhAdvCh5_Office::kLamps) return -1;
    return digit - '0';
}

bool IsLampItem(const TransformNode* held) {
    const char* name = held ? held->GetName() : nullptr;
    return name && std::strstr(name, "ch5lamp") != nullptr;
}

}  // namespace

qhAdvCh5_Office::~qhAdvCh5_Office() {
    if (Model* flash = whiteScreen_.Get()) flash->Release();
}

void qhAdvCh5_Office::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    // The second storage search opens once the office has been seen.
    SetGlobalFlag("ch1_StorageHO2_unloked", 1);
    scaryOff_ = GetSceneFlag("m_scary_off") > 0;
    litCount_ = 0;
    for (int32_t i = 0; i < kLamps; ++i) {
        // A flag never written reads -1: the lamp burns.
        lampOn_[i] = GetSceneFlag(StrFormat("m_lamp_on%i", i)) != 0;
        if (lampOn_[i]) ++litCount_;
        ch5::ShowNode(this, StrFormat("bg_lamp%i_overlay", i), lampOn_[i]);
        ch5::ShowNode(this, StrFormat("bg_Lamp%i", i), lampOn_[i]);
        ch5::ShowNode(this, StrFormat("zone_lamp%i", i), !lampOn_[i] && scaryOff_);
    }
    ShowDarkness();
    ch5::ShowNode(this, "bg_2_staying.png", !scaryOff_);
    ch5::ShowNode(this, "zone_scary", !scaryOff_);
    ch5::ShowNode(this, "zone_books", scaryOff_ && litCount_ != kLamps);
    ch5::ShowNode(this, "zone_books2", scaryOff_ && litCount_ == kLamps);
    ch5::ShowNode(this, kBook, scaryOff_ && litCount_ == kLamps);
}

void qhAdvCh5_Office::ShowDarkness() {
    PanelControl* shadow = FindNode("bg_shadow");
    if (!shadow) return;
    int32_t alpha = 64 * (kLamps - litCount_);
    if (alpha > 255) alpha = 255;
    shadow->SetColor((static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu, 3);
}

void qhAdvCh5_Office::SetOwnFlag(const char* name, int32_t value) {
    SetLevelFlag(name, value, GetSceneName().c_str(), GetChapter());
}

void qhAdvCh5_Office::SetLamp(int32_t index, bool on, bool animate) {
    const std::string overlay = StrFormat("bg_lamp%i_overlay", index);
    const std::string lamp = StrFormat("bg_Lamp%i", index);
    if (!animate) {
        ch5::ShowNode(this, overlay.c_str(), on);
        ch5::ShowNode(this, lamp.c_str(), on);
        return;
    }
    lampOn_[index] = on;
    SetOwnFlag(StrFormat("m_lamp_on%i", index), on ? 1 : 0);
    ch5::ShowNode(this, StrFormat("zone_lamp%i", index), true);
    if (on) {
        ch5::ShowNode(this, overlay.c_str(), true);
        ch5::ShowNode(this, lamp.c_str(), true);
        ch5::PlayOn(this, overlay.c_str(), "fadein", 1.0f);
        ch5::PlayOn(this, lamp.c_str(), "fadein", 1.0f);
    } else {
        // One after another: 0.2, 0.3, 0.4, 0.5 s.
        const float blink = 0.1f * static_cast<float>(index) + 0.2f;
        ch5::PlayOn(this, overlay.c_str(), "blinkmain_blink_anim", blink);
        ch5::PlayOn(this, lamp.c_str(), "blinkmain_blink_anim", blink);
    }
}

bool qhAdvCh5_Office::OnZoneClick(TransformNode* zone, TransformNode* held) {
    const int32_t lamp = LampOfZone(zone);
    if (!held) {
        if (!scaryOff_ && ch5::Named(zone, "zone_scary")) return StartScare(zone);
        if (scaryOff_ && litCount_ < kLamps && lamp >= 0) return AskForLamp(lamp);
        if (scaryOff_ && litCount_ != kLamps && ch5::Named(zone, "zone_books")) {
            ShowHintText("$ID_CH5_Office_books", 2, true);
            return true;
        }
        if (scaryOff_ && litCount_ == kLamps && ch5::Named(zone, "zone_books2")) return TakeBook();
    } else if (scaryOff_ && lamp >= 0 && IsLampItem(held) && !lampOn_[lamp]) {
        return ScrewInLamp(zone, lamp);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh5_Office::StartScare(TransformNode* zone) {
    StartCabinetScene();
    OfficeManager()->BlockInput(kScareBlock);
    LockInputFor(kScareBlock);
    zone->SetVisible(false);
    OfficeManager()->StopMusic(false);
    PlaySoundEffect("curator_music_cut", -1.0f);
    return true;
}

bool qhAdvCh5_Office::AskForLamp(int32_t index) {
    qhInventory::Instance()->AddNeeded(StrFormat("ch5lamp%i", index + 1));
    ShowHintText("$ID_CH5_Office_lamp", 2, true);
    return true;
}

bool qhAdvCh5_Office::ScrewInLamp(TransformNode* zone, int32_t index) {
    SetLamp(index, true, true);
    zone->SetVisible(false);
    ReleaseHeldItem(false);
    ++litCount_;
    // The darkness lifts a step per lamp.
    ch5::PlayOn(this, "bg_shadow", StrFormat("MusOffice_fadeout%i", litCount_), 1.0f);
    // The dark shelf answers until the last lamp; then only the book does,
    // and the highlight is on the book, the one thing the shelf still gives.
    ch5::ShowNode(this, "zone_books", litCount_ != kLamps);
    PlaySoundEffect("ch2_lamp", -1.0f);
    if (litCount_ == kLamps) {
        ch5::ShowNode(this, "zone_books2", true);
        // The book shows between the others at once, as the text says.
        ch5::ShowNode(this, kBook, true);
        qhDiary::Instance()->DeactivateClue(kOfficeClue, true);
        ShowTutorialText("$ID_CH5_Office_Lamps_on");
        HighlightMiddle(FindNode("zone_books2"), true, false, true);
    }
    return true;
}

bool qhAdvCh5_Office::TakeBook() {
    GiveInventoryItem("ch5Book", false);
    OfficeManager()->BlockInput(kBookBlock);
    LockInputFor(kBookBlock);
    OfficeManager()->CallLater(kDepartureAt, 0, &qhAdvCh5_Office::OnDeparture, this);
    return true;
}

void qhAdvCh5_Office::StartCabinetScene() {
    ch5::ShowNode(this, "bg_2_staying.png", false);
    if (!PanelManager::Instance()->AddPanel(kCabinet, nullptr))
        LogPrintf("office: no panel %s, the scare goes on without it", kCabinet);
    if (PaneObject* panel = GetMainPane()) panel->PlayAnimation("MuseumOffice_anim", 0.0f);
    OfficeManager()->CallLater(kFlashAt, 0, &qhAdvCh5_Office::OnWhiteFlash, this);
    OfficeManager()->CallLater(kCreakAt, 0, &qhAdvCh5_Office::OnCreak, this);
}

void qhAdvCh5_Office::OnCreak(int32_t) { PlaySoundEffect("Scrip1", -1.0f); }

void qhAdvCh5_Office::OnWhiteFlash(int32_t) {
    // Held until the lamps are out: the scare's block ends before that, and
    // a way out taken between would lose the lamps' flags.
    SetInputLock(true);
    if (Model* old = whiteScreen_.Get()) old->Release();
    Model* flash = Model::Create(nullptr);
    whiteScreen_ = flash;
    if (!flash->Load("White_screen")) LogPrintf("office: no model %s, the flash shows nothing", "White_screen");
    qhDiary::Instance()->ActivateClue(kOfficeClue);
    // Without the animation the chain goes on at once, so the lock ends.
    if (!PlayAnimationByNameThen(flash, "fadein", kFlashFade, &qhAdvCh5_Office::OnFlashShown, this))
        OnFlashShown(flash);
}

void qhAdvCh5_Office::OnFlashShown(TransformNode*) {
    Model* flash = whiteScreen_.Get();
    const bool fading =
        flash && PlayAnimationByNameThen(flash, "fadeout", kFlashFade, &qhAdvCh5_Office::OnLampsOut, this);
    if (PaneObject* cabinet = PanelManager::Instance()->FindPanel(kCabinet)) cabinet->Close(false, true);
    if (PaneObject* panel = GetMainPane()) panel->PlayAnimation("MuseumOffice_anim2", 0.0f);
    if (!fading) OnLampsOut(flash);
}

void qhAdvCh5_Office::OnLampsOut(TransformNode*) {
    ch5::PlayOn(this, "bg_shadow", "fadein", 0.5f);
    PlaySoundEffect("ch5_lamp_off", -1.0f);
    PaneObject* panel = GetMainPane();
    for (int32_t i = 0; i < kLamps; ++i) {
        lampOn_[i] = false;
        SetLamp(i, false, true);
        PanelControl* lamp = FindNode(StrFormat("bg_Lamp%i", i));
        if (!panel || !lamp) continue;
        const math::vector2 at = lamp->GetPosition() + lamp->GetPositions().GetPoint("Particle");
        if (ParticleEmitter* sparks = ParticleManager::Instance()->CreateEmitter(panel, "sparkles2", at.x, at.y)) {
            sparks->Start();
            sparks->SetParent(panel, true);
        }
    }
    scaryOff_ = true;
    litCount_ = 0;
    SetOwnFlag("m_scary_off", 1);
    ShowTutorialText("$ID_SCARY_CH5_OFFICE");
    if (Model* flash = whiteScreen_.Get()) flash->Release();
    whiteScreen_ = nullptr;
    SetInputLock(false);
}

void qhAdvCh5_Office::OnDeparture(int32_t) {
    qhInventory::Instance()->Clear();
    OfficeManager()->UnblockInput();
    OfficeManager()->StartMovie("Main_M2_Museum_Departing", GetChapter(), true, true);
    // A continued game starts at chapter 2's first scene.
    if (qhUnique* player = qhUnique::Current()) player->SetLocation("Gate", 2);
}
