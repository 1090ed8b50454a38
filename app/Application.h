// The engine's application object: the main window, the message loop and the
// frame step, keyboard routing, activation, the global pause and the exit
// sequence. The game derives its own application from it.
//
// The application shell is the top of the engine's libraries: while it lives
// it is the renderer's host (gfx/GfxHost.h), the panels' host
// (ui/PanelHost.h) and, through its data loader, the one that walks every
// data file (core/Loading.h).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/LogoPrefetch.h"
#include "core/Loading.h"
#include "core/Update.h"
#include "gfx/GfxHost.h"
#include "platform/sys/Thread.h"
#include "platform/win/Window.h"
#include "ui/PanelHost.h"

class PanelControlEditBox;
class PanelControlButton;
class PanelControlProgress;
class PanelControl;
class PaneObject;
class TransformNode;
class IData;

// Creates the renderer singleton (the game passes its renderer accessor).
using RendererCreator = void (*)();

class Application : public IGfxHost, public IPanelHost {
public:
    // A window placement: rectangle and style.
    struct Placement {
        platform::win::Rect rect;
        uint32_t style = 0;
    };

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual bool Init();
    virtual bool Create(const char* name, const char* dataFolderName, RendererCreator creator,
                        platform::win::WindowHandle hostWindow);
    virtual void Run();
    // Called by Run at each idle turn, before the frame (a harness feeding
    // input and taking samples); none by default.
    void SetIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }
    // The first step of the exit sequence; the game saves and cleans up here.
    virtual void OnClose() = 0;
    void OnDeviceReset() override {}
    // One frame; 0 once quitting.
    virtual int OnIdle();
    virtual float GetFrameTime();
    void AdjustViewSize(float* width, float* height, float* originX, float* originY) override;
    void AdjustViewScale(float* scaleX, float* scaleY, float* offsetX, float* offsetY) override;
    // Called first by Init, before anything connects: a subclass grows the signal table here.
    virtual void AddSignals() {}
    virtual void OnKeyDown(int8_t key) { (void)key; }
    virtual void OnKeyUp(int8_t key) { (void)key; }
    // The end of the loading phase: opens the panel named by the
    // configuration's "Panel" element (no owner) and forgets the name.
    virtual void OnLoadingFinished();
    // The descendant "progress" of the node that is a progress bar; null for a null node.
    virtual PanelControlProgress* FindProgressControl(TransformNode* node);
    // The engine part of a frame; always true.
    virtual bool Update();
    virtual void Activate(bool active);

    // The one live application (null before construction and after destruction).
    static Application* Get() { return s_application; }

    bool IsActive() const { return active_; }
    const char* GetErrorText() const { return errorText_.c_str(); }
    bool SetErrorText(const char* text) override;  // always false
    // The file layer's language code (file::GetLanguage): "EN" until one is set.
    const char* GetLanguage() const;
    void SetLanguage(const char* code);
    void SetPausePanelName(const char* name);
    const char* GetPausePanelName() const { return pausePanelName_.c_str(); }
    void SetDataFolder(const char* path);
    const char* GetDataFolder() const { return dataFolder_.c_str(); }
    const char* GetName() const { return name_.c_str(); }

    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return height_; }
    bool IsWindowed() const { return windowed_; }
    void SetWindowed(bool windowed) { windowed_ = windowed; }
    bool GetVerticalSync() const { return verticalSync_; }
    void SetOnline(bool online) { online_ = online; }
    bool IsOnline() const { return online_; }
    platform::win::WindowHandle GetWindow() const { return window_; }
    const Placement& GetWindowedPlacement() const { return windowedPlacement_; }
    const Placement& GetFullscreenPlacement() const { return fullscreenPlacement_; }

    void AddEditBox(PanelControlEditBox* box) override;
    void RemoveEditBox(PanelControlEditBox* box) override;
    const std::vector<PanelControlEditBox*>& GetEditBoxes() const { return editBoxes_; }
    void AddShortcutButton(PanelControlButton* button) override;
    void RemoveShortcutButton(PanelControlButton* button) override;
    const std::vector<PanelControlButton*>& GetShortcutButtons() const { return shortcutButtons_; }

    void AddUpdate(IUpdate* object) { updates_.Add(object); }
    void RemoveUpdate(IUpdate* object) { updates_.Remove(object); }
    UpdateList& GetUpdateList() { return updates_; }

    // ---- configuration and loading phase (app/Config.h has the element loaders) ----
    // A logo screen: an image file (kind 0) shown for time seconds, hold of
    // them fully visible, or a panel (kind 1, time and hold -1).
    struct LogoRecord {
        std::string name;
        float time = 0.0f;
        float hold = 0.0f;
        int32_t kind = 0;
        int32_t rotate = 0;
        float scale = 1.0f;
    };
    // A data file to be walked on a loading thread, with its weight in the progress.
    using LoadingFile = ::LoadingFile;

    // With logos: the "Logo" children of the root join the logo queue (the
    // error text "can't load:<path>" and false when the file cannot be read);
    // without logos, or with no logo queued: the whole file is walked. Then
    // the first queued logo is shown.
    bool LoadConfig(const char* path, bool withLogos);
    // The current logo has ended: the next one is shown, or, after the last,
    // the whole configuration file is walked.
    void NextLogo() override;
    // The queue is kept under the application lock: a "Logo" element met on a
    // loading thread (a data file walked there) queues from that thread.
    void AddLogo(const LogoRecord& logo);
    std::deque<LogoRecord> GetLogos();
    const char* GetConfigPath() const { return configPath_.c_str(); }
    // The "Loading" element met in the full pass: whether it starts the
    // loading, and its "load" text (null when absent). A full pass that
    // starts none logs why the loading phase will never end.
    void NoteLoadingElement(bool starts, const char* load);
    void SetPanelAfterLoad(const char* name) override { panelAfterLoad_ = name ? name : ""; }
    const char* GetPanelAfterLoad() const { return panelAfterLoad_.c_str(); }

    // Every data file of the program is walked through these, by the
    // application's data loader (DataLoader::LoadDocument): XML, or binary
    // for a name ending in ".xmlb". A file named by a "Thread" element is
    // walked on a loading thread of its own (true at once); the next load of
    // the same name runs on the calling thread. False, with "can't load
    // data:<path>" logged, when the file cannot be read.
    bool LoadData(const char* path) { return LoadDocument(path, nullptr, false); }
    bool LoadDataWith(const char* path, IData* data) { return LoadDocument(path, data, false); }
    bool LoadDocument(const char* path, IData* data, bool background) {
        return loader_.LoadDocument(path, data, background);
    }
    // Under the application lock.
    void AddLoadingFile(const char* name, int32_t weight) { loader_.AddLoadingFile(name, weight); }
    std::vector<LoadingFile> GetLoadingFiles() { return loader_.GetLoadingFiles(); }

    // Keyboard routing and the Alt+Enter toggle.
    void ToggleFullscreen();
    void HandleKeyDown(uint8_t key);
    void HandleKeyUp(uint8_t key);
    void HandleChar(char16_t character);
    void DispatchShortcut(uint8_t key);

    // The window procedure of the created window.
    static platform::win::LResult WindowProc(platform::win::WindowHandle window, uint32_t message,
                                             platform::win::WParam wParam, platform::win::LParam lParam);

    // The application lock guards the loading counters and the document walkers.
    platform::CriticalSection& GetLock() { return loader_.GetLock(); }

protected:
    platform::win::LResult HandleMessage(platform::win::WindowHandle window, uint32_t message,
                                         platform::win::WParam wParam, platform::win::LParam lParam);
    void ApplyCursorRule();

    bool active_ = false;
    std::string name_;
    std::string dataFolderName_;
    int32_t width_ = 800;
    int32_t height_ = 600;
    int32_t bitsPerPixel_ = 32;
    bool verticalSync_ = false;
    bool windowed_ = true;
    bool depthBuffer_ = true;
    std::string classIconName_;
    int32_t iconId_ = 101;
    bool online_ = false;
    UpdateList updates_;
    platform::win::WindowHandle window_ = nullptr;
    bool ownsWindowClass_ = false;
    Placement windowedPlacement_;
    Placement fullscreenPlacement_;
    std::vector<PanelControlEditBox*> editBoxes_;
    std::string errorText_ = "unknown error";
    std::string dataFolder_;
    std::vector<PanelControlButton*> shortcutButtons_;
    std::string pausePanelName_ = "GlobalPause";
    std::string panelAfterLoad_;
    std::deque<LogoRecord> logos_;
    LogoPrefetch logoPrefetch_;
    std::string configPath_;
    // Of the running full pass: a "Loading" element started the loading; the
    // first "load" text that did not.
    bool loadingStarted_ = false;
    std::string refusedLoad_;
    DataLoader loader_;

private:
    void ShowFirstLogo();
    bool HasLogos();
    // One picture of the next logo loaded while the current one shows (LogoPrefetch).
    void PrefetchNextLogo();

    std::function<void()> idleHook_;

    static Application* s_application;
};

// Process-wide state of the application module.
platform::win::WindowHandle GetMainWindow();
bool IsQuitting();

// Global pause: a counter that starts at 1, so the program begins paused.
void SetGlobalPause(bool pause);
bool IsGlobalPaused();
int32_t GetGlobalPauseCount();
// Restores the initial pause state (tests).
void ResetGlobalPause();

// The open panel of that name under the renderer's root, or null.
PaneObject* FindPanelNode(const char* name);

// Built-in actions of the shell (Functors indexes 3, 4, 5 and 8; the panels
// register them, ui/PanelActions.h): the global pause raised, released,
// released; the exit sequence: OnClose, then the main window is destroyed.
void ActionPause(PanelControl* control);
void ActionResume(PanelControl* control);
void ActionForceResume(PanelControl* control);
void ActionExit(PanelControl* control = nullptr);

// The online score client's step in the frame (Application::Update), which
// the player library installs; without one the step does nothing.
using OnlinePoll = void (*)();
void SetOnlinePoll(OnlinePoll poll);
