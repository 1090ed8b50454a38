#include "scenes/ch6/TubeLeft.h"

#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "scene/AnimationManager.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "scene/SpriteAnim.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeTubeLeft() { return new qhAdvCh6_TubeLeft(); }

SceneClassRegistration s_qhAdvCh6_TubeLeft("qhAdvCh6_TubeLeft", &MakeTubeLeft);

constexpr const char* kBox = "zone_box";
constexpr int32_t kInner = 0;
constexpr int32_t kMiddle = 1;
constexpr int32_t kOuter = 2;
// The diary's clue of the scroll of three chests (learned in "Corridor1"):
// settled as the last chest opens, also when the scroll is read after.
constexpr int32_t kScrollClue = 2;
// Where the torch's smoke and fire start, and where the fire reaches the lock.
constexpr float kFireX = 390.0f;
constexpr float kFireY = 360.0f;
constexpr float kLockY = 330.0f;
constexpr float kFireSeconds = 1.0f;
// The outer and inner chests show open when their lock's opening is over.
constexpr float kOpenedAfter = 1.0f;
constexpr float kOpeningLock = 1.5f;

std::string Numbered(const char* pattern, int32_t i) { return StrFormat(pattern, i); }

// A lock's opening ends with the lock gone.
void HideLock(TransformNode* lock) {
    if (lock) lock->SetVisible(false);
}

}  // namespace

qhAdvCh6_TubeLeft::~qhAdvCh6_TubeLeft() {
    // A fire still on its way would burn on over every later screen.
    StopBurning();
}

void qhAdvCh6_TubeLeft::StopBurning() {
    for (ref<ParticleEmitter>* emitter : {&fire_, &smoke_}) {
        if (ParticleEmitter* burning = emitter->Get()) burning->StopEmitting();
        emitter->Reset();
    }
}

void qhAdvCh6_TubeLeft::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    ch6::Clue(3);
    crossTaken_ = GetSceneFlag("m_cross_taken") > 0;
    legendRead_ = GetGlobalFlag("ch6_legend_read") > 0;
    if (legendRead_) {
        const bool told = GetSceneFlag("m_legend_read") > 0;
        SetSceneFlag("m_legend_read", 1);
        if (!told) ShowTutorialText("$ID_CH6_TubeL_1Chest_0");
    }
    opened_[kInner] = GetSceneFlag("m_lock_opened0") > 0;
    opened_[kMiddle] = GetSceneFlag("m_lock_opened1") > 0;
    opened_[kOuter] = GetSceneFlag("m_lock_opened2") > 0;
    active_ = -1;
    // Only the next chest to open shows, closed with its lock; with all
    // three open, the inner one shows open.
    for (int32_t j = kOuter; j >= kInner; --j) {
        const bool ready = !IsOpened(j) && (j == kOuter || IsOpened(j + 1));
        if (ready) active_ = j;
        const bool last = j == kInner && active_ < 0;
        if (last) active_ = kInner;
        ch6::ShowNode(this, Numbered("bg_close%i", j).c_str(), ready);
        ch6::ShowNode(this, Numbered("bg_lock%i", j).c_str(), ready);
        if (PanelControl* lock = FindNode(Numbered("bg_lock%i", j).c_str())) {
            // A lock waiting to be opened shows its first frame, whatever
            // phase the chapter's entry gave it.
            if (!last) lock->SeekFrameAnimations(0.0f);
            lock->SetFrameAnimationsPlaying(last);
        }
        ch6::ShowNode(this, Numbered("bg_open%i", j).c_str(), last);
    }
}

bool qhAdvCh6_TubeLeft::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (ch6::Named(zone, kBox)) {
        if (held) return UseItem(zone, held);
        if (ClickBox(zone)) return true;
    }
    return qhAdvCh6::OnZoneClick(zone, held);
}

// Only the active chest takes its item. A row that acted still hands the
// click on, with the item already used or back in the bar.
bool qhAdvCh6_TubeLeft::UseItem(TransformNode* zone, TransformNode* held) {
    // The name is read once: an item used up by a row is gone for the next.
    const std::string item = held->GetName();
    bool acted = false;
    if (active_ == kOuter && item == "ch6alembic_full" && !IsOpened(kOuter)) acted = OpenOuter(zone);
    if (active_ == kMiddle && item == "ch6Torch" && !IsOpened(kMiddle)) acted = OpenMiddle(zone);
    if (active_ == kInner && item == "ch6Tuningfork" && !IsOpened(kInner)) acted = OpenInner(zone);
    return qhAdvCh6::OnZoneClick(zone, acted ? GetHeldItem() : held);
}

void qhAdvCh6_TubeLeft::OpenedNow(int32_t chest, const char* flag) {
    opened_[static_cast<size_t>(chest)] = true;
    ch6::SetOwnFlag(this, flag, 1);
}

bool qhAdvCh6_TubeLeft::OpenOuter(TransformNode*) {
    OpenedNow(kOuter, "m_lock_opened2");
    qhGameManager::Instance()->CallLater(kOpenedAfter, 0, &qhAdvCh6_TubeLeft::OnOuterChestOpened, this);
    StartLockAnimation("bg_lock2");
    LockInputFor(kOpeningLock);
    ch6::Sound("ch6_metal_melt");
    ReleaseHeldItem(false);
    return true;
}

bool qhAdvCh6_TubeLeft::OpenMiddle(TransformNode*) {
    OpenedNow(kMiddle, "m_lock_opened1");
    ParticleManager* particles = ParticleManager::Instance();
    smoke_ = particles->CreateEmitter(nullptr, "lock_smokie", kFireX, kFireY);
    if (ParticleEmitter* smoke = smoke_.Get())
        smoke->Start();
    else
        LogPrintf("TubeLeft: no particle lock_smokie, the torch burns without smoke");
    fire_ = particles->CreateEmitter(nullptr, "lock_fire", kFireX, kFireY);
    if (ParticleEmitter* fire = fire_.Get()) {
        fire->SetName("lock_fire");
        Animator* move = SetAnimatorThen(AnimationManager::Instance()->CreateAnimator(fire),
                                         &qhAdvCh6_TubeLeft::OnFireArrived, this);
        fire->StartMover(move, math::vector2(kFireX, kLockY), -1.0f, kFireSeconds);
        fire->Start();
    } else {
        LogPrintf("TubeLeft: no particle lock_fire, the middle chest opens when the fire would have arrived");
        qhGameManager::Instance()->CallLater(kFireSeconds, 0, &qhAdvCh6_TubeLeft::OnFireDue, this);
    }
    StartLockAnimation("bg_lock1");
    LockInputFor(kOpeningLock);
    ch6::Sound("ch6_wood_burn");
    ReleaseHeldItem(true);
    return true;
}

bool qhAdvCh6_TubeLeft::OpenInner(TransformNode*) {
    OpenedNow(kInner, "m_lock_opened0");
    qhGameManager::Instance()->CallLater(kOpenedAfter, 0, &qhAdvCh6_TubeLeft::OnInnerChestOpened, this);
    StartLockAnimation("bg_lock0");
    LockInputFor(kOpeningLock);
    ch6::Sound("ch6_brilliant_crack");
    ReleaseHeldItem(false);
    return true;
}

void qhAdvCh6_TubeLeft::StartLockAnimation(const char* name) {
    PanelControl* lock = FindNode(name);
    if (!lock) {
        LogPrintf("TubeLeft: no lock %s, the chest opens without it", name);
        return;
    }
    lock->SetVisible(true);
    auto* frames = dynamic_cast<SpriteAnim*>(lock->GetSprite(0));
    if (!frames) return;
    frames->SetFunction(&HideLock);
    frames->SetTime(0.0f);
    frames->SetPlayOnce(true);
    frames->SetPlaying(true);
}

void qhAdvCh6_TubeLeft::OnOuterChestOpened(int32_t) {
    ch6::ClueDone(3);
    ch6::Clue(4);
    ch6::ShowNode(this, "bg_open2", true);
    ch6::PlayOn(this, "bg_close2", "fadeout", 1.0f);
    ch6::Sound("ch2_door2");
    ShowTutorialText("$ID_CH6_TubeL_2Chest_0");
}

void qhAdvCh6_TubeLeft::OnFireDue(int32_t) { OnFireArrived(nullptr); }

void qhAdvCh6_TubeLeft::OnFireArrived(TransformNode*) {
    StopBurning();
    ch6::ShowNode(this, "bg_open1", true);
    ch6::PlayOn(this, "bg_close1", "fadeout", 1.0f);
    ch6::Sound("ch2_door3");
    ShowTutorialText("$ID_CH6_TubeL_3Chest_0");
    ch6::ClueDone(4);
    ch6::Clue(5);
}

void qhAdvCh6_TubeLeft::OnInnerChestOpened(int32_t) {
    ch6::ShowNode(this, "bg_open0", true);
    ch6::PlayOn(this, "bg_close0", "fadeout", 1.0f);
    ch6::Sound("ch2_door4");
    ch6::ClueDone(5);
    qhDiary::Instance()->DeactivateClue(kScrollClue, false);
}

// With nothing held: the inner chest gives the cross, an open chest shows
// the next one, a closed one says what it wants (and the click goes on).
bool qhAdvCh6_TubeLeft::ClickBox(TransformNode* zone) {
    if (active_ == kInner && !crossTaken_) {
        if (IsOpened(kInner)) return TakeCross(zone);
        ShowHintText("$ID_CH6_TubeL_3Lock", 2, true);
        return false;
    }
    if (active_ == kMiddle) {
        if (IsOpened(kMiddle)) return ShowInner(kInner);
        ShowHintText("$ID_CH6_TubeL_2Lock", 2, true);
        return false;
    }
    if (active_ == kOuter) {
        if (IsOpened(kOuter)) return ShowInner(kMiddle);
        ShowHintText(legendRead_ ? "$ID_CH6_TubeL_1Lock" : "$ID_CH6_TubeL_BeforeRead", 2, true);
        return false;
    }
    return false;
}

bool qhAdvCh6_TubeLeft::TakeCross(TransformNode* zone) {
    crossTaken_ = true;
    ch6::SetOwnFlag(this, "m_cross_taken", 1);
    GiveItemFromNode("ch6cross", zone, 2.5f);
    ch6::Sound("ch6_box_swap");
    return true;
}

bool qhAdvCh6_TubeLeft::ShowInner(int32_t inner) {
    ch6::PlayOn(this, Numbered("bg_open%i", inner + 1).c_str(), "fadeout", 0.5f);
    for (const char* pattern : {"bg_close%i", "bg_lock%i"}) {
        const std::string name = Numbered(pattern, inner);
        ch6::ShowNode(this, name.c_str(), true);
        ch6::PlayOn(this, name.c_str(), "fadeins", 0.5f);
    }
    ch6::Sound("ch6_box_swap");
    active_ = inner;
    return true;
}
