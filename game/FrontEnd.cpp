/*
 * Answers events from front-end panels and buttons, mostly by finding nodes by name and passing
 * the work to the game manager, the panel host or the current level. The gallery handlers share
 * CollectButtons to lock and darken buttons, while CutHelper keeps the caption in step with the
 * pointer. The logo handlers form a chain: LogoCreated hooks LogoFaderEnded to the fader,
 * LogoAction shortens the wait, and a mark in the panel's value keeps LogoDestroyed from asking
 * for the next logo again.
 */
#include "game/FrontEnd.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "app/Application.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "game/GameCallbacks.h"
#include "game/GameFlags.h"
#include "game/MainMenu.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhHintSkipTimer.h"
#include "game/qhLevel.h"
#include "game/qhUnique.h"
#include "gfx/Gfx.h"
#include "platform/sys/Diag.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelHost.h"
#include "ui/PanelManager.h"

namespace {

// Exists is asked first so that a callback arriving late in the teardown does not reach for the
// application through Instance. The result may be null, so callers test it.
qhLevel* CurrentLevel() { return qhApplication::Exists() ? qhApplication::Instance()->GetCurrentLevel() : nullptr; }

// Goes down into a child whether or not it matched, so a button nested in a plain group is still
// found. The starting node itself is not tested and must not be null.
void CollectInto(TransformNode* node, Wildcard& pattern, bool recursive, std::vector<PanelControlButton*>& out) {
    for (TransformNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (auto* button = dynamic_cast<PanelControlButton*>(c); button && pattern.Match(c->GetName()))
            out.push_back(button);
        if (recursive) CollectInto(c, pattern, true, out);
    }
}

// The panel a control or a control's node belongs to.
PaneObject* PanelOf(TransformNode* node) {
    // The search starts at the node itself, so a pane is its own answer.
    for (TransformNode* n = node; n; n = n->GetParent())
        if (auto* pane = dynamic_cast<PaneObject*>(n)) return pane;
    return nullptr;
}

}  // namespace

const std::vector<GalleryPair>& GalleryPairs() {
    static const std::vector<GalleryPair> pairs = {
        {"Main_Intro1", "Main_Intro2"},
        {"Main_Cementery", "Main_Cementery_Phone_Call"},
        {"Main_Mine", "Main_mine_knockout"},
        {"Main_talisman", "Main_TempleOpens"},
        {"Main_Vampire_explains", "Main_temple_presentation"},
    };
    return pairs;
}

std::vector<PanelControlButton*> CollectButtons(TransformNode* node, const char* pattern, bool recursive) {
    // The result holds plain pointers, good only while the nodes live, so use it at once. A null
    // node gives an empty list, which CutscenesAction relies on when its panel is gone.
    std::vector<PanelControlButton*> out;
    if (!node) return out;
    Wildcard w(pattern);
    CollectInto(node, w, recursive, out);
    return out;
}

// CutscenesCreated compares the result with each button's value. Saved chapter 2 gives 3, so
// buttons valued up to 3 stay open and 4 is disabled. An unknown chapter gives 0, and no value can
// exceed the INT_MAX of chapter 8.
int32_t GalleryLimit(int32_t savedChapter) {
    switch (savedChapter) {
        case 1: return 1;
        case 5: return 2;
        case 2: return 3;
        case 4: return 4;
        case 3: return 5;
        case 7: return 6;
        case 6: return 7;
        case 8: return INT_MAX;
        default: return 0;
    }
}

// ---- the gallery ----

CutHelper::CutHelper(PaneObject* pane) {
    if (!pane) return;
    for (PanelControl* zone : pane->FindChildren<PanelControl>("zone", true)) zones_.emplace_back(zone);
    caption_ = pane->FindChild<PanelControl>("name");
}

bool CutHelper::Update(float) {
    const math::vector2 at = Mouse::Instance()->GetPosition();
    PanelControl* hit = nullptr;
    // The first zone hit wins, so where zones overlap their order in the list decides. A zone that
    // is gone reads null and is passed over.
    for (ref<PanelControl>& zone : zones_) {
        if (zone.Get() && zone->HitTest(at)) {
            hit = zone.Get();
            break;
        }
    }
    PanelControl* caption = caption_.Get();
    if (!hit) {
        // Without this reset, coming back to the same zone would not count as a change and the
        // caption would stay hidden.
        hovered_.Reset();
        if (caption) caption->SetVisible(false);
        return true;
    }
    // Only a change of zone rewrites the caption. A zone with value 7 asks for the text
    // "$ID_CUTSCENE7".
    if (!hovered_.Is(hit)) {
        hovered_ = hit;
        if (caption) {
            caption->SetVisible(true);
            caption->SetText(StrFormat("$ID_CUTSCENE%i", hit->GetValue()));
        }
    }
    return true;
}

void LoadFadein::Apply(float t, TransformNode*) {
    TransformNode* target = target_.Get();
    if (!target) return;
    // The negated test also turns NaN into 0, since NaN fails the comparison. Both clamps must
    // come before the cast: a negative float has no defined unsigned value, and 2.0 would give
    // 510, which does not fit the alpha byte.
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    const auto alpha = static_cast<uint32_t>(t * 255.0f);
    // Alpha fills the top byte over white: t = 0.5 gives 127, so the colour is 0x7FFFFFFF.
    target->SetColor((alpha << 24) | 0x00FFFFFFu, 0);
}

namespace frontend {

void CutscenesCreated(PaneObject* pane) {
    if (!pane) return;
    pane->SetCustomData(new CutHelper(pane));
    const qhUnique* player = qhUnique::Current();
    const int32_t limit = GalleryLimit(player ? player->GetLocationChapter() : 0);
    // Without a player the flag reads -1, so the test has to be for a positive value, not for
    // non-zero.
    if (GetGlobalFlag("GameComplete") > 0) return;
    for (PanelControlButton* button : CollectButtons(pane, "*", true)) {
        // Ok stands for no cut-scene and is left out of the locking whatever its value.
        if (std::strcmp(button->GetName(), "Ok") == 0) continue;
        if (button->GetValue() > limit) button->SetEnabled(false);
    }
}

void CutscenesAction(PanelControl* button) {
    if (!button) return;
    const std::string name = button->GetName();
    qhGameManager* manager = qhGameManager::Instance();
    // Starting a movie may take the panel away; the ref then reads null and the loop at the end
    // finds no buttons.
    ref<PaneObject> panel(button->GetPanel());
    if (!name.empty() && name[0] == 's') {
        // A name too short for a number, or a number outside the pairs: the click is ignored.
        if (name.size() < 4) return;
        const int32_t pair = StrToInt(name.c_str() + 3);
        // The number from the fourth character of the name picks the pair.
        const std::vector<GalleryPair>& pairs = GalleryPairs();
        // Pairs count from 0: "sm_2" plays Main_Mine and then Main_mine_knockout, while "sm_5" is
        // refused because the last pair is 4.
        if (pair < 0 || pair >= static_cast<int32_t>(pairs.size())) return;
        // Set only after the checks, so an ignored click leaves the manager untouched.
        manager->SetReturnToGallery(true);
        // The second movie is a command handed over to the manager: chapter -1 keeps the current
        // chapter, 0.3 is the fade time in seconds, and the negative delay means it is not queued
        // by time.
        auto second = std::make_unique<GameCommand>("StartMovie", pairs[pair].second, -1, 0.3f, -1.0f,
                                                    GameCommand::KIND_FADE);
        manager->StartMovieThen(pairs[pair].first, -1, std::move(second), true, true);
    } else {
        manager->SetReturnToGallery(true);
        manager->StartMovie(name, -1, true, true);
    }
    // One movie per click: the whole gallery goes dark at once.
    for (PanelControlButton* b : CollectButtons(panel.Get(), "*", true)) b->SetEnabled(false);
}

// ---- logos and loading ----

void LogoCreated(PaneObject* pane) {
    if (!pane) return;
    if (ParticleEmitter* bubbles = ParticleManager::Instance()->CreateEmitter(pane, "bbl_bfg", 400.0f, 650.0f))
        bubbles->Prewarm(7.0f);
    else
        LogPrintf("particles not found:%s", "bbl_bfg");
    TransformNode* fader = pane->FindChild<TransformNode>("logo_fader");
    Animator* animator = fader ? AnimationManager::Instance()->FindAnimator(fader) : nullptr;
    // With no animator LogoFaderEnded is not hooked up, and the next logo is asked for by
    // LogoDestroyed when the panel closes.
    if (!animator) {
        LogPrintf("node not found:%s", "logo_fader");
        return;
    }
    animator->SetFunction(&LogoFaderEnded);
}

void LogoFaderEnded(TransformNode* fader) {
    // The panel is marked: when it closes later its destroy handler does not
    // ask for the next logo a second time.
    if (PaneObject* pane = PanelOf(fader)) pane->SetValue(kLogoAdvanced);
    // Marking comes before this because PanelOf climbs from the fader, and before NextLogo because
    // that may close the panel and run LogoDestroyed.
    if (fader) fader->Release();
    if (IPanelHost* host = GetPanelHost()) host->NextLogo();
}

void LogoDestroyed(PaneObject* pane) {
    // A logo closed before its fader ended; none is asked for once the
    // program is ending.
    if (!pane || pane->GetValue() == kLogoAdvanced || IsQuitting()) return;
    if (IPanelHost* host = GetPanelHost()) host->NextLogo();
}

void LogoAction(PanelControl* control) {
    PaneObject* pane = control ? control->GetPanel() : nullptr;
    // Late in the panel's run a click could set the fader back, so it is ignored. At progress 0.4
    // the fader jumps to 0.85; at 0.9 nothing happens.
    if (!pane || pane->GetProgress() > 0.85f) return;
    if (TransformNode* fader = pane->FindChild<TransformNode>("logo_fader")) fader->SetProgress(0.85f);
    else LogPrintf("node not found:%s", "logo_fader");
    control->SetEnabled(false);
}

void LoadCreated(PaneObject* pane) {
    TransformNode* progress = pane ? pane->FindChild<TransformNode>("progress") : nullptr;
    if (!progress) {
        LogPrintf("node not found:%s", "progress");
        return;
    }
    TransformNode* house = progress->FindByPath<TransformNode>("house");
    if (!house) {
        LogPrintf("node not found:%s", "house");
        return;
    }
    // The animation runs on the progress node but colours the house: LoadFadein keeps its own
    // target and ignores the node passed to Apply.
    progress->PlayAnimationObject(new LoadFadein(house), 1.0f);
}

// ---- pause panels ----

void PauseCreated(PaneObject*) { ActionPause(nullptr); }

void ResumeDestroyed(PaneObject*) { ActionResume(nullptr); }

void GlobalPauseDestroyed(PaneObject*) { SetGlobalPause(false); }

void DemoCreated(PaneObject*) {
    SetGlobalPause(true);
    platform::DebugOutput("Panel_DemoCreate pause:true\n");
}

void DemoOk(PanelControl*) {
    if (qhLevel* level = CurrentLevel()) level->OnResume();
}

// ---- HUD panels ----

void LevelCreated(PaneObject* pane) {
    // The cast gives null both for no level and for a level that is not a qhAdventure.
    if (auto* scene = dynamic_cast<qhAdventure*>(CurrentLevel())) scene->OnInventoryPanelCreated(pane);
}

void HintSkipCreated(PaneObject* pane) {
    auto* text = pane ? pane->FindByPath<PanelControl>("Hint_text") : nullptr;
    if (!text) return;
    text->SetVisible(false);
    qhHintSkipTimer* timer = nullptr;
    // The start of the panel's name picks the timer. A "Gameplay" panel also needs the inventory
    // hook, run here before the timer is attached; a panel with neither prefix only has its text
    // hidden.
    if (StrStartsWith(pane->GetName(), "Gameplay")) {
        LevelCreated(pane);
        timer = new qhHintSkipTimer("ho_hint", qhApplication::Instance()->IsCheatActive("ANZgwmr"));
    } else if (StrStartsWith(pane->GetName(), "MinigameMenu")) {
        timer = new qhHintSkipTimer("mg_skip", qhApplication::Instance()->IsCheatActive("VELTZ"));
    }
    // The panel owns the timer from here on.
    if (timer) timer->Attach(pane);
}

void MinigameFrameDestroyed(PaneObject* pane) {
    PaneObject* scene = pane ? pane->FindByPath<PaneObject>("*") : nullptr;
    if (!scene) return;
    // The sub-scene leaves the dying frame and lives until its own close ends.
    scene->SetVisible(false);
    scene->SetParent(TransformNode::GetSceneRoot(), false);
    scene->Close(true, true);
}

void VideoCreated(PaneObject* pane) {
    if (pane) (void)pane->FindChild<Model>("video");
}

// ---- other actions ----

void TestHO(PanelControl* button) {
    if (!button) return;
    const std::string name = button->GetName();
    // "TE<chapter>_<scene>": a shorter name names no scene.
    if (name.size() < 5) return;
    // The name is captured by value because enter may run after this handler has returned.
    // "TE3_Attic" starts scene "Attic" in chapter 3; the chapter is a single digit.
    auto enter = [name] {
        SetGlobalPause(false);
        qhGameManager::Instance()->StartAdventure(name.substr(4), name[2] - '0', true);
    };
    // The room is stored as the player's location: it needs a player.
    if (!AskForNameFirst(enter)) enter();
}

void StartWalktrough(PanelControl*) {
    Gfx* gfx = Gfx::Instance();
    gfx->SetRenderSize(1280, 1024);
    gfx->ShowCursor();
}

void BackToGame(PanelControl*) {
    Gfx* gfx = Gfx::Instance();
    gfx->SetRenderSize(800, 600);
    gfx->ShowCursor();
}

void WMainMenuCreated(PaneObject*) {
    if (!PanelManager::Instance()->AddPanel("FrameBig", nullptr)) LogPrintf("panel not found:%s", "FrameBig");
}

// ---- the current level's callbacks ----

void AdvTutAnimComplete(PaneObject*) {
    if (qhLevel* level = CurrentLevel()) level->OnTutorialTextAnimDone();
}

void OnDialogEnd(PanelControl*) {
    if (qhLevel* level = CurrentLevel()) level->OnDialogEnd();
}

void MGBack(PanelControl* button) {
    qhLevel* level = CurrentLevel();
    if (!level) return;
    // OnBack may destroy the button, so it is reached through the ref afterwards and disabled only
    // if it still exists.
    ref<PanelControl> alive(button);
    level->OnBack(button);
    if (PanelControl* b = alive.Get()) b->SetEnabled(false);
}

}  // namespace frontend
