// The game's application: the one Application object of the program. It
// seeds the game's random numbers, sets up the player profiles, registers the
// game's named callbacks, queues the splash pictures, keeps the list of live
// levels (the last one is the current level), opens the main menu once
// loading has finished, runs the game's part of every frame before the
// engine's, and on closing lets every level store its state, saves and opens
// the web link of "link.txt".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "core/Signal.h"
#include "core/Singleton.h"

class CheatWatcher;
class PaneObject;
class PanelControl;
class qhLevel;

class qhApplication : public Application, public Singleton<qhApplication> {
public:
    // 800 x 600, a full-screen first window, the game manager made.
    qhApplication();
    ~qhApplication() override;

    // The application's Create, not the singleton's.
    using Application::Create;

    bool Init() override;
    bool Update() override;
    float GetFrameTime() override;
    void AddSignals() override;
    // Esc puts an item the scene holds back on the bar.
    void OnKeyDown(int8_t key) override;
    void OnKeyUp(int8_t key) override;
    // Every live level stores its state (first to last), the profile is
    // saved and the link of "link.txt" is opened.
    void OnClose() override;
    // The cursor and the main menu; in generation mode the file map is
    // written and the program ends (exit code 0, or 1 when the write failed).
    void OnLoadingFinished() override;

    // Init's player data: the data version, the game's profile classes, the
    // store loaded; then the QH_PLAYER test hook: with no current player,
    // that player becomes current (made when missing).
    void SetUpProfiles();
    // Init's last step: signal 3 hides a hovered control's "shadow" child,
    // signal 4 shows it again, signal 0 runs the "profile" panel-created
    // callback on a panel whose name begins with "DelProfile".
    void ConnectSignalHooks();

    // The splash pictures "Branding/splash<i>.png" (else ".jpg"), i = 1, 2, ...
    // found on disk, queued as image logos of 5 s holding 3 s.
    void QueueSplashLogos();

    // ---- the level list ----
    // The last level, null when there is none.
    qhLevel* GetCurrentLevel() const { return levels_.empty() ? nullptr : levels_.back(); }
    // Appends a level; null is ignored.
    void AddLevel(qhLevel* level);
    // Takes the level off (the level's destructor calls it); when it was the
    // current one, the level below becomes current, unlocked and resumed.
    void RemoveLevel(qhLevel* level);
    const std::vector<qhLevel*>& GetLevels() const { return levels_; }

    // ---- cheat codes ----
    // Init's watchers, in this order: the general code "VELTZ" (typing it
    // again switches it off), "ANZgwmr", "MGCheat" and "HRCheat" (on for
    // good once typed); all off. Made again when called again.
    void CreateCheatWatchers();
    // The watcher named exactly so, else null.
    CheatWatcher* FindCheatWatcher(const char* name) const;
    // That watcher's state; false when there is none.
    bool IsCheatActive(const char* name) const;
    const std::vector<std::unique_ptr<CheatWatcher>>& GetCheatWatchers() const { return cheatWatchers_; }
    // Test hook: the named watcher's state set (the watchers made first when
    // Init has not run); nothing is applied, as though the state had been
    // the watcher's from the start.
    static void ForceCheatForTest(const std::string& name, bool on);

    // The first line of "link.txt" in the working folder, when it is an
    // http(s) address, goes to the shell; anything else is logged and not opened.
    static void OpenExitLink();

    // Whether the whole command line was "-GenFileMap".
    static void SetGenerationMode(bool on);
    static bool IsGenerationMode();
    // The process's exit code once the generation mode has ended the program; -1 before.
    static int GetGenerationExitCode();

    // Every released key goes to every watcher; a watcher whose state
    // changed is applied by the game manager.
    // With the debug switch, key '0' releases and key '1' raises the global pause.
    void SetDebug(bool on) { debug_ = on; }

private:
    void OnHoverEnter(PanelControl* control);
    void OnHoverLeave(PanelControl* control);
    void OnPanelCreated(PaneObject* pane);

    std::vector<qhLevel*> levels_;  // not owned: each level belongs to its panel
    std::vector<std::unique_ptr<CheatWatcher>> cheatWatchers_;
    Signal hoverEnter_;
    Signal hoverLeave_;
    Signal panelCreated_;
    bool debug_ = false;
};
