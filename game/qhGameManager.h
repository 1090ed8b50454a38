// The game manager: the game's switchboard. Everything that leaves the
// current screen goes through it as a GameCommand (a scene, a zoomed
// sub-scene, a minigame, a movie or a panel), at once, after a delay, behind
// a fade through black or a cross-fade of all panels. It also runs delayed
// calls for the levels, blocks the game's input for a while, swaps the HUD
// panel, and ticks its timers once per frame from qhApplication::Update.
//
// Commands are owned where they wait (the timed list, the fade, after the
// chapter's loading, after a movie) and freed once dispatched; only one waits
// for the fade, after loading and after a movie: a new one replaces it.
//
// The chapters, music and difficulty are in game/qhGameManagerChapters.cpp,
// the cheats' effects in game/qhGameManagerCheats.cpp,
// the cursors and hover reactions in game/qhGameManagerCursors.cpp, what
// follows a movie in game/qhGameManagerMovies.cpp and the scene and minigame
// factories in game/SceneFactory.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Ref.h"
#include "core/Signal.h"
#include "core/Singleton.h"
#include "core/Update.h"
#include "game/GameCommand.h"
#include "platform/win/Window.h"

class Model;
class PaneObject;
class PanelControl;
class TransformNode;
class qhLevel;

// A countdown of the levels and the game manager: a negative timer is idle
// (false, unchanged); otherwise dt is taken off and the result is whether it
// has now dropped below 0.
bool TickCountdown(float& timer, float dt);

class qhGameManager : public Singleton<qhGameManager> {
public:
    qhGameManager();
    virtual ~qhGameManager();
    qhGameManager(const qhGameManager&) = delete;
    qhGameManager& operator=(const qhGameManager&) = delete;

    // ---- delayed calls (not run while the global pause is on) ----
    // object->function(argument) once delay seconds have passed. An object
    // that is a ref_object (every level) is held weakly: when it dies first,
    // the call is dropped.
    template <class R, class A>
    void CallLater(float delay, A argument, void (R::*function)(A), R* object) {
        auto call = std::make_unique<PendingCall>();
        call->call.SetDelay(delay);
        call->call.SetArgument(argument);
        call->call.SetMember(function, object);
        if constexpr (std::is_base_of_v<ref_object, R>) {
            call->receiver = object;
            call->guarded = true;
        }
        delayedCalls_.push_back(std::move(call));
    }
    void UpdateDelayedCalls(float dt);
    size_t GetDelayedCallCount() const { return delayedCalls_.size(); }

    // ---- commands ----
    // Test hook: each command as it starts, "<name> <argument> <chapter>"
    // ("StartAdventure Entrance 1", "NewPanel MainMenu -1"): a starter once it
    // goes ahead (past its input block, paused form and chapter loading), a
    // panel command when it runs. None in the game.
    using CommandTrace = std::function<void(const std::string& line)>;
    static void SetCommandTrace(CommandTrace trace);
    void RunCommand(std::unique_ptr<GameCommand> command, bool allowTransition);
    void QueueTimedCommand(std::unique_ptr<GameCommand> command);
    void StartTransition(std::unique_ptr<GameCommand> command);
    // The black model has faded in: the waiting command runs and the black fades out.
    void OnTransitionFadedIn(TransformNode* black);
    void UpdateTimedCommands(float dt);
    const std::vector<std::unique_ptr<GameCommand>>& GetTimedCommands() const { return timedCommands_; }
    GameCommand* GetFadeCommand() const { return fadeCommand_.get(); }
    GameCommand* GetPendingAfterLoading() const { return pendingAfterLoading_.get(); }
    GameCommand* GetPendingAfterMovie() const { return pendingAfterMovie_.get(); }
    Model* GetBlackScreen() const { return blackScreen_.Get(); }

    // ---- the starters: while an input block runs they do nothing (null) ----
    // A scene or minigame whose panel is missing is released as it enters
    // (ReleaseLevelWithoutPanel; null): StartAdventure and StartMinigame
    // then take the player back to the scene they left (behind a fade) or,
    // without one, to the main menu, and the player's location stays the
    // one left; StartMiniAdventure opens no frame over the scene below.
    qhLevel* StartAdventure(const std::string& scene, int32_t chapter, bool pause);
    qhLevel* StartMiniAdventure(const std::string& scene, int32_t chapter);
    // While StartMiniAdventure makes its scene: the scene entering is a
    // close-up, which has no "Main_" panel of its own (it lies in the frame).
    bool IsEnteringCloseup() const { return enteringCloseup_; }
    qhLevel* StartMinigame(const std::string& name, int32_t chapter, bool pause);
    // Called by a level's Enter after it logged that its own panel is
    // missing: nothing would own the level, so it is deleted here, and the
    // starter entering it takes the player back (above).
    void ReleaseLevelWithoutPanel(qhLevel* level);
    PaneObject* StartMovie(const std::string& movie, int32_t chapter, bool transition, bool skippable);
    PaneObject* StartMovieThen(const std::string& movie, int32_t chapter, std::unique_ptr<GameCommand> command,
                               bool transition, bool skippable);
    PaneObject* StartMovieThenAdventure(const std::string& movie, int32_t movieChapter, int32_t sceneChapter,
                                        const std::string& scene, bool fade, bool skippable);

    // ---- input ----
    void BlockInput(float seconds);
    void UnblockInput();
    void LockPanels(bool lock);
    void LockLevelInput(float seconds);
    float GetInputBlockTimer() const { return inputBlockTimer_; }

    // Puts the current scene's held item back and remembers its name.
    void ReleaseHeldItem();
    const std::string& GetHeldItemName() const { return heldItemName_; }

    // ---- HUD panels ----
    void SwitchHud(const char* oldName, const char* newName, float fade, bool createNew);
    void OnHudFadedIn(TransformNode* panel);
    void HideHuds();

    // The frame's tick with the smoothed frame time.
    void Update(float dt);

    // ---- scenes and minigames (game/SceneFactory.cpp) ----
    // Makes, lists and enters the scene; null when it died while entering.
    qhLevel* CreateScene(const std::string& scene, int32_t chapter, const std::string& returnScene,
                         int32_t returnChapter);
    // The minigame of that name; null for a name the table does not know or
    // whose class has not registered.
    qhLevel* MakeMinigame(const std::string& name);

    // ---- chapters, music, cursors and hover reactions ----
    // True when nothing has to be loaded; false when the chapter's resources
    // are being switched and the command (taken) runs afterwards.
    bool ChangeChapter(int32_t chapter, std::unique_ptr<GameCommand>& command);
    int32_t GetChapter() const { return chapter_; }
    // Test hook: with switching off a chapter change only records the
    // chapter (no loading panel, no texture switch), for tests about
    // something else.
    void SetChapterSwitching(bool on) { chapterSwitching_ = on; }
    void PlayChapterMusic(int32_t chapter, bool forced);
    void StopMusic(bool hold);
    // A scene entered: the hold StopMusic(true) put on the chapter music ends.
    void ClearMusicHold() { musicHeld_ = false; }
    bool IsMusicHeld() const { return musicHeld_; }
    // The current player's difficulty; -1 without a player.
    int32_t GetDifficulty() const;
    bool IsMusicPlaying() const { return musicPlaying_; }
    float GetMusicPauseTimer() const { return musicPauseTimer_; }
    // The system cursors of the nine kinds into entries 0 to 8 of the table.
    void LoadCursors();
    // The table's entry (null when empty or outside it).
    platform::win::CursorHandle GetCursorHandle(int32_t entry) const;
    // Kinds 10 to 13 stand for 5 to 8; 14 and kinds no table has are 0; -1 is no pointer.
    static int32_t CursorTableKind(int32_t kind);
    static const char* CursorModelName(int32_t kind);
    void SetCursor(int32_t kind);
    int32_t GetRequestedCursor() const { return requestedCursor_; }
    int32_t GetShownCursor() const { return shownCursor_; }
    void ApplyCursor(int32_t kind);
    void ConnectHoverSignals();
    void OnHoverEnter(PanelControl* control);
    void OnHoverLeave(PanelControl* control);
    // The current player's difficulty (1 "Piece of Cake", 2 "Nightmare"),
    // its localised name and the current level's reaction.
    void SetDifficulty(int32_t difficulty);
    // The chapter's loading panel has shown for its time: the textures switch.
    void OnChapterLoadingShown(TransformNode* panel);
    void OnChapterLoaded();
    void OnMusicEnded();
    // What follows the movie whose panel this is.
    void RunAfterMovie(PaneObject* moviePanel);
    // The next step of a new game's intro.
    void IntroStep();
    // The looping rain under the intro: started when not already running.
    void StartRain();
    void StopRain();
    int32_t GetRainHandle() const { return rainHandle_; }
    // The class the scene factory made the level of ("qhAdventure" for a
    // plain scene; "" for a level it did not make).
    std::string SceneClassOf(const qhLevel* level) const;

    // ---- cheats (game/qhGameManagerCheats.cpp) ----
    // A cheat watcher's state changed: "VELTZ" and "MGCheat" switch the
    // minigame HUD's recharge timer "hs", "ANZgwmr" the search HUD's;
    // "HRCheat" completes the story once (its state is not consulted).
    virtual void OnCheat(const char* name, bool active);

    // The cut-scene gallery started the movie: the main menu reopens it afterwards.
    bool GetReturnToGallery() const { return returnToGallery_; }
    void SetReturnToGallery(bool on) { returnToGallery_ = on; }

private:
    struct PendingCall {
        DelayedCall call;
        ref<ref_object> receiver;
        bool guarded = false;
    };

    static void TraceCommand(const GameCommand& command);
    // Runs a command by its name ("StartMovie" always skippable); unknown names do nothing.
    void Dispatch(const GameCommand& command);
    // The command's transition, or its dispatch when it has none.
    void StartOrDispatch(std::unique_ptr<GameCommand> command);
    // A starter's fade through black: the global pause, the debugger line,
    // the current level's say on the command, then the transition.
    void StartPausedForm(std::unique_ptr<GameCommand> command, const char* trace);
    // The fade ended during an input block: its starter would refuse, so
    // the panels are unblocked and the pause its form raised is released.
    void DropBlockedCommand(const GameCommand& command);
    Model* BlackScreen();
    // The music manager's end-of-track callback.
    void MusicEndedCall(void*);
    // The five-frame debounce of the requested cursor kind.
    void UpdateCursor();
    // "Main_Intro1" .. "Main_Intro4": the one open, or null.
    static PaneObject* OpenIntroPanel();

    int32_t chapter_ = -1;
    bool chapterSwitching_ = true;
    std::unique_ptr<GameCommand> pendingAfterLoading_;
    ref<Model> blackScreen_;
    std::unique_ptr<GameCommand> fadeCommand_;
    std::vector<std::unique_ptr<PendingCall>> delayedCalls_;
    std::vector<std::unique_ptr<GameCommand>> timedCommands_;
    std::unique_ptr<GameCommand> pendingAfterMovie_;
    float inputBlockTimer_ = -1.0f;
    bool levelReleased_ = false;  // ReleaseLevelWithoutPanel ran since a starter's entry began
    bool enteringCloseup_ = false;  // StartMiniAdventure's scene is being made
    std::string heldItemName_;
    int32_t requestedCursor_ = 0;
    int32_t shownCursor_ = 0;
    int32_t cursorCounter_ = 0;
    float musicPauseTimer_ = -1.0f;
    bool musicPlaying_ = false;
    bool musicHeld_ = false;
    bool returnToGallery_ = false;
    int32_t rainHandle_ = -1;
    std::array<platform::win::CursorHandle, 15> cursors_{};
    // The last scene the factory made and its class.
    ref<qhLevel> madeScene_;
    std::string madeSceneClass_;
    Signal hoverEnter_;
    Signal hoverLeave_;
};
