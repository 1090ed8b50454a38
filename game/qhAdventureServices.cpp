// The services of the adventure scene base that chapter scenes dress
// themselves with: ambient and looping sounds, the darkness overlay, dialogs
// and tutorials, modal panels, items for the inventory, item help, the wrong
// clicks' crazy cursor and random animation phases.
#include <string>

#include "audio/SoundManager.h"
#include "app/Application.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "game/PlayAnimationThen.h"
#include "game/qhAdventure.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "gfx/Gfx.h"
#include "platform/base/Crt.h"
#include "scene/AnimationManager.h"
#include "scene/SpriteAnim.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"
#include "ui/Tutorial.h"
#include "ui/TutorialManager.h"

namespace {

// A fraction in [0, 1) in steps of 1/10000 from the C library's generator.
float RandomFraction() { return static_cast<float>(platform::Rand() % 10000) / 10000.0f; }

}  // namespace

// ---- ambient sounds ----

void qhAdventure::AddAmbientSound(const std::string& name, float minInterval, float maxInterval, bool playOnce,
                                  float volume) {
    // Dropping the old entry first keeps each name in the list at most once. Adding a name again
    // therefore replaces its settings, draws a new countdown and lets a play-once sound be heard
    // again.
    RemoveAmbientSound(name);
    AmbientSound sound;
    sound.name = name;
    sound.minInterval = minInterval;
    sound.maxInterval = maxInterval;
    sound.playOnce = playOnce;
    sound.volume = volume;
    // The first wait is drawn from the same range as the later ones: with 10 and 20 and a fraction
    // of 0.25 it is 10 + 0.25 * 10 = 12.5.
    sound.countdown = minInterval + RandomFraction() * (maxInterval - minInterval);
    ambientSounds_.push_back(std::move(sound));
}

// Spreads the waits 20 percent to either side of the interval. An interval of 10 gives later waits
// from 8 up to 12, while the first falls anywhere from 0 up to 12.
void qhAdventure::AddAmbientSoundEvery(const std::string& name, float interval, bool playOnce, float volume) {
    RemoveAmbientSound(name);
    AmbientSound sound;
    sound.name = name;
    sound.minInterval = 0.8f * interval;
    sound.maxInterval = 1.2f * interval;
    sound.playOnce = playOnce;
    sound.volume = volume;
    // The first one may come early.
    sound.countdown = RandomFraction() * sound.maxInterval;
    ambientSounds_.push_back(std::move(sound));
}

// Stopping at the first match is enough, because both adding methods remove the name before they
// append it. An unknown name changes nothing.
void qhAdventure::RemoveAmbientSound(const std::string& name) {
    for (auto it = ambientSounds_.begin(); it != ambientSounds_.end(); ++it) {
        if (it->name == name) {
            ambientSounds_.erase(it);
            return;
        }
    }
}

void qhAdventure::StepAmbientSounds(float dt) {
    // By index: playing may not change the list, but stay safe against it.
    for (size_t i = 0; i < ambientSounds_.size(); ++i) {
        AmbientSound& sound = ambientSounds_[i];
        if (!TickCountdown(sound.countdown, dt)) continue;
        // A play-once sound stays in the list after it has played. Its countdown is still redrawn,
        // but the played flag keeps it silent until the name is added again.
        if (!(sound.playOnce && sound.played)) PlaySoundEffect(sound.name.c_str(), sound.volume);
        AmbientSound& again = ambientSounds_[i];
        again.played = true;
        again.countdown = again.minInterval + RandomFraction() * (again.maxInterval - again.minInterval);
    }
}

// ---- loop sounds ----

void qhAdventure::PlayLoopSound(const std::string& name, float volume) {
    // A sound that cannot play (-1) is kept as well; stopping it does nothing.
    loopSounds_.push_back({PlaySoundEffect(name.c_str(), volume), name});
}

// Ends one loop per call, the earliest with that name. PlayLoopSound does not look for duplicates,
// so a name started twice must be stopped twice. False means no entry had the name.
bool qhAdventure::StopLoopSound(const std::string& name) {
    for (auto it = loopSounds_.begin(); it != loopSounds_.end(); ++it) {
        if (it->name != name) continue;
        SoundManager::Instance()->Stop(it->handle);
        loopSounds_.erase(it);
        return true;
    }
    return false;
}

// The result points at the list's own entry, so it must not be used after StopLoopSound has erased
// that entry. Null means the name is not in the list.
qhAdventure::LoopSound* qhAdventure::FindLoopSound(const std::string& name) {
    for (LoopSound& loop : loopSounds_)
        if (loop.name == name) return &loop;
    return nullptr;
}

// ---- darkness ----

void qhAdventure::SetDarkness(bool on, bool torch) {
    TransformNode* pointer = Gfx::Instance()->GetCursorNode();
    if (!pointer) {
        LogPrintf("node not found:%s", "cursor");
        return;
    }
    // The overlay hangs under the cursor node and is found again by its name. Switching between
    // the two looks while it is dark thus reloads the same model instead of stacking a second one.
    auto* dark = pointer->GetChild<Model>("Black_Screen");
    if (!on) {
        if (dark) dark->Release();
        return;
    }
    if (!dark) {
        dark = Model::Create(pointer);
        dark->SetName("Black_Screen");
    }
    const char* look = torch ? "Cursor_bscreen_fonarik" : "Cursor_bscreen";
    if (!dark->Load(look)) LogPrintf("model not found:%s", look);
}

// ---- dialogs, tutorials and panels ----

void qhAdventure::StartTutorial(const std::string& name) {
    TutorialManager* tutorials = TutorialManager::Instance();
    Tutorial* tutorial = tutorials->GetTutorial(name.c_str());
    // A tutorial that is already running is neither restarted nor recorded a second time.
    if (tutorial && tutorial->IsActive()) return;
    tutorials->StartTutorial(name.c_str());
    // The name is kept for StopTutorials. Dialogs pass through here too, so they are ended by the
    // same call.
    tutorialNames_.push_back(name);
}

void qhAdventure::StartDialog(const std::string& name) {
    // The dialog is read with the pointer, not with an item over it.
    if (GetHeldItem()) ReleaseHeldItem(true);
    CoverScene();
    SetInputLock(true);
    // The old text has to go before the dialog starts, or this call would come after whatever the
    // new tutorial shows.
    CloseTutorialText();
    StartTutorial(name);
    ShowHighlights(false);
}

void qhAdventure::StopTutorials() {
    if (TutorialManager::Exists()) {
        TutorialManager* tutorials = TutorialManager::Instance();
        for (const std::string& name : tutorialNames_) {
            if (Tutorial* tutorial = tutorials->GetTutorial(name.c_str())) tutorial->Deactivate();
        }
    }
    // The names are forgotten even when the manager no longer exists or a tutorial can't be found.
    tutorialNames_.clear();
}

void qhAdventure::OpenPanel(const std::string& name) {
    // The panel is answered with the pointer: an item in hand would hide it.
    if (GetHeldItem()) ReleaseHeldItem(true);
    CoverScene();
    SetGlobalPause(true);
    // Adding a panel may destroy this scene. The reference notices that, so that coverPanel_ is
    // not written into a dead object.
    ref<qhLevel> self(this);
    PaneObject* panel = PanelManager::Instance()->AddPanel(name.c_str(), nullptr);
    if (!self.IsValid()) return;
    coverPanel_ = panel;
    if (!panel) {
        // Nothing would ever release the pause: the scene would freeze.
        SetGlobalPause(false);
        LogPrintf("can't open panel:%s", name.c_str());
    }
    if (self.IsValid()) CloseTutorialText();
}

// ---- items ----

bool qhAdventure::GiveItemFromNode(const std::string& item, TransformNode* node, float startScale) {
    math::vector2 start;
    if (node) {
        // The item starts at the node's world position plus its "ItemBorn" point. A node at (300,
        // 200) with the point (10, -20) gives (310, 180); the node's scale and rotation are not
        // applied to the point here.
        const math::vector2 born = node->GetPositions().GetPoint("ItemBorn");
        const math::vector2 at = node->GetWorldPosition();
        start = math::vector2(at.x + born.x, at.y + born.y);
    }
    return qhInventory::Instance()->AddFlyFrom(item, start, startScale);
}

void qhAdventure::GiveInventoryItem(const std::string& item, bool withInfo) {
    qhInventory* inventory = qhInventory::Instance();
    if (withInfo) inventory->AddWithInfo(item);
    else inventory->AddFromCenter(item, true);
}

// An item "lamp" is looked up as "ID_ITEMHELP_lamp". False tells the caller that no such text
// exists and nothing was shown.
bool qhAdventure::ShowItemHelp(const std::string& item) {
    const std::string key = StrFormat("ID_ITEMHELP_%s", item.c_str());
    if (!PanelManager::Instance()->HasLocalisation(key.c_str())) return false;
    ShowTutorialText("$" + key);
    return true;
}

// ---- wrong clicks ----

void qhAdventure::CheckWrongClicks() {
    // The count must go above 5; exactly 5 does nothing yet. It is reset before the cursor starts,
    // so the next one needs a fresh run of wrong clicks.
    if (wrongClicks_ <= 5.0f) return;
    wrongClicks_ = 0.0f;
    (new CrazyCursor(this))->Start();
}

CrazyCursor::CrazyCursor(qhAdventure* owner) : owner_(owner) {}

// Swaps the real cursor for this animated model. Each way out leads to End, which brings the
// cursor back and releases the object, so the creator keeps no pointer to it.
void CrazyCursor::Start() {
    Mouse* mouse = Mouse::Instance();
    Gfx* gfx = Gfx::Instance();
    startPoint_ = mouse->GetRawPosition();
    gfx->HideCursor();
    SetParent(nullptr, false);
    const char* look = gfx->IsSystemCursor() ? "Cursor_sys" : "Cursor";
    if (!Load(look)) LogPrintf("model not found:%s", look);
    SetPosition(startPoint_);
    SetSort(1000000, true, true);
    const int32_t id = AnimationManager::Instance()->FindAnimationId("crazy");
    // End releases this object, so Start must return right after it and touch no member.
    if (id < 0) {
        End(this);
        return;
    }
    if (!PlayAnimationThen(this, id, 0.0f, &CrazyCursor::End, this)) {
        End(this);
        return;
    }
    // The mouse is off: only the point (-1, -1) would count.
    mouse->AddAllowedArea(math::rect(-1.0f, -1.0f, 0.0f, 0.0f));
    // The lock lasts as long as the animation that has just been started. If the scene is already
    // gone, the cursor plays without it.
    if (qhAdventure* owner = owner_.Get()) owner->LockInputFor(GetDuration());
}

void CrazyCursor::End(TransformNode*) {
    if (Gfx::Exists()) Gfx::Instance()->ShowCursor();
    Mouse* mouse = Mouse::Instance();
    mouse->ClearAllowedAreas();
    // Puts the pointer back where Start found it, whatever the mouse did during the animation.
    mouse->SetPosition(startPoint_);
    Release();
}

// ---- random animation phases ----

void RandomizeAnimationPhases(TransformNode* root, const char* pattern) {
    if (!root) return;
    for (PanelControl* control : root->FindChildren<PanelControl>(pattern, true)) {
        for (int32_t i = 0; i < control->GetSpriteCount(); ++i) {
            // Sprites of other kinds are skipped. Each animation gets its own start time from 0 to
            // 0.999, such as 0.25 for a remainder of 250, so that equal ones don't move in step.
            if (auto* anim = dynamic_cast<SpriteAnim*>(control->GetSprite(i)))
                anim->SetTime(static_cast<float>(platform::Rand() % 1000) / 1000.0f);
        }
    }
}
