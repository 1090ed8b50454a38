/*
 * Creates the main window, pumps its messages and runs one frame whenever the message queue is
 * empty. Create sets up the log, window class and window, then Init starts the renderer and input;
 * Run afterwards alternates between dispatching messages and OnIdle, which updates and draws.
 * Messages enter through the static WindowProc and HandleMessage turns them into activation, key
 * routing or exit. LoadConfig first queues logos, NextLogo steps through them, and the full
 * configuration walk follows the last one. The window handle, quitting flag and pause count are
 * file-level state shared by the class and the free functions.
 */
#include "app/Application.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "app/Config.h"
#include "core/Document.h"
#include "core/File.h"
#include "core/Functors.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Signal.h"
#include "core/Timer.h"
#include "gfx/Gfx.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Diag.h"
#include "platform/sys/Fs.h"
#include "scene/AnimationManager.h"
#include "ui/PaneObject.h"
#include "scene/ParticleManager.h"
#include "ui/PanelActions.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

using namespace platform::win;

Application* Application::s_application = nullptr;

namespace {
WindowHandle g_mainWindow = nullptr;
bool g_quitting = false;
// The count starts at 1, so a single SetGlobalPause(false) brings it to 0 and lets the game run.
// g_paused caches "count above 0", which lets SetGlobalPause tell a real change from a nested
// pause.
int32_t g_pauseCount = 1;
bool g_paused = true;
OnlinePoll g_onlinePoll = nullptr;

// The panels register the shell's built-in actions among theirs.
struct InstallShellActions {
    // Runs during static initialisation, so the actions are handed over without any call from
    // Application.
    InstallShellActions() {
        ShellActions actions;
        actions.pause = &ActionPause;
        actions.resume = &ActionResume;
        actions.forceResume = &ActionForceResume;
        actions.exit = &ActionExit;
        SetShellActions(actions);
    }
} s_installShellActions;

constexpr const char* kEngineRevision = "2361";
constexpr const char* kAppRevision = "$WCREV$";

// The engine's start-up steps are debugger lines: a player's terminal does not
// show them.
void WriteLine(const char* text) { platform::DebugOutput(text); }
}  // namespace

WindowHandle GetMainWindow() { return g_mainWindow; }

bool IsQuitting() { return g_quitting; }

void SetOnlinePoll(OnlinePoll poll) { g_onlinePoll = poll; }

// Hooks this object into the process-wide slots for updates, data loading, renderer host and panel
// host. The destructor undoes these.
Application::Application() {
    s_application = this;
    g_quitting = false;  // one application per run; a new one starts afresh
    UpdateList::SetCurrent(&updates_);
    SetDataLoader(&loader_);
    SetGfxHost(this);
    SetPanelHost(this);
    file::SetLanguage(nullptr);
}

// Each slot is cleared only if it still points at this object, so destroying an older application
// does not unhook a newer one that has taken over.
Application::~Application() {
    if (UpdateList::Current() == &updates_) UpdateList::SetCurrent(nullptr);
    if (ownsWindowClass_) UnregisterClass(name_.c_str());
    if (g_mainWindow == window_) g_mainWindow = nullptr;
    if (GetPanelHost() == this) SetPanelHost(nullptr);
    if (GetGfxHost() == this) SetGfxHost(nullptr);
    if (GetDataLoader() == &loader_) {
        SetDataLoader(nullptr);
        file::SetLanguage(nullptr);
    }
    if (s_application == this) s_application = nullptr;
}

// The constant false lets a failing step store its text and leave in one statement, as Create
// does.
bool Application::SetErrorText(const char* text) {
    errorText_ = text ? text : "";
    return false;
}

const char* Application::GetLanguage() const { return file::GetLanguage(); }

void Application::SetLanguage(const char* code) { file::SetLanguage(code); }

void Application::SetPausePanelName(const char* name) { pausePanelName_ = name ? name : ""; }

// Null keeps the current folder. A folder set before Create also stops Create from looking up the
// user's own folder.
void Application::SetDataFolder(const char* path) {
    if (path) dataFolder_ = path;
}

// The newest box has the keyboard: key and character handling use the back of this list.
void Application::AddEditBox(PanelControlEditBox* box) { editBoxes_.push_back(box); }

// Erasing keeps the order of the rest, so when the newest box goes, the one added before it gets
// the keyboard again. An unknown box is ignored.
void Application::RemoveEditBox(PanelControlEditBox* box) {
    auto it = std::find(editBoxes_.begin(), editBoxes_.end(), box);
    if (it != editBoxes_.end()) editBoxes_.erase(it);
}

// A button already listed is not added twice, so it is offered a key once. The order of
// registration settles ties in DispatchShortcut.
void Application::AddShortcutButton(PanelControlButton* button) {
    if (std::find(shortcutButtons_.begin(), shortcutButtons_.end(), button) == shortcutButtons_.end())
        shortcutButtons_.push_back(button);
}

void Application::RemoveShortcutButton(PanelControlButton* button) {
    auto it = std::find(shortcutButtons_.begin(), shortcutButtons_.end(), button);
    if (it != shortcutButtons_.end()) shortcutButtons_.erase(it);
}

bool Application::Create(const char* name, const char* dataFolderName, RendererCreator creator, WindowHandle) {
    // One instance per user and display: show the running one and give up.
    if (WindowHandle other = FindWindow(name, name)) {
        ShowWindow(other, SW_SHOWNORMAL);
        return SetErrorText(StrFormat("%s is started", name ? name : ""));
    }
    // The program name is settled first because the folder name falls back to it: with both
    // missing, both become "Test".
    if (!name || !*name) name = "Test";
    if (!dataFolderName || !*dataFolderName) dataFolderName = name;

    // Why this folder holds the log and the saves: a player who finds them
    // beside the program reads here what kept the Documents folder out.
    std::string why = "set by the program";
    if (dataFolder_.empty()) dataFolder_ = GetUserDataFolder(dataFolderName, &why);

    // Folder "C:\Saves" and name "Game" give "C:\Saves\Game_log.txt".
    const std::string logPath = dataFolder_ + "\\" + name + "_log.txt";
    SetLogPath(logPath);
    // Mode "wt" empties the log of the previous run, so this has to come before the first
    // LogPrintf below. If the file can't be opened, start-up goes on.
    if (FILE* f = platform::Open(logPath, "wt")) {
        std::fprintf(f, "E:%s A:%s\n", kEngineRevision, kAppRevision);
        std::fclose(f);
    }
    LogPrintf("data folder:%s (%s)", platform::Resolve(dataFolder_).c_str(), why.c_str());

    // Stored before the class is registered: cls.name points into this string, and the destructor
    // unregisters the class by it.
    name_ = name;
    dataFolderName_ = dataFolderName;

    // A host window is never passed by this program: the application always
    // creates its own window.
    WindowClass cls;
    cls.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    cls.proc = &Application::WindowProc;
    cls.icon = nullptr;  // no class icon name is set
    cls.cursor = ArrowCursor();
    cls.name = name_.c_str();
    if (!RegisterClass(cls)) return SetErrorText("Can't register window class");
    // From here on the destructor unregisters the class, also when a later step of Create fails.
    ownsWindowClass_ = true;

    // The frame and caption are added around the client area, then the whole is centred. With a
    // frame of 3, a caption of 19 and a 1024x768 screen, 800x600 becomes 806x625, placed at left
    // 109, top 71.
    const int outerW = width_ + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    const int outerH = height_ + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    Rect& wr = windowedPlacement_.rect;
    wr.left = (GetSystemMetrics(SM_CXSCREEN) - outerW) / 2;
    wr.top = (GetSystemMetrics(SM_CYSCREEN) - outerH) / 2;
    wr.right = wr.left + outerW;
    wr.bottom = wr.top + outerH;
    windowedPlacement_.style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
                               WS_MINIMIZEBOX;
    Rect desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    fullscreenPlacement_.rect = Rect{0, 0, desktop.right - desktop.left, desktop.bottom - desktop.top};
    fullscreenPlacement_.style = WS_POPUP | WS_VISIBLE;

    WindowHandle window;
    if (windowed_) {
        window = CreateWindowEx(0, name_.c_str(), name_.c_str(), windowedPlacement_.style, wr.left, wr.top,
                                wr.right - wr.left, wr.bottom - wr.top, this);
    } else {
        // Created with no size: the full-screen rectangle reaches the renderer through
        // AttachWindow in Init.
        window = CreateWindowEx(WS_EX_TOPMOST, name_.c_str(), name_.c_str(), fullscreenPlacement_.style, 0, 0, 0, 0,
                                this);
    }
    if (!window) return SetErrorText("Can't create window");

    IconHandle icon = LoadIcon(iconId_);
    // Both handles are set before ShowWindow, since messages sent while the window appears can
    // reach ApplyCursorRule, which reads window_.
    window_ = window;
    g_mainWindow = window;
    ShowWindow(window, SW_SHOWNORMAL);
    SendMessage(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LParam>(icon));
    SendMessage(window, WM_SETICON, ICON_BIG, reinterpret_cast<LParam>(icon));
    if (icon) DestroyIcon(icon);

    // Has to run before Init, which asks for the renderer instance straight away. A null creator
    // is skipped.
    if (creator) creator();
    return Init();
}

// The order matters: signals exist before anything connects, and the renderer knows its window and
// both placements before it starts. A renderer failure returns false before the functors and the
// mouse are set up, and Create passes that result on.
bool Application::Init() {
    AddSignals();
    WriteLine("signals added\n");
    Gfx* gfx = Gfx::Instance();
    gfx->AttachWindow(g_mainWindow, &windowedPlacement_.rect, &fullscreenPlacement_.rect, windowedPlacement_.style,
                      fullscreenPlacement_.style);
    if (!gfx->Init(width_, height_, windowed_, bitsPerPixel_, verticalSync_, depthBuffer_)) return false;
    WriteLine("gfx init\n");
    Functors::Instance()->Init();
    Mouse::Instance()->Init(g_mainWindow, width_, height_);
    WriteLine("init complete\n");
    return true;
}

// Waiting messages go first, one per turn, and a frame runs only when none is left. WM_QUIT is the
// way out of the loop.
void Application::Run() {
    Message msg;
    for (;;) {
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            // Characters are produced only while an edit box wants them.
            if (!editBoxes_.empty()) TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else {
            if (idleHook_) idleHook_();
            // Zero means no frame was drawn, so the loop gives up 10 ms instead of spinning.
            if (OnIdle() == 0) platform::Sleep(10);
        }
    }
}

int Application::OnIdle() {
    // An inactive program still updates and draws, but yields the processor a little on each turn.
    if (!active_) platform::Sleep(1);
    // While a loading thread runs the frame is drawn but nothing is updated.
    if (GetLoadingThreadCount() <= 0) Update();
    // Tested after Update because an action run there may destroy the window, and drawing must not
    // follow that.
    if (g_quitting) return 0;
    Gfx* gfx = Gfx::Instance();
    gfx->Render();
    gfx->UpdateAnimatedSprites();
    return 1;
}

float Application::GetFrameTime() { return Timer::Instance()->GetDelta(); }

// The defaults leave the caller's values untouched, so the view is used as the renderer computed
// it.
void Application::AdjustViewSize(float*, float*, float*, float*) {}

void Application::AdjustViewScale(float*, float*, float*, float*) {}

PanelControlProgress* Application::FindProgressControl(TransformNode* node) {
    return node ? node->FindChild<PanelControlProgress>("progress") : nullptr;
}

void Application::OnLoadingFinished() {
    // The name is copied and cleared before the panel opens, so a name set while it opens is not
    // wiped.
    const std::string name = panelAfterLoad_;
    panelAfterLoad_.clear();
    // No "Panel" element named one: the name is null.
    PanelManager::Instance()->NewPanel(name.empty() ? nullptr : name.c_str(), nullptr);
}

// The time step is read once, so every pass of the frame gets the same value; the timer ticks only
// after all of them have run. Panels update between the two passes of the update list.
bool Application::Update() {
    const float dt = GetFrameTime();
    updates_.PreUpdatePass(dt);
    PanelManager::Instance()->Update();
    PrefetchNextLogo();
    updates_.UpdatePass(dt);
    AnimationManager::Instance()->Update();
    ParticleManager::Instance()->Update(dt);
    // A frame never creates the audio managers as a side effect.
    if (SoundManager::Exists()) SoundManager::Instance()->Update(dt);
    if (MusicManager::Exists()) {
        MusicManager* music = MusicManager::Instance();
        if (music->TakeTrackEnded()) music->Invoke(nullptr);
    }
    if (g_onlinePoll) g_onlinePoll();
    Timer::Instance()->Tick();
    Mouse::Instance()->EndFrame();
    return true;
}

// Activation resumes sound and picture but does not release the global pause: that stays until the
// pause panel gives it back. The Exists checks matter because WM_CREATE calls this before Create
// has run the renderer creator.
void Application::Activate(bool active) {
    // Set before anything else, as SetGlobalPause and the signal's listeners may ask IsActive.
    active_ = active;
    if (active) {
        if (MusicManager::Exists()) MusicManager::Instance()->Resume();
        if (SoundManager::Exists()) SoundManager::Instance()->Resume();
        if (Gfx::Exists()) Gfx::Instance()->Resume();
        GetSignal(SIGNAL_APP_ACTIVATE)->EmitBool(true);
        return;
    }
    // Minimising can bring both WM_SIZE and WM_ACTIVATEAPP. The first raises the count from 0 to
    // 1; the second finds the game paused and adds neither a panel nor a pause.
    if (!IsGlobalPaused()) {
        // The pause is raised only if the panel opened, since the panel is what releases it later.
        if (PanelManager::Instance()->AddPanel(pausePanelName_.c_str(), nullptr)) {
            GetSignal(SIGNAL_SCREEN_DIM)->EmitBool(true);
            SetGlobalPause(true);
        }
    }
    GetSignal(SIGNAL_APP_ACTIVATE)->EmitBool(false);
    if (MusicManager::Exists()) MusicManager::Instance()->Pause();
    if (SoundManager::Exists()) SoundManager::Instance()->Pause();
    if (Gfx::Exists()) Gfx::Instance()->Pause();
}

void Application::ToggleFullscreen() {
    // windowed_ still holds the old mode here: true asks for full screen. The flag is flipped
    // afterwards.
    Gfx::Instance()->SetFullscreen(windowed_);
    windowed_ = !windowed_;
}

// An open edit box takes the key alone, so typing triggers neither shortcuts nor the game's
// OnKeyDown. The cast makes codes above 127 negative: 186 arrives as -70.
void Application::HandleKeyDown(uint8_t key) {
    if (editBoxes_.empty()) {
        DispatchShortcut(key);
        OnKeyDown(static_cast<int8_t>(key));
        return;
    }
    editBoxes_.back()->OnKeyDown(key);
}

void Application::HandleKeyUp(uint8_t key) {
    if (editBoxes_.empty()) OnKeyUp(static_cast<int8_t>(key));
}

// Control characters such as Backspace (8) and Enter (13) are dropped here; the edit box gets
// those keys through its OnKeyDown. Space (32) is the first to pass.
void Application::HandleChar(char16_t character) {
    if (!editBoxes_.empty() && character >= 32) editBoxes_.back()->HandleKey(character);
}

// Offers the key to usable buttons from the highest sort value down until one takes it. Equal
// values keep the order of registration: sorts 5, 9, 9 are tried as the first 9, the second 9,
// then 5. Working on a copy lets a handler add or remove shortcut buttons without upsetting the
// loop.
void Application::DispatchShortcut(uint8_t key) {
    std::vector<PanelControlButton*> candidates;
    for (PanelControlButton* button : shortcutButtons_) {
        PaneObject* panel = button->GetPanel();
        if (panel && button->IsEnabled() && panel->IsInteractive(true)) candidates.push_back(button);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](PanelControlButton* a, PanelControlButton* b) { return a->GetSort() > b->GetSort(); });
    // Sign-extended to match what OnKeyDown receives: 186 becomes -70.
    const auto signedKey = static_cast<int16_t>(static_cast<int8_t>(key));
    for (PanelControlButton* button : candidates)
        if (button->HandleKey(signedKey)) break;
}

// The right and bottom edges are exclusive: an 800-wide client area starting at screen x 109
// contains 908 but not 909. Inside, the renderer's own cursor state is applied again; outside, a
// windowed program shows the arrow over its caption and frame.
void Application::ApplyCursorRule() {
    Gfx* gfx = Gfx::Instance();
    Point topLeft{0, 0};
    Point bottomRight;
    if (windowed_) {
        bottomRight = Point{width_, height_};
    } else {
        Rect r;
        GetWindowRect(window_, &r);
        bottomRight = Point{r.right - r.left, r.bottom - r.top};
    }
    ClientToScreen(window_, &topLeft);
    ClientToScreen(window_, &bottomRight);
    Point cursor;
    GetCursorPos(&cursor);
    const bool inside = cursor.x >= topLeft.x && cursor.y >= topLeft.y && cursor.x < bottomRight.x &&
                        cursor.y < bottomRight.y;
    if (inside) {
        if (gfx->IsCursorShown()) gfx->ShowCursor();
        else gfx->HideCursor();
    } else if (gfx->IsWindowed()) {
        SetCursor(ArrowCursor());
    }
}

LResult Application::WindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    // Messages can arrive when no application object is alive; those get the default handling.
    if (s_application) return s_application->HandleMessage(window, message, wParam, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

LResult Application::HandleMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_SETCURSOR:
            ApplyCursorRule();
            return 0;
        case WM_CREATE:
            // Sent from inside CreateWindowEx, so window_ is still null at this point.
            Activate(true);
            return 0;
        case WM_DESTROY:
            // A null window_ means creation never completed. Such a window must not end the
            // program, as Create reports the failure itself.
            if (window_) {
                g_quitting = true;
                PostQuitMessage(0);
            }
            return 0;
        case WM_SIZE:
            if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) Activate(true);
            else if (wParam == SIZE_MINIMIZED) Activate(false);
            return 0;
        case WM_PAINT: {
            PaintStruct ps;
            // The pair marks the window as painted; without it Windows would keep sending
            // WM_PAINT. The drawing itself is done by the renderer.
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            Gfx* gfx = Gfx::Instance();
            gfx->Render();
            gfx->UpdateAnimatedSprites();
            return 0;
        }
        case WM_CLOSE:
            // The default handling is skipped so that the window is destroyed only after OnClose
            // has run.
            ActionExit();
            return 0;
        case WM_ACTIVATEAPP:
            if (wParam != 0) {
                Activate(true);
                InvalidateRect(window, nullptr, false);
                Gfx::Instance()->ClipCursorToScreen();
            } else {
                Activate(false);
                Gfx::Instance()->ReleaseCursorClip();
            }
            return 0;
        case WM_KEYDOWN:
            HandleKeyDown(static_cast<uint8_t>(wParam & 0xFF));
            return 0;
        case WM_KEYUP:
            HandleKeyUp(static_cast<uint8_t>(wParam & 0xFF));
            return 0;
        case WM_CHAR:
        case WM_DEADCHAR:
            HandleChar(static_cast<char16_t>(wParam & 0xFFFF));
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+Enter: 13 is the Enter key. The message still goes on to the code below the
            // switch.
            if ((lParam & kAltDownBit) && wParam == 13) ToggleFullscreen();
            break;
        default:
            break;
    }
    // A true result sends the message on to the default handling; false ends it here with 0.
    if (GetWinMouse()->HandleMessage(window, message, wParam, lParam))
        return DefWindowProc(window, message, wParam, lParam);
    return 0;
}

// ---- configuration and loading phase ----

bool Application::LoadConfig(const char* path, bool withLogos) {
    if (withLogos) {
        std::unique_ptr<XMLDocumentLoad> walker(XMLDocumentLoad::Create("Logo"));
        if (!path || !walker->Load(path, false) || walker->IsAborted())
            return SetErrorText(StrFormat("can't load:%s", path ? path : ""));
    } else {
        Gfx::Instance()->HideCursor();
        // LogoLoad recognises this marker by its type and skips "Logo" elements. Without it the
        // full pass would queue the logos again and the sequence would start over.
        NoLogo marker;
        // Cleared before the walk, because NoteLoadingElement fills both fields during it.
        loadingStarted_ = false;
        refusedLoad_.clear();
        BeginConfigurationPass();
        const bool ok = LoadDataWith(path, &marker);
        EndConfigurationPass();
        if (!ok) return false;
        // Nothing would end the loading phase, so the menu would never open
        // and the screen would stay as it is: the log says what is missing.
        if (!loadingStarted_) {
            const std::string missing =
                refusedLoad_.empty() ? std::string("no \"Loading\" element with load=\"true\"") : refusedLoad_;
            LogPrintf("config:%s: %s: the loading never ends and the menu never opens", path ? path : "",
                      missing.c_str());
        }
    }
    configPath_ = path ? path : "";
    // The second call passes false, so this goes one level deep at most.
    if (withLogos && !HasLogos()) return LoadConfig(path, false);
    ShowFirstLogo();
    return true;
}

// Only the first refusal is kept for the log: load="false" is noted as "Loading" has load="false",
// not "true". LoadConfig ignores it if another element did start the loading.
void Application::NoteLoadingElement(bool starts, const char* load) {
    if (starts) {
        loadingStarted_ = true;
    } else if (refusedLoad_.empty()) {
        refusedLoad_ = load ? "\"Loading\" has load=\"" + std::string(load) + "\", not \"true\""
                            : std::string("\"Loading\" has no load=\"true\"");
    }
}

void Application::NextLogo() {
    {
        // The lock covers just the removal; showing a logo and walking the file happen outside it.
        platform::CsLock lock(GetLock());
        // A late call after the last logo has nothing to end.
        if (logos_.empty()) return;
        logos_.pop_front();
    }
    if (HasLogos()) {
        ShowFirstLogo();
        return;
    }
    // A copy, because LoadConfig writes configPath_ itself. For the same reason the member is
    // cleared only after the call.
    const std::string path = configPath_;
    LoadConfig(path.c_str(), false);
    configPath_.clear();
}

void Application::AddLogo(const LogoRecord& logo) {
    platform::CsLock lock(GetLock());
    logos_.push_back(logo);
}

// Returns a copy, so the caller can go through it without the lock while a loading thread queues
// more.
std::deque<Application::LogoRecord> Application::GetLogos() {
    platform::CsLock lock(GetLock());
    return logos_;
}

bool Application::HasLogos() {
    platform::CsLock lock(GetLock());
    return !logos_.empty();
}

void Application::PrefetchNextLogo() {
    std::string shown, next;
    int32_t nextKind = 0;
    {
        platform::CsLock lock(GetLock());
        // The logo on screen stays at the front until NextLogo removes it, so entry 0 is the
        // current one and entry 1 the next.
        if (!logos_.empty()) shown = logos_[0].name;
        if (logos_.size() > 1) {
            next = logos_[1].name;
            nextKind = logos_[1].kind;
        }
    }
    logoPrefetch_.Step(shown, next, [&]() -> std::vector<std::string> {
        // A panel logo (kind 1) needs the pictures of its panel; for an image logo the name is the
        // picture. Step runs after the lock is released, as this may call the panel manager.
        if (nextKind != 1) return {next};
        return PanelManager::Instance()->GetPanelPictures(next.c_str());
    });
}

// The first queued logo, if any, on screen. The record is copied out: the
// panel manager is not called inside the application lock.
void Application::ShowFirstLogo() {
    LogoRecord logo;
    {
        platform::CsLock lock(GetLock());
        if (logos_.empty()) return;
        logo = logos_.front();
    }
    PanelManager::Instance()->ShowLogo(logo.name.c_str(), logo.time, logo.hold, logo.rotate, logo.scale);
}

// ---- process-wide ----

void SetGlobalPause(bool pause) {
    // Pauses nest: two pauses need two releases. Listeners hear SIGNAL_GLOBAL_PAUSE only when the
    // state differs from this value at the end.
    const bool wasPaused = g_paused;
    g_pauseCount += pause ? 1 : -1;
    g_paused = g_pauseCount > 0;
    Application* app = Application::Get();
    // Releasing the last pause while inactive takes the count from 1 to 0, then the new panel
    // brings it back to 1. The state ends as it began, so no pause signal goes out and the screen
    // stays dimmed.
    if (!g_paused && app && !app->IsActive() && !FindPanelNode(app->GetPausePanelName())) {
        // Inactive and unpaused: the pause panel holds one pause until it closes.
        // Without a pause panel nothing would ever release that pause.
        if (PanelManager::Instance()->AddPanel(app->GetPausePanelName(), nullptr)) {
            GetSignal(SIGNAL_SCREEN_DIM)->EmitBool(true);
            ++g_pauseCount;
            g_paused = true;
        }
    }
    if (g_pauseCount == 0) GetSignal(SIGNAL_SCREEN_DIM)->EmitBool(false);
    if (g_paused != wasPaused) GetSignal(SIGNAL_GLOBAL_PAUSE)->EmitBool(g_paused);
}

bool IsGlobalPaused() { return g_paused; }

void ActionPause(PanelControl*) { SetGlobalPause(true); }
void ActionResume(PanelControl*) { SetGlobalPause(false); }
// Gives back one pause, just as ActionResume does: a count of 2 becomes 1 and the game stays
// paused.
void ActionForceResume(PanelControl*) { ActionResume(nullptr); }

int32_t GetGlobalPauseCount() { return g_pauseCount; }

// Sends no signals, so listeners keep the state they last heard.
void ResetGlobalPause() {
    g_pauseCount = 1;
    g_paused = true;
}

PaneObject* FindPanelNode(const char* name) {
    // Panes hang under the renderer's root (the scene root).
    TransformNode* root = TransformNode::GetSceneRoot();
    return root ? root->FindByPath<PaneObject>(name) : nullptr;
}

void ActionExit(PanelControl*) {
    Application* app = Application::Get();
    // OnClose comes first, while the window still exists. DestroyWindow then sends WM_DESTROY,
    // which sets the quitting flag and posts the message that ends Run.
    if (app) app->OnClose();
    if (g_mainWindow) DestroyWindow(g_mainWindow);
}
