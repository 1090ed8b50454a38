/*
 * Moves the game from one screen to the next. A request is usually a GameCommand: RunCommand
 * queues it, starts its transition or dispatches it, and Dispatch calls the starter or opens the
 * panel it names. The paused form of a starter only wraps its own arguments in a fade command;
 * when the black is in, OnTransitionFadedIn dispatches that command and the same starter runs
 * again unpaused and does the work. Update drives the delayed calls, the timed commands and the
 * input block, whose timer makes the starters refuse. Levels and panels can die in the middle of a
 * step, so they are held by weak refs and asked for again.
 */
#include "game/qhGameManager.h"

#include <cstring>
#include <utility>

#include "app/Application.h"
#include "core/Log.h"
#include "game/PlayAnimationThen.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhLevel.h"
#include "game/qhUnique.h"
#include "gfx/Gfx.h"
#include "platform/sys/Diag.h"
#include "player/Profile.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

// Null without an application and also when no level is current, so each caller tests the result.
qhLevel* CurrentLevel() { return qhApplication::Exists() ? qhApplication::Instance()->GetCurrentLevel() : nullptr; }

// A scene change keeps the textures the scene and HUD going let go until the
// ones coming have loaded theirs: a picture both use (the HUD's background)
// is not decoded again.
struct SceneChangeTextureKeep {
    SceneChangeTextureKeep() {
        if (Gfx::Exists()) Gfx::Instance()->BeginTextureKeep();
    }
    ~SceneChangeTextureKeep() {
        if (Gfx::Exists()) Gfx::Instance()->EndTextureKeep();
    }
    // Not copyable, as a copy's destructor would end the keep a second time.
    SceneChangeTextureKeep(const SceneChangeTextureKeep&) = delete;
    SceneChangeTextureKeep& operator=(const SceneChangeTextureKeep&) = delete;
};

// The hook is a function-local static, so it is constructed on first use even when SetCommandTrace
// runs during static initialisation.
qhGameManager::CommandTrace& CommandTraceHook() {
    static qhGameManager::CommandTrace trace;
    return trace;
}

// A started scene or minigame was released as it entered (its panel is
// missing, which it logged). The player goes back to the scene the start
// left, behind a fade as the ways go, or, without one, to the main menu.
void BackFromReleasedStart(qhGameManager* manager, const std::string& scene, int32_t chapter) {
    if (!scene.empty()) {
        manager->StartAdventure(scene, chapter, true);
        return;
    }
    if (!PanelManager::Instance()->NewPanel("MainMenu", nullptr)) LogPrintf("can't open panel:%s", "MainMenu");
}

// The names whose starters refuse while an input block runs. A starter added to Dispatch with that
// same test belongs here too, or a fade would dispatch it into a refusal and leave the panels
// blocked.
bool IsStarter(const std::string& name) {
    return name == "StartAdventure" || name == "StartMiniAdventure" || name == "StartMinigame" ||
           name == "StartMovie";
}

}  // namespace

// True on one call only. With timer 0.1 and dt 0.25 the timer becomes -0.15 and the result is
// true; the next call returns false and leaves -0.15 alone. A timer that lands exactly on 0 still
// counts as running and fires on the next tick with a positive dt.
bool TickCountdown(float& timer, float dt) {
    if (timer < 0.0f) return false;
    timer -= dt;
    return timer < 0.0f;
}

qhGameManager::qhGameManager() = default;

// ---- delayed calls ----

void qhGameManager::UpdateDelayedCalls(float dt) {
    // By index: a call may schedule more, which are ticked in this same pass.
    for (size_t i = 0; i < delayedCalls_.size();) {
        // The pointer stays good while Tick runs: a call that schedules another may reallocate the
        // vector, but that moves only the unique_ptrs, not the PendingCall they own.
        PendingCall* entry = delayedCalls_[i].get();
        // guarded is needed beside the ref: a receiver that is no ref_object leaves the ref empty,
        // and without the flag its call would be dropped as if the object had died.
        if (entry->guarded && !entry->receiver.IsValid()) {
            delayedCalls_.erase(delayedCalls_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!entry->call.Tick(dt)) {
            ++i;
            continue;
        }
        // Only this pass removes entries and calls only append: the entry is still at i.
        delayedCalls_.erase(delayedCalls_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// ---- commands ----

void qhGameManager::SetCommandTrace(CommandTrace trace) { CommandTraceHook() = std::move(trace); }

void qhGameManager::TraceCommand(const GameCommand& command) {
    // The line is put together only when a hook is set.
    if (const CommandTrace& trace = CommandTraceHook())
        trace(command.name + " " + command.argument + " " + std::to_string(command.chapter));
}

// Takes ownership. With allowTransition false, or for a command of KIND_NONE, the command is
// dispatched at once and its delay is not looked at.
void qhGameManager::RunCommand(std::unique_ptr<GameCommand> command, bool allowTransition) {
    if (!command) return;
    if (allowTransition && command->kind != GameCommand::KIND_NONE) {
        if (command->delay > 0.0f) {
            // Read before the move, which leaves command null.
            const bool lock = command->lockWhenQueued;
            QueueTimedCommand(std::move(command));
            // A negative time means a lock without a countdown, since the wait and the transition
            // after it have no common length known here.
            if (lock) LockLevelInput(-1.0f);
        } else {
            StartTransition(std::move(command));
        }
        return;
    }
    Dispatch(*command);
}

// The starters are called in their unpaused form, because any fade is already behind the command;
// the paused form would begin another transition and never reach the scene. The command stays
// owned by the caller and has to outlive the call.
void qhGameManager::Dispatch(const GameCommand& command) {
    const std::string& name = command.name;
    if (name == "StartAdventure") {
        StartAdventure(command.argument, command.chapter, false);
    } else if (name == "StartMiniAdventure") {
        StartMiniAdventure(command.argument, command.chapter);
    } else if (name == "StartMinigame") {
        StartMinigame(command.argument, command.chapter, false);
    } else if (name == "StartMovie") {
        StartMovie(command.argument, command.chapter, false, true);
    } else if (name == "NewPanel") {
        // Panel commands are traced here because they have no starter. The starters trace
        // themselves after ChangeChapter, so a trace for them here would give two lines for one
        // start.
        TraceCommand(command);
        PanelManager::Instance()->NewPanel(command.argument.c_str(), nullptr);
    } else if (name == "AddPanel") {
        TraceCommand(command);
        PanelManager::Instance()->AddPanel(command.argument.c_str(), nullptr);
    }
}

// For a command whose delay has run out: unlike RunCommand it does not look at the delay again.
void qhGameManager::StartOrDispatch(std::unique_ptr<GameCommand> command) {
    if (command->kind != GameCommand::KIND_NONE) StartTransition(std::move(command));
    else Dispatch(*command);
}

void qhGameManager::QueueTimedCommand(std::unique_ptr<GameCommand> command) {
    if (command) timedCommands_.push_back(std::move(command));
}

// The model is kept in a weak ref and made anew when the last one has died. A failed load is only
// logged: the model is still named, remembered and returned, so callers go on without a null test.
Model* qhGameManager::BlackScreen() {
    if (Model* black = blackScreen_.Get()) return black;
    Model* black = Model::Create(nullptr);
    if (!black->Load("Black_screen")) LogPrintf("model not found:%s", "Black_screen");
    black->SetName("Black_screen");
    blackScreen_ = black;
    return black;
}

// Takes the command. A fade parks it in fadeCommand_ until the black model has faded in, while a
// cross-fade dispatches it before returning. For another kind only the lock below is applied and
// the command is freed.
void qhGameManager::StartTransition(std::unique_ptr<GameCommand> command) {
    if (!command) return;
    if (command->lockAtStart) {
        if (qhLevel* level = CurrentLevel()) level->SetInputLock(true);
    }
    PanelManager* panels = PanelManager::Instance();
    if (command->kind == GameCommand::KIND_FADE) {
        Model* black = BlackScreen();
        PlayAnimationByNameThen(black, "fadein", command->duration, &qhGameManager::OnTransitionFadedIn, this);
        black->SetSort(9000, true, true);
        // A fade started while another runs takes its place.
        fadeCommand_ = std::move(command);
        // This null blocker is the one DropBlockedCommand takes off again when the command is not
        // run.
        for (PaneObject* pane : panels->FindPanels("*")) pane->AddModalBlocker(nullptr);
    } else if (command->kind == GameCommand::KIND_CROSS_FADE) {
        const float duration = command->duration;
        for (ref<PaneObject>& r : panels->FindPanelRefs("*")) {
            if (PaneObject* pane = r.Get()) pane->Close(true, false);
            // Asked for again, because Close may already have destroyed the pane.
            if (PaneObject* pane = r.Get()) PlayAnimationByNameThen(pane, "fadeout", duration, &ReleaseNodeCallback);
        }
        Dispatch(*command);
        // The list is fetched afresh, as the dispatch may have opened panels. It can still hold
        // the old ones, which are skipped while closing so that a fade-in does not replace their
        // fade-out.
        for (ref<PaneObject>& r : panels->FindPanelRefs("*")) {
            PaneObject* pane = r.Get();
            if (pane && !pane->IsClosing()) pane->PlayAnimation("fadein", duration);
        }
    }
}

void qhGameManager::OnTransitionFadedIn(TransformNode*) {
    // Taken out of the member first, so that a command found there after the dispatch can only be
    // a newer fade. A call with nothing waiting ends here.
    std::unique_ptr<GameCommand> command = std::move(fadeCommand_);
    if (!command) return;
    const float duration = command->duration;
    // A weak ref rather than a plain pointer: if the dispatch destroys the old level it reads
    // null, while a stale address could happen to equal that of the new level.
    ref<qhLevel> before(CurrentLevel());
    // The test matches the one at the top of the starters. Panel commands are dispatched even
    // during a block.
    if (inputBlockTimer_ > 0.0f && IsStarter(command->name)) DropBlockedCommand(*command);
    else Dispatch(*command);
    command.reset();
    // A fade the dispatched command started keeps the black model.
    if (!fadeCommand_) {
        if (Model* black = blackScreen_.Get()) black->PlayAnimation("fadeout", duration);
    }
    if (qhLevel* level = CurrentLevel()) {
        // A lock longer than the fade (boards sliding away as a scene
        // opens) is kept, as the fade's would cut it short; so is one a
        // scene entered just now holds until its own event (a dialog at
        // entry, a scene playing on its own). A level that stayed has the
        // start's lock, which the fade ends.
        const bool entered = level != before.Get();
        const float countdown = level->GetUnlockCountdown();
        // With a fade of 0.3, a lock with 1.0 left is kept and one with 0.1 left is replaced by
        // 0.3. A lock without a countdown (negative) is kept on a level just entered, but becomes
        // 0.3 on the level that was there before.
        const bool keep = level->IsInputLocked() && (countdown > duration || (entered && countdown < 0.0f));
        if (duration <= 0.0f) level->SetInputLock(true);
        else if (!keep) level->LockInputFor(duration);
    }
}

void qhGameManager::DropBlockedCommand(const GameCommand& command) {
    for (PaneObject* pane : PanelManager::Instance()->FindPanels("*")) pane->RemoveModalBlocker(nullptr);
    // Only these two have a paused form that raises the global pause. StartMovie fades without it,
    // so releasing it for a movie could end a pause someone else holds.
    if (command.name == "StartAdventure" || command.name == "StartMinigame") SetGlobalPause(false);
    LogPrintf("input blocked, command dropped:%s %s", command.name.c_str(), command.argument.c_str());
}

// Walked by index, since a started command may append to the list and invalidate iterators.
void qhGameManager::UpdateTimedCommands(float dt) {
    for (size_t i = 0; i < timedCommands_.size();) {
        GameCommand* command = timedCommands_[i].get();
        if (!(command->delay > 0.0f)) {
            ++i;
            continue;
        }
        command->delay -= dt;
        if (command->delay >= 0.0f) {
            ++i;
            continue;
        }
        // Out of the list before it starts: starting it may queue others.
        std::unique_ptr<GameCommand> due = std::move(timedCommands_[i]);
        timedCommands_.erase(timedCommands_.begin() + static_cast<std::ptrdiff_t>(i));
        StartOrDispatch(std::move(due));
    }
}

// ---- the starters ----

void qhGameManager::StartPausedForm(std::unique_ptr<GameCommand> command, const char* trace) {
    // Holds back the delayed calls while the screen fades; timed commands and the input block go
    // on. The unpaused run of the starter releases it, or DropBlockedCommand when that run is not
    // allowed.
    SetGlobalPause(true);
    platform::DebugOutput(trace);
    command->kind = GameCommand::KIND_FADE;
    command->duration = 0.3f;
    // A delay that is not positive makes RunCommand start the fade now instead of queueing it.
    command->delay = -1.0f;
    // Comes after the fields are filled, so whatever the level changes in the command is what
    // RunCommand sees. The level gets a plain pointer; ownership stays here.
    if (qhLevel* level = CurrentLevel()) level->OnLeave(command.get());
    RunCommand(std::move(command), true);
}

qhLevel* qhGameManager::StartAdventure(const std::string& scene, int32_t chapter, bool pause) {
    if (inputBlockTimer_ > 0.0f) return nullptr;
    auto command = std::make_unique<GameCommand>("StartAdventure", scene, chapter, 0.0f, -1.0f, 0);
    if (pause) {
        StartPausedForm(std::move(command), "qhGameManager::StartAdventure pause:true\n");
        return nullptr;
    }
    // On false the command has been taken and runs later. Nothing on the screen has been touched
    // up to here, so the old scene is intact until then.
    if (!ChangeChapter(chapter, command)) return nullptr;
    TraceCommand(*command);
    qhLevel* previous = CurrentLevel();
    // Copied now, because the previous level may be gone once the new scene is made.
    const std::string previousName = previous ? previous->GetSceneName() : std::string();
    const int32_t previousChapter = previous ? previous->GetChapter() : -1;

    // Only a scene is gone back to; a minigame's name is no scene.
    const bool previousScene = dynamic_cast<qhAdventure*>(previous) != nullptr;

    // Has to stand before the first panel or level is let go; it lasts until the function returns.
    const SceneChangeTextureKeep keep;
    // Works on the current level, so it must run while that is still the scene being left.
    ReleaseHeldItem();
    // Undoes the HideCursor of a movie that led here.
    Gfx::Instance()->ShowCursor();
    HideHuds();
    SwitchHud(nullptr, "Inventory", 0.3f, true);
    qhUnique* player = qhUnique::Current();
    const std::string leftScene = player ? player->GetLocationScene() : std::string();
    const int32_t leftChapter = player ? player->GetLocationChapter() : 0;
    if (player) player->SetLocation(scene, chapter);
    // Cleared before the entry, so that an earlier release is not taken for one of this scene.
    levelReleased_ = false;
    ref<qhLevel> level(CreateScene(scene, chapter, previousName, previousChapter));
    const bool released = std::exchange(levelReleased_, false);
    // The player is compared with the current one before the pointer is used, since entering the
    // scene may have replaced it.
    if (released && player && qhUnique::Current() == player) player->SetLocation(leftScene, leftChapter);
    if (Profile::Exists()) Profile::Instance()->Save();
    SetGlobalPause(false);
    platform::DebugOutput("qhGameManager::StartAdventure pause:false\n");
    // Must follow the release of the pause above: the way back uses the paused form, which raises
    // the pause again for its own fade. After a minigame the name passed is empty, which leads to
    // the main menu.
    if (released) BackFromReleasedStart(this, previousScene ? previousName : std::string(), previousChapter);
    return level.Get();
}

qhLevel* qhGameManager::StartMiniAdventure(const std::string& scene, int32_t chapter) {
    if (inputBlockTimer_ > 0.0f) return nullptr;
    auto command = std::make_unique<GameCommand>("StartMiniAdventure", scene, chapter, 0.0f, -1.0f, 0);
    if (!ChangeChapter(chapter, command)) return nullptr;
    TraceCommand(*command);
    ReleaseHeldItem();
    // Locks the scene below, which is still the current level at this point; after CreateScene
    // that may be the close-up.
    LockLevelInput(-1.0f);
    Gfx::Instance()->ShowCursor();
    levelReleased_ = false;
    // The old value is put back rather than false, so a close-up started while another is entering
    // does not clear the outer one's flag.
    const bool outerCloseup = std::exchange(enteringCloseup_, true);
    ref<qhLevel> level(CreateScene(scene, chapter, std::string(), -1));
    enteringCloseup_ = outerCloseup;
    // A close-up released for its missing panel has left the scene below
    // current, unlocked and resumed: no frame opens over it.
    if (std::exchange(levelReleased_, false)) return nullptr;
    PaneObject* frame = PanelManager::Instance()->AddPanel("Minigame", nullptr);
    if (!frame) LogPrintf("panel not found:%s", "Minigame");
    // The close-up can have died while entering for another reason, so it is asked for again.
    // Without a frame its pane is still placed but gets no new parent.
    if (qhLevel* made = level.Get()) {
        if (PaneObject* pane = made->GetMainPane()) {
            pane->SetPosition(math::vector2(-266.0f, -199.0f));
            if (frame) pane->SetParent(frame, false);
        }
    }
    return level.Get();
}

qhLevel* qhGameManager::StartMinigame(const std::string& name, int32_t chapter, bool pause) {
    if (inputBlockTimer_ > 0.0f) return nullptr;
    auto command = std::make_unique<GameCommand>("StartMinigame", name, chapter, 0.0f, -1.0f, 0);
    if (pause) {
        StartPausedForm(std::move(command), "qhGameManager::StartMinigame pause:true\n");
        return nullptr;
    }
    // Checked before the minigame is made, as a chapter switch runs the whole starter again later.
    if (!ChangeChapter(chapter, command)) return nullptr;
    TraceCommand(*command);
    // The level keeps the scene it returns to (not its chapter).
    qhLevel* previous = CurrentLevel();
    const std::string returnScene = previous ? previous->GetSceneName() : std::string();
    // A name the table does not know leaves the screen and the HUD as they
    // are and releases the pause the paused form raised.
    ref<qhLevel> game(MakeMinigame(name));
    if (!game.IsValid()) {
        LogPrintf("unknown minigame:%s", name.c_str());
        SetGlobalPause(false);
        return nullptr;
    }
    const SceneChangeTextureKeep keep;
    Gfx::Instance()->ShowCursor();
    HideHuds();
    SwitchHud(nullptr, "MinigameMenu", 0.3f, true);
    levelReleased_ = false;
    // Enter runs before the application lists the level. That is why a missing panel can be
    // answered by deleting the level, and why the weak ref is asked again before AddLevel.
    game->Enter(name, chapter, returnScene);
    const bool released = std::exchange(levelReleased_, false);
    if (qhLevel* entered = game.Get()) qhApplication::Instance()->AddLevel(entered);
    SetGlobalPause(false);
    platform::DebugOutput("qhGameManager::StartMinigame pause:false\n");
    if (released) BackFromReleasedStart(this, returnScene, chapter);
    return game.Get();
}

// Usually reached from inside the level's own Enter, which must not touch its members after this
// returns. The flag is how the starter tells this release from other deaths, and the starter's
// weak ref turns null.
void qhGameManager::ReleaseLevelWithoutPanel(qhLevel* level) {
    if (!level) return;
    levelReleased_ = true;
    delete level;
}

// With transition set it only sends a fade command and returns null; the movie opens when that
// command is dispatched. Unlike the scene and minigame forms it raises no global pause, so delayed
// calls keep running behind the fade.
PaneObject* qhGameManager::StartMovie(const std::string& movie, int32_t chapter, bool transition, bool skippable) {
    if (inputBlockTimer_ > 0.0f) return nullptr;
    auto command = std::make_unique<GameCommand>("StartMovie", movie, chapter, 0.5f, -1.0f, 0);
    command->second = skippable ? "skip" : "noskip";
    if (transition) {
        command->kind = GameCommand::KIND_FADE;
        if (qhLevel* level = CurrentLevel()) level->OnLeave(command.get());
        RunCommand(std::move(command), true);
        return nullptr;
    }
    if (!ChangeChapter(chapter, command)) return nullptr;
    TraceCommand(*command);
    StopMusic(false);
    PanelManager* panels = PanelManager::Instance();
    ref<PaneObject> moviePanel(panels->NewPanel(movie.c_str(), nullptr));
    if (PaneObject* pane = moviePanel.Get()) pane->SetPosition(math::vector2(0.0f, 75.0f));
    else LogPrintf("panel not found:%s", movie.c_str());
    PaneObject* screen = panels->AddPanel("Movie_widescreen", nullptr);
    if (!screen) LogPrintf("panel not found:%s", "Movie_widescreen");
    TransformNode* skip = screen ? screen->FindChild<TransformNode>("VideoSkip") : nullptr;
    if (screen && !skip) LogPrintf("node not found:%s", "VideoSkip");
    // Hidden in both cases; only a skippable movie plays the animation that shows it.
    if (skip) skip->SetVisible(false);
    if (!skippable) {
        auto* wide = screen ? screen->FindChild<PanelControl>("Movie_widescreen") : nullptr;
        if (wide) wide->SetEnabled(false);
        else if (screen) LogPrintf("node not found:%s", "Movie_widescreen");
    } else if (skip) {
        // The intro's first movie keeps its skip button back longer.
        skip->PlayAnimation("show", movie.find("Main_Intro1") != std::string::npos ? 10.0f : 1.0f);
    }
    Gfx::Instance()->HideCursor();
    return moviePanel.Get();
}

PaneObject* qhGameManager::StartMovieThen(const std::string& movie, int32_t chapter,
                                          std::unique_ptr<GameCommand> command, bool transition, bool skippable) {
    // Stored before the movie starts, so that it is in place whenever the movie ends. A command
    // still waiting for an earlier movie is freed.
    pendingAfterMovie_ = std::move(command);
    return StartMovie(movie, chapter, transition, skippable);
}

PaneObject* qhGameManager::StartMovieThenAdventure(const std::string& movie, int32_t movieChapter,
                                                   int32_t sceneChapter, const std::string& scene, bool fade,
                                                   bool skippable) {
    auto command = std::make_unique<GameCommand>("StartAdventure", scene, sceneChapter, 0.0f, -1.0f, 0);
    // The flag counts twice: it gives the scene after the movie a fade, and it is passed on as the
    // transition into the movie itself.
    if (fade) {
        command->duration = 0.3f;
        command->kind = GameCommand::KIND_FADE;
    }
    return StartMovieThen(movie, movieChapter, std::move(command), fade, skippable);
}

// ---- input ----

void qhGameManager::BlockInput(float seconds) {
    // Written as a negated test so that a NaN is turned away too.
    if (!(seconds > 0.0f)) return;
    // The level is told only when no block is running yet, so lengthening a block does not tell it
    // twice. This has to come before the timer is set.
    if (inputBlockTimer_ < 0.0f) {
        if (qhLevel* level = CurrentLevel()) level->OnInputBlocked(true);
    }
    // The longer block wins. With 2 seconds left, a request for 1 changes nothing and a request
    // for 3 sets the timer to 3.
    if (seconds > inputBlockTimer_) {
        LockPanels(true);
        inputBlockTimer_ = seconds;
    }
}

// With no block running (timer at -1) it still enables all open panels, but says nothing to the
// level.
void qhGameManager::UnblockInput() {
    LockPanels(false);
    if (inputBlockTimer_ > -0.5f) {
        if (qhLevel* level = CurrentLevel()) level->OnInputBlocked(false);
    }
    inputBlockTimer_ = -1.0f;
}

// Reaches the panels open at the time of the call; one opened later is not touched.
void qhGameManager::LockPanels(bool lock) {
    for (PaneObject* pane : PanelManager::Instance()->FindPanels("*")) pane->SetEnabled(!lock);
}

// A positive time locks with a countdown; 0 or less locks until something else unlocks.
void qhGameManager::LockLevelInput(float seconds) {
    qhLevel* level = CurrentLevel();
    if (!level) return;
    if (seconds > 0.0f) level->LockInputFor(seconds);
    else level->SetInputLock(true);
}

void qhGameManager::ReleaseHeldItem() {
    // Cleared first, so the name is empty when there was nothing to put back or the current level
    // is no qhAdventure.
    heldItemName_.clear();
    auto* scene = dynamic_cast<qhAdventure*>(CurrentLevel());
    TransformNode* held = scene ? scene->GetHeldItem() : nullptr;
    if (!held) return;
    // Copied, because releasing the item may destroy the node that owns the name.
    const std::string name = held->GetName();
    scene->ReleaseHeldItem(true);
    heldItemName_ = name;
}

// ---- HUD panels ----

void qhGameManager::SwitchHud(const char* oldName, const char* newName, float fade, bool createNew) {
    PanelManager* panels = PanelManager::Instance();
    PaneObject* old = nullptr;
    if (oldName) {
        old = panels->FindPanel(oldName);
    } else {
        // Without an old name, the first of these found open is the one replaced.
        for (const char* name : {"Inventory", "MinigameMenu", "Gameplay"})
            if ((old = panels->FindPanel(name)) != nullptr) break;
    }
    if (old) {
        // Keeps the outgoing panel from taking input while it fades.
        old->AddModalBlocker(nullptr);
        if (fade > 0.0f) PlayAnimationByNameThen(old, "fadeout", fade, &ReleaseNodeCallback);
        else old->Release();
    }

    // Asked before the opening, as afterwards the name would be found either way. A panel already
    // open under this name means no fade-in and no change of layer.
    const bool wasOpen = panels->FindPanel(newName) != nullptr;
    PaneObject* opened;
    if (createNew) {
        opened = panels->NewPanel(newName, nullptr);
    } else {
        if (PaneObject* open = panels->FindPanel(newName)) open->Release();
        opened = panels->AddPanel(newName, nullptr);
    }
    if (!opened) LogPrintf("panel not found:%s", newName ? newName : "");
    if (opened && !wasOpen) {
        opened->RemoveModalBlocker(nullptr);
        if (fade > 0.0f) {
            // Raised one layer for the fade and lowered by OnHudFadedIn: a panel on layer 5 fades
            // in on 6 and ends on 5. Both steps hang on a positive fade, so they stay paired.
            opened->SetLayer(opened->GetLayer() + 1, true);
            PlayAnimationByNameThen(opened, "fadein", fade, &qhGameManager::OnHudFadedIn, this);
        }
    }
    // The level gets the result even when it is null, so it does not keep the panel that is going.
    if (qhLevel* level = CurrentLevel()) level->SetHudPanel(opened);
    if (!panels->FindPanel("GameplayBackground") && !panels->AddPanel("GameplayBackground", nullptr))
        LogPrintf("panel not found:%s", "GameplayBackground");
}

void qhGameManager::OnHudFadedIn(TransformNode* node) {
    // Lowered relative to the present layer, so a layer changed during the fade is not
    // overwritten.
    if (auto* pane = dynamic_cast<PaneObject*>(node)) pane->SetLayer(pane->GetLayer() - 1, true);
}

// Only hides the panels, at once and without a fade; letting the old one go is left to SwitchHud,
// which the starters call next.
void qhGameManager::HideHuds() {
    PanelManager* panels = PanelManager::Instance();
    for (const char* name : {"Inventory", "Gameplay", "MinigameMenu"})
        if (PaneObject* pane = panels->FindPanel(name)) pane->SetVisible(false);
}

// ---- the frame ----

void qhGameManager::Update(float dt) {
    // The global pause stops only the delayed calls; the timers below run on.
    if (!IsGlobalPaused()) UpdateDelayedCalls(dt);
    if (!musicPlaying_ && musicPauseTimer_ >= 0.0f) musicPauseTimer_ -= dt;
    if (inputBlockTimer_ >= 0.0f) {
        inputBlockTimer_ -= dt;
        if (inputBlockTimer_ < 0.0f) UnblockInput();
    }
    // Comes after the input block, so a starter falling due in the frame the block ends is not
    // refused.
    UpdateTimedCommands(dt);
    UpdateCursor();
}
