/*
 * Carries fire through the chapter on a bundle of straw and keeps a scene's torches lit or dark.
 * Entering a scene looks in the bar for a burning straw, counts the scene against it and moves the
 * flames of unlit torches away; frame updates then add to the burn time while burning_ is set.
 * Clicks on torch zones pass the fire on: KindleStraw zeroes the clock, LightTorch stores the
 * torch's flag and stops the clock, PutOutStraw removes the straw. The time and the count are
 * shared by the scenes, but burning_ belongs to one scene and is worked out again on entry.
 */
#include "scenes/ch8/Chapter8.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/qhInventory.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

// The straw's clock, shared by every scene of the chapter for the
// program's life.
float burnTime = ch8::kStrawIdleSeconds;
int32_t sceneCount = ch8::kStrawIdleScenes;

constexpr const char* kTorchZone = "zone_fakel";
constexpr const char* kTorchLoop = "ch6_torch";
constexpr float kTorchLoopVolume = 0.5f;
// Out of sight: an unlit torch's flames lie this far up and left.
constexpr float kFlamesAside = 5000.0f;
// A straw going out rises this far while it fades.
constexpr float kStrawRise = 150.0f;

}  // namespace

namespace ch8 {

float StrawBurnTime() { return burnTime; }
int32_t StrawSceneCount() { return sceneCount; }

void SetStrawClock(float seconds, int32_t scenes) {
    burnTime = seconds;
    sceneCount = scenes;
}

void Hint(qhLevel* scene, const char* id) { scene->ShowHintText(id, 2, true); }

void Text(qhLevel* scene, const char* id) { scene->ShowTutorialText(id); }

void Sound(const char* name) { PlaySoundEffect(name, -1.0f); }

void Need(const char* item) { qhInventory::Instance()->AddNeeded(item); }

void HO(qhAdventure* scene, const char* node, bool particle, bool checkFlag, bool forced) {
    if (PanelControl* found = scene->FindNode(node)) scene->HighlightObject(found, particle, checkFlag, forced);
}

void HS(qhAdventure* scene, const char* node, bool follow, bool checkFlag, bool forced) {
    if (PanelControl* found = scene->FindNode(node)) scene->HighlightStrong(found, follow, checkFlag, forced);
}

void Unhighlight(qhAdventure* scene, const char* node, bool setFlag) {
    if (PanelControl* found = scene->FindNode(node)) scene->RemoveHighlight(found, setFlag);
}

int32_t TorchNumber(const TransformNode* zone) {
    if (!zone) return -1;
    const char* at = std::strstr(zone->GetName(), kTorchZone);
    if (!at) return -1;
    // Steps over the ten characters of "zone_fakel". A name that ends there gives the terminating
    // zero, which is no digit, so the result is -1.
    const char digit = at[std::strlen(kTorchZone)];
    // One digit is read: "zone_fakel3" gives 3, and "zone_fakel12" would give 1. The cast is
    // needed because isdigit is undefined for negative char values.
    return std::isdigit(static_cast<unsigned char>(digit)) ? digit - '0' : -1;
}

}  // namespace ch8

bool qhAdventureCh8::Update(float dt) {
    ref<qhLevel> self(this);
    if (!qhAdventure::Update(dt)) return false;
    // The base's update may end the scene, so self is tested before the member is read.
    if (!self.IsValid() || !burning_) return true;
    burnTime += dt;
    // At exactly 10 s the straw still burns. PutOutStraw clears burning_, so the text comes once
    // and the time stops growing.
    if (burnTime > ch8::kStrawSeconds) {
        PutOutStraw();
        ch8::Text(this, "$ID_CH8_Straw_off_time");
    }
    return true;
}

void qhAdventureCh8::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid() || !GetMainPane()) return;
    // burnTime is left as it was, so seconds burnt in the scene before still count in this one.
    burning_ = qhInventory::Instance()->IsComplete(ch8::kBurningStraw);
    if (burning_) {
        ++sceneCount;
        // Lit here, the count is 0; the next scene makes it 1, which is not above 1, and the straw
        // burns on; the one after makes it 2 and puts it out. From the idle start, 500 becomes 501
        // and it goes out at once.
        if (sceneCount > ch8::kStrawScenes) {
            PutOutStraw();
            ch8::Text(this, "$ID_CH8_Straw_off_speed");
        }
    }
    bool anyLit = false;
    for (PanelControl* zone : GetMainPane()->FindChildren<PanelControl>("zone_fakel*", true)) {
        const int32_t n = ch8::TorchNumber(zone);
        if (n < 0) {
            LogPrintf("chapter 8: %s names no torch number, not a torch", zone->GetName());
            continue;
        }
        const std::string prefix = TorchPrefix(n);
        if (TorchLit(prefix)) anyLit = true;
        else HideTorchNodes(prefix);
    }
    if (anyLit) PlayLoopSound(kTorchLoop, kTorchLoopVolume);
}

bool qhAdventureCh8::OnZoneClick(TransformNode* zone, TransformNode* held) {
    const int32_t torch = ch8::TorchNumber(zone);
    // A torch click that OnTorchClick does not take, such as a burning straw on a lit torch, still
    // reaches the base like any other use of an item.
    if (torch >= 0 && OnTorchClick(zone, torch, held)) return true;
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdventureCh8::OnTorchClick(TransformNode* zone, int32_t torch, TransformNode* held) {
    const std::string prefix = TorchPrefix(torch);
    const bool lit = TorchLit(prefix);
    if (!held) {
        ch8::Hint(this, lit ? "$ID_CH8_Reliq_BurningTorch" : "$ID_CH8_Reliq_Torch");
        return true;
    }
    if (!lit && ch8::Named(held, ch8::kBurningStraw)) {
        ReleaseHeldItem(false);
        LightTorch(prefix, true);
        ch8::Sound("ch8_light_torch");
        return true;
    }
    // The bar is checked here because KindleStraw does not check it: a second burning straw would
    // be given and the clock restarted.
    if (lit && ch8::Named(held, ch8::kStraw) && !qhInventory::Instance()->IsComplete(ch8::kBurningStraw)) {
        KindleStraw(zone);
        PlaySoundEffect("ch8_light_torch", 0.4f);
        return true;
    }
    return false;
}

std::vector<PanelControl*> qhAdventureCh8::FindMainNodes(const char* text) const {
    std::vector<PanelControl*> found;
    PaneObject* main = GetMainPanel();
    if (!main) return found;
    for (PanelControl* node : main->FindChildren<PanelControl>("*", true))
        if (node && std::strstr(node->GetName(), text)) found.push_back(node);
    return found;
}

std::string qhAdventureCh8::TorchPrefix(int32_t n) { return std::string(StrFormat("fakel%i_", n)); }

// The shift is relative, so it must run once per entry on flames at their places: a second run
// would put them 10000 away, and LightTorch brings back only 5000.
void qhAdventureCh8::HideTorchNodes(const std::string& prefix) {
    for (PanelControl* node : FindMainNodes(prefix.c_str()))
        node->SetPosition(node->GetPosition() - math::vector2(kFlamesAside, kFlamesAside));
}

bool qhAdventureCh8::TorchLit(const std::string& prefix) const {
    // Flag reads go to whichever scene was selected last, so this scene is selected first.
    SelectSceneFlags(GetSceneName().c_str(), GetChapter());
    return GetSceneFlag(prefix.c_str()) > 0;
}

void qhAdventureCh8::LightTorch(const std::string& prefix, bool animate) {
    // Keeps a burning torch's flames from being moved 5000 down and right of their places.
    if (TorchLit(prefix)) return;
    ch8::SetOwnFlag(this, prefix.c_str(), 1);
    for (PanelControl* node : FindMainNodes(prefix.c_str())) {
        node->SetPosition(node->GetPosition() + math::vector2(kFlamesAside, kFlamesAside));
        if (animate) node->PlayAnimation("fadeins", 1.0f);
    }
    // One loop, however many torches burn.
    if (!FindLoopSound(kTorchLoop)) PlayLoopSound(kTorchLoop, kTorchLoopVolume);
    burning_ = false;
}

void qhAdventureCh8::KindleStraw(TransformNode* zone) {
    // The plain straw goes back to the bar before the burning one is given, so it can be lit again
    // later.
    ReleaseHeldItem(true);
    GiveItemFromNode(ch8::kBurningStraw, zone, 1.0f);
    burnTime = 0.0f;
    sceneCount = 0;
    burning_ = true;
}

void qhAdventureCh8::PutOutStraw() {
    burning_ = false;
    TransformNode* held = GetHeldItem();
    // Noted before anything is removed: it serves both to find the straw's place and, at the end,
    // to choose how it is taken away.
    const bool inHand = ch8::Named(held, ch8::kBurningStraw);
    TransformNode* straw = qhInventory::Instance()->FindItemNode(ch8::kBurningStraw);
    if (!straw && inHand) straw = held;
    // The bar's node comes first, then the held one; with neither, the smoke starts at a fixed
    // point.
    const math::vector2 at = straw ? straw->GetWorldPosition() : math::vector2(400.0f, 300.0f);

    if (PaneObject* pane = GetMainPane()) {
        Model* smoke = Model::Create(pane);
        if (!smoke->Load("burning_straw")) LogPrintf("chapter 8: no model burning_straw, the straw goes out unseen");
        // The place must be set before the rise, whose target is counted from the current
        // position: a smoke at y 300 ends at y 150.
        smoke->SetWorldPosition(at);
        smoke->PlayAnimation("fadeout", 1.0f);
        // The rise replaces the first fade and fades along with it.
        if (Animator* rise = smoke->MoveInTime(smoke->GetPosition() - math::vector2(0.0f, kStrawRise), 1.5f))
            rise->AddAnimationByName("fadeout");
        // The fire is a child of the smoke, so it needs no place of its own and rises with it.
        Model* fire = Model::Create(smoke);
        if (!fire->Load("straw_fire")) LogPrintf("chapter 8: no model straw_fire, the straw's fire goes out unseen");
        fire->PlayAnimation("fadeoutc", 0.7f);
    }

    // Released with false, the held straw is used up instead of going back to the bar.
    if (inHand) ReleaseHeldItem(false);
    else qhInventory::Instance()->RemoveByName(ch8::kBurningStraw);
}
