// SDL2 window backend: native windows, placement, native events in Win32 form,
// pointer, cursor, presenting and the single-instance socket. Main thread only.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/base/Text.h"
#include "platform/win/Backends.h"
#include "platform/win/Instance.h"
#include "platform/win/Internal.h"
#include "platform/win/Sdl.h"

namespace platform::win {

namespace {

SdlCursorTally g_cursorTally;  // over every SDL backend

DisplayFormat FormatFromSdl(uint32_t format) {
    if (format == SDL_PIXELFORMAT_RGB565) return DisplayFormat::R5G6B5;
    if (SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_FOURCC(format)) return DisplayFormat::X8R8G8B8;
    return DisplayFormat::Unknown;
}

class SdlBackend final : public IWindowBackend {
public:
    SdlBackend() {
        const char* driver = SDL_GetCurrentVideoDriver();
        driver_ = driver ? driver : "";
        // Drivers without a screen: nobody could see or answer a message box.
        realDisplay_ = driver_ != "offscreen" && driver_ != "dummy";
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        display_ = driver_ + ":" + (x11 ? x11 : "") + ":" + (wayland ? wayland : "");
        // QH_INSTANCE (a test hook): runs given different names do not find
        // each other, so test runs never meet each other or a player's game.
        if (const char* instance = std::getenv("QH_INSTANCE"); instance && *instance)
            display_ += std::string(":instance=") + instance;
        // Frames are drawn in software and only copied to the screen: the window
        // surface goes straight to the window system and no graphics driver is loaded.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_StartTextInput();
    }

    ~SdlBackend() override {
        for (auto& entry : natives_) Release(entry.second);
        natives_.clear();
        for (auto& entry : cursors_) FreeColorCursor(entry.second);
        g_cursorTally.held -= static_cast<int>(cursors_.size());
        cursors_.clear();
        if (arrow_) SDL_FreeCursor(arrow_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    const char* Name() const override { return "sdl"; }

    bool CreateNative(WindowHandle window, const char* title, const WindowPlacement& placement) override {
        uint32_t flags = SDL_WINDOW_HIDDEN;
        if (!placement.Captioned()) flags |= SDL_WINDOW_BORDERLESS;
        if (placement.Topmost()) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        SDL_Window* native = SDL_CreateWindow(title ? title : "", placement.client.left, placement.client.top,
                                              std::max(placement.Width(), 1), std::max(placement.Height(), 1), flags);
        if (!native) {
            std::fprintf(stderr, "video: cannot create a window: %s\n", SDL_GetError());
            return false;
        }
        Native& n = natives_[window];
        n.window = native;
        n.id = SDL_GetWindowID(native);
        n.applied = placement;
        n.applied.visible = false;
        n.applied.sizeState = SizeState::Restored;
        if (const std::string* className = WindowClassName(window))
            n.listener = InstanceListener::Listen(InstanceName(*className, title ? title : "", display_));
        Sync(n, placement);
        return true;
    }

    void DestroyNative(WindowHandle window) override {
        auto it = natives_.find(window);
        if (it == natives_.end()) return;
        Release(it->second);
        natives_.erase(it);
        if (pending_.window == window) pending_ = PendingKey{};
    }

    void ApplyPlacement(WindowHandle window, const WindowPlacement& placement) override {
        auto it = natives_.find(window);
        if (it != natives_.end()) Sync(it->second, placement);
    }

    void Activate(WindowHandle window) override {
        auto it = natives_.find(window);
        if (it == natives_.end()) return;
        if (it->second.shown) SDL_RaiseWindow(it->second.window);
        // Without a window system nothing else could hold the focus, and no
        // focus event will come.
        if (!realDisplay_) input::Activate(true);
    }

    void Raise(WindowHandle window) override {
        auto it = natives_.find(window);
        if (it != natives_.end() && it->second.shown) SDL_RaiseWindow(it->second.window);
    }

    void SetIcon(WindowHandle window, IconHandle icon, bool big) override {
        (void)big;
        auto it = natives_.find(window);
        if (it == natives_.end() || !icon || !icon->image.argb) return;
        SDL_Surface* surface = PictureSurface(icon->image);
        if (!surface) return;
        SDL_SetWindowIcon(it->second.window, surface);
        SDL_FreeSurface(surface);
    }

    void Pump() override {
        altThisPump_ = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_TEXTINPUT && pending_.active &&
                WindowFromId(event.text.windowID) == pending_.window) {
                pending_.text += FromUtf8(event.text.text);
                continue;
            }
            FlushKey();
            Translate(event);
        }
        FlushKey();
        PollInstances();
    }

    DisplayMode DesktopMode() override {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return DisplayMode{1024, 768, DisplayFormat::X8R8G8B8};
        return DisplayMode{mode.w, mode.h, FormatFromSdl(mode.format)};
    }

    std::vector<DisplayMode> Modes() override {
        std::vector<DisplayMode> modes;
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
            const DisplayMode m{mode.w, mode.h, FormatFromSdl(mode.format)};
            if (m.format != DisplayFormat::Unknown && std::find(modes.begin(), modes.end(), m) == modes.end())
                modes.push_back(m);
        }
        const DisplayMode desktop = DesktopMode();
        if (std::find(modes.begin(), modes.end(), desktop) == modes.end()) modes.push_back(desktop);
        std::sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
            const int64_t areaA = int64_t{a.width} * a.height, areaB = int64_t{b.width} * b.height;
            if (areaA != areaB) return areaA < areaB;
            if (a.width != b.width) return a.width < b.width;
            return a.format < b.format;
        });
        return modes;
    }

    // SDL's global pointer state can lag (under X11 it is refreshed only by
    // input extension events, which synthetic input and warps do not always
    // give), so the pointer is known from our own events and moves while it
    // is over our windows, and asked of SDL only after it left them.
    Point PointerPosition() override {
        if (pointerKnown_) return known_;
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        return Point{x, y};
    }

    void WarpPointer(Point screen) override {
        pointerKnown_ = true;
        known_ = screen;
        if (SDL_WarpMouseGlobal(screen.x, screen.y) == 0) return;
        // Some drivers cannot warp globally: within the window, else only noted.
        WindowHandle main = MainWindow();
        auto it = natives_.find(main);
        WindowPlacement placement;
        if (it != natives_.end() && GetPlacement(main, &placement))
            SDL_WarpMouseInWindow(it->second.window, screen.x - placement.client.left,
                                  screen.y - placement.client.top);
    }

    void NotePointer(Point screen) override {
        pointerKnown_ = true;
        known_ = screen;
    }

    void ClipPointer(const Rect* screen) override {
        for (auto& entry : natives_) {
            WindowPlacement placement;
            if (!screen || !GetPlacement(entry.first, &placement)) {
                SDL_SetWindowMouseRect(entry.second.window, nullptr);
                continue;
            }
            const int left = std::max(screen->left, placement.client.left);
            const int top = std::max(screen->top, placement.client.top);
            const int right = std::min(screen->right, placement.client.right);
            const int bottom = std::min(screen->bottom, placement.client.bottom);
            if (right <= left || bottom <= top) {
                SDL_SetWindowMouseRect(entry.second.window, nullptr);
                continue;
            }
            const SDL_Rect rect{left - placement.client.left, top - placement.client.top, right - left, bottom - top};
            SDL_SetWindowMouseRect(entry.second.window, &rect);
        }
    }

    void ApplyCursor(CursorHandle cursor) override {
        const bool show = cursor != nullptr;
        SDL_Cursor* native = show ? NativeCursor(cursor) : nullptr;
        if (native && SDL_GetCursor() != native) SDL_SetCursor(native);
        if (show != cursorShown_) {
            SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
            cursorShown_ = show;
        }
    }

    void ForgetCursor(CursorHandle cursor) override {
        auto it = cursors_.find(cursor);
        if (it == cursors_.end()) return;
        FreeColorCursor(it->second);
        cursors_.erase(it);
        --g_cursorTally.held;
    }

    int RefreshRate() override {
        // The display the main window is on; Xvfb and the offscreen driver say 0.
        int display = 0;
        auto it = natives_.find(MainWindow());
        if (it != natives_.end()) display = std::max(SDL_GetWindowDisplayIndex(it->second.window), 0);
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return 0;
        return std::max(mode.refresh_rate, 0);
    }

    void Present(WindowHandle window, const uint32_t* argb, int width, int height, int pitchBytes, bool vsync,
                 int changedY0, int changedY1) override {
        auto it = natives_.find(window);
        if (it == natives_.end()) return;
        Native& n = it->second;
        (void)vsync;  // the layer has paced this present already (WaitsForRefresh)
        if (n.surfaceFailed) return;
        // The window's own surface, which SDL hands to the window system as it
        // is (shared memory on X11): the frame is copied into it once, only
        // the rows that changed, and only those are sent. A window whose size
        // changed gets a new surface, filled whole.
        SDL_Surface* surface = SDL_GetWindowSurface(n.window);
        if (!surface) {
            std::fprintf(stderr, "video: no surface for the window: %s\n", SDL_GetError());
            n.surfaceFailed = true;
            return;
        }
        const bool whole = surface != n.surface || surface->w != n.surfaceWidth || surface->h != n.surfaceHeight ||
                           width != n.frameWidth || height != n.frameHeight;
        n.surface = surface;
        n.surfaceWidth = surface->w;
        n.surfaceHeight = surface->h;
        n.frameWidth = width;
        n.frameHeight = height;
        int y0 = std::clamp(changedY0, 0, height), y1 = std::clamp(changedY1, y0, height);
        if (whole) {
            y0 = 0;
            y1 = height;
        }
        const int copyWidth = std::min(width, surface->w);
        y1 = std::min(y1, surface->h);
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        // Black around the frame; a frame that fills the window hides all of it.
        if (whole && (surface->w > width || surface->h > height))
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        const uint32_t format = surface->format->format;
        if (y1 > y0 && copyWidth > 0) {
            auto* to = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y0) * surface->pitch;
            const auto* from = reinterpret_cast<const uint8_t*>(argb) + static_cast<size_t>(y0) * pitchBytes;
            // Our words are the window's when it is ARGB or RGB888 (ARGB with the alpha byte unused).
            if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
                for (int y = y0; y < y1; ++y, to += surface->pitch, from += pitchBytes)
                    std::memcpy(to, from, static_cast<size_t>(copyWidth) * 4);
            } else {
                SDL_ConvertPixels(copyWidth, y1 - y0, SDL_PIXELFORMAT_ARGB8888, from, pitchBytes, format, to,
                                  surface->pitch);
            }
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (whole) {
            SDL_UpdateWindowSurface(n.window);
        } else if (y1 > y0 && copyWidth > 0) {
            const SDL_Rect rows{0, y0, copyWidth, y1 - y0};
            SDL_UpdateWindowSurfaceRects(n.window, &rows, 1);
        }
    }

    void ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) override {
        if (!realDisplay_) return;
        auto it = natives_.find(owner);
        const uint32_t flags = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        SDL_ShowSimpleMessageBox(flags, caption, text, it == natives_.end() ? nullptr : it->second.window);
    }

    std::unique_ptr<IInstanceProxy> FindOtherInstance(const char* className, const char* title) override {
        return InstancePeer::Connect(InstanceName(className, title, display_));
    }

private:
    struct Native {
        SDL_Window* window = nullptr;
        uint32_t id = 0;
        SDL_Surface* surface = nullptr;  // the window surface the last present filled, and its size
        int surfaceWidth = 0, surfaceHeight = 0;
        bool surfaceFailed = false;
        int frameWidth = 0, frameHeight = 0;  // of the last present
        bool shown = false;
        bool fullScreen = false;
        WindowPlacement applied;
        std::unique_ptr<InstanceListener> listener;
    };

    bool altDown_ = false;      // an Alt key went down and not up yet
    bool altThisPump_ = false;  // an Alt key went down in this pump
    struct PendingKey {
        bool active = false;
        WindowHandle window = nullptr;
        KeyEvent key;
        std::u16string text;
    };

    static void Release(Native& n) {
        if (n.window) SDL_DestroyWindow(n.window);
        n = Native{};
    }

    // Mirrors the layer's placement on the native window, touching only what changed.
    void Sync(Native& n, const WindowPlacement& p) {
        const DisplayMode desktop = DesktopMode();
        const bool fullScreen = !p.Captioned() && p.client.left == 0 && p.client.top == 0 &&
                                p.Width() == desktop.width && p.Height() == desktop.height;
        if (p.Topmost() != n.applied.Topmost()) SDL_SetWindowAlwaysOnTop(n.window, p.Topmost() ? SDL_TRUE : SDL_FALSE);
        if (fullScreen) {
            if (!n.fullScreen) {
                // A borderless desktop-sized window first: without a window manager
                // that is all full screen can be.
                SDL_SetWindowBordered(n.window, SDL_FALSE);
                SDL_SetWindowSize(n.window, desktop.width, desktop.height);
                SDL_SetWindowPosition(n.window, 0, 0);
                SDL_SetWindowFullscreen(n.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
        } else {
            const bool leaving = n.fullScreen;
            if (leaving) SDL_SetWindowFullscreen(n.window, 0);
            if (leaving || p.Captioned() != n.applied.Captioned())
                SDL_SetWindowBordered(n.window, p.Captioned() ? SDL_TRUE : SDL_FALSE);
            if (leaving || p.Width() != n.applied.Width() || p.Height() != n.applied.Height())
                SDL_SetWindowSize(n.window, std::max(p.Width(), 1), std::max(p.Height(), 1));
            if (leaving || p.client.left != n.applied.client.left || p.client.top != n.applied.client.top)
                SDL_SetWindowPosition(n.window, p.client.left, p.client.top);
        }
        n.fullScreen = fullScreen;

        // A window with no area yet (made before its first placement) stays hidden.
        const bool show = p.visible && p.Width() > 0 && p.Height() > 0;
        if (show != n.shown) {
            if (show)
                SDL_ShowWindow(n.window);
            else
                SDL_HideWindow(n.window);
            n.shown = show;
        }
        if (p.sizeState != n.applied.sizeState) {
            if (p.sizeState == SizeState::Minimized)
                SDL_MinimizeWindow(n.window);
            else if (n.applied.sizeState == SizeState::Minimized)
                SDL_RestoreWindow(n.window);
        }
        n.applied = p;
    }

    WindowHandle WindowFromId(uint32_t id) const {
        for (const auto& entry : natives_)
            if (entry.second.id == id) return entry.first;
        return nullptr;
    }

    void FlushKey() {
        if (!pending_.active) return;
        PendingKey key = std::move(pending_);
        pending_ = PendingKey{};
        if (key.key.vk == 0) {
            input::Text(key.window, key.text);  // a key without a virtual key still types
            return;
        }
        key.key.text = key.text;
        input::Key(key.window, key.key);
    }

    static bool AltHeld(uint16_t mod) { return (mod & KMOD_ALT) && !(mod & KMOD_CTRL); }
    static bool IsAlt(SDL_Keycode sym) { return sym == SDLK_LALT || sym == SDLK_RALT; }
    // Alt as the key events themselves tell it: a quick chord's Enter may
    // come with modifier state that already lost Alt (the window system
    // reconciles it with the keyboard as it is when the events are read, Alt
    // let go by then). An Enter in the same pump as an Alt press is Alt+Enter.
    bool AltFor(const SDL_KeyboardEvent& key) const {
        if (key.keysym.mod & KMOD_CTRL) return false;
        if (AltHeld(key.keysym.mod) || altDown_) return true;
        return altThisPump_ && (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER);
    }

    void Translate(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                input::Close(MainWindow());
                break;
            case SDL_WINDOWEVENT:
                TranslateWindowEvent(event.window);
                break;
            case SDL_MOUSEMOTION: {
                WindowHandle window = WindowFromId(event.motion.windowID);
                KnowPointer(window, event.motion.x, event.motion.y);
                input::MouseMove(window, event.motion.x, event.motion.y);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                MouseButton button;
                if (event.button.button == SDL_BUTTON_LEFT)
                    button = MouseButton::Left;
                else if (event.button.button == SDL_BUTTON_RIGHT)
                    button = MouseButton::Right;
                else if (event.button.button == SDL_BUTTON_MIDDLE)
                    button = MouseButton::Middle;
                else
                    break;
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                const bool second = down && event.button.clicks >= 2 && event.button.clicks % 2 == 0;
                WindowHandle window = WindowFromId(event.button.windowID);
                KnowPointer(window, event.button.x, event.button.y);
                input::Button(window, button, down, event.button.x, event.button.y,
                              second ? Click::Double : Click::Single);
                break;
            }
            case SDL_KEYDOWN: {
                WindowHandle window = WindowFromId(event.key.windowID);
                if (!window) window = InputWindow();
                pending_.active = true;
                pending_.window = window;
                pending_.key.vk = static_cast<uint8_t>(
                    VirtualKeyFromSdl(event.key.keysym.sym, static_cast<int32_t>(event.key.keysym.scancode)));
                pending_.key.down = true;
                pending_.key.repeat = event.key.repeat != 0;
                if (IsAlt(event.key.keysym.sym)) altDown_ = altThisPump_ = true;
                pending_.key.alt = AltFor(event.key);
                break;
            }
            case SDL_KEYUP: {
                WindowHandle window = WindowFromId(event.key.windowID);
                if (!window) window = InputWindow();
                KeyEvent key;
                key.vk = static_cast<uint8_t>(
                    VirtualKeyFromSdl(event.key.keysym.sym, static_cast<int32_t>(event.key.keysym.scancode)));
                key.down = false;
                if (IsAlt(event.key.keysym.sym)) altDown_ = false;
                key.alt = AltFor(event.key);
                if (key.vk) input::Key(window, key);
                break;
            }
            case SDL_TEXTINPUT: {
                WindowHandle window = WindowFromId(event.text.windowID);
                input::Text(window ? window : InputWindow(), FromUtf8(event.text.text));
                break;
            }
            default:
                break;
        }
    }

    void TranslateWindowEvent(const SDL_WindowEvent& e) {
        WindowHandle window = WindowFromId(e.windowID);
        if (!window) return;
        switch (e.event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
                input::Expose(window);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                input::Activate(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                altDown_ = false;  // let go where this window cannot hear it
                input::Activate(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                NoteSizeState(window, SizeState::Minimized);
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                NoteSizeState(window, SizeState::Maximized);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                NoteSizeState(window, SizeState::Restored);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                input::ClientResized(window, e.data1, e.data2);
                NoteNative(window);
                break;
            case SDL_WINDOWEVENT_MOVED:
                input::ClientMoved(window, e.data1, e.data2);
                NoteNative(window);
                break;
            case SDL_WINDOWEVENT_CLOSE:
                input::Close(window);
                break;
            case SDL_WINDOWEVENT_LEAVE:
                pointerKnown_ = false;  // only the window system knows where it went
                break;
            default:
                break;
        }
    }

    // A pointer event at client (x, y) of a window of ours.
    void KnowPointer(WindowHandle window, int x, int y) {
        WindowPlacement placement;
        if (!GetPlacement(window, &placement)) return;
        pointerKnown_ = true;
        known_ = Point{placement.client.left + x, placement.client.top + y};
    }

    // The native window moved or resized by itself: that is now what it shows.
    void NoteNative(WindowHandle window) {
        auto it = natives_.find(window);
        WindowPlacement placement;
        if (it != natives_.end() && GetPlacement(window, &placement)) it->second.applied.client = placement.client;
    }

    void NoteSizeState(WindowHandle window, SizeState state) {
        auto it = natives_.find(window);
        if (it != natives_.end()) it->second.applied.sizeState = state;
        input::SetSizeState(window, state);
    }

    // Another instance asked us to come forward.
    void PollInstances() {
        std::vector<WindowHandle> raise;
        for (auto& entry : natives_) {
            if (!entry.second.listener) continue;
            for (const std::string& request : entry.second.listener->Poll())
                if (request == "show") raise.push_back(entry.first);
        }
        for (WindowHandle window : raise) ShowWindow(window, SW_RESTORE);
    }

    // The SDL cursor of a handle: its picture as a colour cursor, made the first
    // time it is shown and kept until the handle is destroyed; the arrow for the
    // arrow handle and when the picture could not be made.
    SDL_Cursor* NativeCursor(CursorHandle cursor) {
        if (cursor->image.argb) {
            auto it = cursors_.find(cursor);
            if (it == cursors_.end()) {
                it = cursors_.emplace(cursor, MakeColorCursor(*cursor)).first;
                ++g_cursorTally.held;
            }
            if (it->second) return it->second;
        }
        if (!arrow_ && !arrowTried_) {
            arrowTried_ = true;
            arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        }
        return arrow_;
    }

    // SDL copies the pixels, so the surface only borrows them.
    static SDL_Surface* PictureSurface(const ResourceImage& image) {
        return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.argb), image.width, image.height, 32,
                                                  image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    }

    static SDL_Cursor* MakeColorCursor(const CursorObj& cursor) {
        SDL_Surface* surface = PictureSurface(cursor.image);
        ++g_cursorTally.asked;
        SDL_Cursor* made = surface ? SDL_CreateColorCursor(surface, cursor.image.hotX, cursor.image.hotY) : nullptr;
        if (surface) SDL_FreeSurface(surface);
        if (!made) {
            std::fprintf(stderr, "video: cannot make cursor %d, the arrow stands in: %s\n", cursor.id, SDL_GetError());
            return nullptr;
        }
        return made;
    }

    static void FreeColorCursor(SDL_Cursor* cursor) {
        if (!cursor) return;
        // SDL puts its default cursor in place of a freed one it shows.
        SDL_FreeCursor(cursor);
    }

    std::string driver_;
    std::string display_;  // the display, and the QH_INSTANCE name when one is given
    bool realDisplay_ = false;
    std::map<WindowHandle, Native> natives_;
    PendingKey pending_;
    SDL_Cursor* arrow_ = nullptr;
    bool arrowTried_ = false;
    std::map<CursorHandle, SDL_Cursor*> cursors_;  // null: the picture could not be made
    bool cursorShown_ = true;
    bool pointerKnown_ = false;  // known_ is where the pointer is (PointerPosition)
    Point known_;
};

}  // namespace

namespace {
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
}  // namespace

std::unique_ptr<IWindowBackend> CreateSdlBackend(std::vector<std::string>* unanswered) {
    // Our own handlers turn SIGINT and SIGTERM into WM_CLOSE.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No capture: button-ups outside the client are not ours.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // The close button already arrives as a window event; no second close.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (Set("SDL_VIDEODRIVER")) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
        return std::make_unique<SdlBackend>();
    }
    // X11 first (XWayland too: pure Wayland cannot place windows or warp the pointer).
    for (const char* driver : {"x11", "wayland"}) {
        const char* variable = std::string(driver) == "x11" ? "DISPLAY" : "WAYLAND_DISPLAY";
        if (!Set(variable)) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return std::make_unique<SdlBackend>();
        if (unanswered) unanswered->push_back(std::getenv(variable));
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return nullptr;
}

void QuitSdl() { SDL_Quit(); }

namespace {
// The default window backend of a build with SDL.
const bool g_sdlRegistered = (RegisterWindowBackend({"sdl", true, &CreateSdlBackend, &QuitSdl}), true);
}  // namespace

SdlCursorTally SdlCursors() { return g_cursorTally; }

}  // namespace platform::win
