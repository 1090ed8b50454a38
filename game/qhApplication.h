// The game's application: the one Application object of the program. It
// seeds the game's random numbers, sets up the player profiles, registers the
// game's named callbacks, queues the splash pictures, keeps the list of live
// levels (the last one is the current level), opens the main menu once
// loading has finished, runs the game's part of every frame before the
// engine's, and on closing lets every level store its state, saves and opens
// the web link of "link.txt".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/app/Application.h"
#include "core/Signal.h"
#include "core/Singleton.h"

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

    // The named cheat's state. The cheat watchers come with the cheat codes;
    // until then a cheat is on only when a test forced it.
    bool IsCheatActive(const char* name) const;
    static void ForceCheatForTest(const std::string& name, bool on);

    // The first line of "link.txt" in the working folder, when it is an
    // http(s) address, goes to the shell; anything else is logged and not opened.
    static void OpenExitLink();

    // Whether the whole command line was "-GenFileMap".
    static void SetGenerationMode(bool on);
    static bool IsGenerationMode();
    // The process's exit code once the generation mode has ended the program; -1 before.
    static int GetGenerationExitCode();

    // With the debug switch, key '0' releases and key '1' raises the global pause.
    void SetDebug(bool on) { debug_ = on; }

private:
    void OnHoverEnter(PanelControl* control);
    void OnHoverLeave(PanelControl* control);
    void OnPanelCreated(PaneObject* pane);

    std::vector<qhLevel*> levels_;  // not owned: each level belongs to its panel
    Signal hoverEnter_;
    Signal hoverLeave_;
    Signal panelCreated_;
    bool debug_ = false;
};
