// The shared window layer: classes, windows, the message queue, paint, cursor,
// presenting and the frame hooks. Backends only mirror state natively and
// report native events through the input functions (Input.cpp).
#include "platform/win/Window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/win/BoxClose.h"
#include "platform/win/Headless.h"
#include "platform/win/Internal.h"
#include "platform/win/Keys.h"

namespace platform::win {

namespace {

// The markers and the desktop are told apart by address alone. None of them is in the layer's
// window list, so Live answers null for them, and functions that accept one compare the address
// first.
WindowObj g_topmostMarker{WindowObj::Kind::Marker};
WindowObj g_notopmostMarker{WindowObj::Kind::Marker};
WindowObj g_desktop{WindowObj::Kind::Desktop};
// The arrow is not among the loaded cursors, so DestroyCursor refuses it and SetCursor has to test
// for its address before asking IsLoadedCursor.
CursorObj g_arrow{0, true, {}};

// Set from a signal handler: only a lock-free atomic store happens there.
std::atomic<bool> g_closeSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal flag must be lock-free");

// True while the backend's Pump runs; a nested Pump returns early on it.
bool g_pumping = false;

// The button (bit) of a button message, and whether it is a release.
uint32_t ButtonBitOf(uint32_t message, bool* release) {
    // A double click counts as a press, since it takes the place of the second button-down
    // message. For other messages the answer is 0 and release is left as the caller set it, so
    // callers start it at false.
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            *release = false;
            return 1u;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            *release = false;
            return 2u;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            *release = false;
            return 4u;
        case WM_LBUTTONUP:
            *release = true;
            return 1u;
        case WM_RBUTTONUP:
            *release = true;
            return 2u;
        case WM_MBUTTONUP:
            *release = true;
            return 4u;
        default:
            return 0u;
    }
}

// A release whose press was taken in this frame. A tap (press and release
// within one frame) would otherwise reach the game as a button that was never
// down in any update; held back, it arrives at the start of the next frame.
// Everything queued after it waits too, so the order of messages is kept.
bool HeldToNextFrame(const Message& msg) {
    bool release = false;
    const uint32_t bit = ButtonBitOf(msg.message, &release);
    return release && (L().pressedThisFrame & bit) != 0;
}

// Remembers a press once it has left the queue; a look without PM_REMOVE does not come here.
// Taking a left and then a right press gives 1 | 2 = 3, and a release of either button is then
// held until PeekMessage clears the bits at the end of the frame.
void NoteTaken(const Message& msg) {
    bool release = false;
    const uint32_t bit = ButtonBitOf(msg.message, &release);
    if (bit && !release) L().pressedThisFrame |= bit;
}

// Two zeros mean no filter; otherwise both ends belong to the range.
bool InRange(uint32_t message, uint32_t filterMin, uint32_t filterMax) {
    if (filterMin == 0 && filterMax == 0) return true;
    return message >= filterMin && message <= filterMax;
}

// The desktop starts at 0, 0, and its right and bottom edges lie one past the last pixel.
Rect DesktopRect() {
    const DisplayMode mode = Backend().DesktopMode();
    return Rect{0, 0, mode.width, mode.height};
}

std::string RectText(const Rect& r) {
    return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom);
}

std::string Hex(uint32_t value) {
    // The longest text, 0xFFFFFFFF, takes 10 characters and the terminating null, so 16 is enough.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// The arguments are built before this check runs, so callers with costly text (SetWindowPos,
// SetCursor) ask WantsTrace themselves first.
void Trace(const char* call, const std::string& args) {
    IWindowBackend& backend = Backend();
    if (backend.WantsTrace()) backend.Trace(call, args);
}


void PostToMainOnSignal() {
    if (!g_closeSignal.load()) return;
    Layer& l = L();
    if (!Live(l.main)) return;  // keep it until a window exists to close
    // Lowered before the post, so a signal that arrives from here on raises it again and gets a
    // WM_CLOSE of its own. Several signals before this point end in one message.
    g_closeSignal.store(false);
    PostMessage(l.main, WM_CLOSE, 0, 0);
}

void Pump() {
    // Comes before the nesting check, so a queue look from inside a native pump still turns a
    // termination signal into WM_CLOSE.
    PostToMainOnSignal();
    // A window procedure running inside a native pump (a sent message) may look
    // at the queue again; the native events are not read twice at once.
    if (g_pumping) return;
    g_pumping = true;
    Backend().Pump();
    g_pumping = false;
}

// Runs once per frame, from PeekMessage when the queue has nothing more to give. Scripted input
// goes first, then the hook, then the clock moves, so both kinds of input are fed at the frame's
// old time. The script loop stops at the first event of a later frame, so the events must be in
// frame order.
void RunFrameHooks(uint64_t frame) {
    Layer& l = L();
    // Index access: a window procedure reached from an event may replace the script.
    while (l.scriptNext < l.script.size() && l.script[l.scriptNext].frame <= frame) {
        // The event is copied and the index moved on before the event is fed: feeding it may
        // replace the script, which would free the element and set the index back to 0.
        const ScriptEvent event = l.script[l.scriptNext++];
        FeedScriptEvent(event);
    }
    if (l.inputHook) {
        // A copy: the hook may replace itself.
        const FrameInputHook hook = l.inputHook;
        hook(frame);
    }
    // Milliseconds to nanoseconds: a step of 16 moves the clock by 16,000,000. A step of 0 leaves
    // the fixed clock standing still.
    if (l.clock && l.hooks.fixedStepMs > 0) l.clock->Advance(l.hooks.fixedStepMs * 1000000);
    // A negative count turns this off. With a count of 3, frames 0, 1 and 2 run and the close is
    // posted as frame 3 begins. Without a main window closePosted stays false, so the next frame
    // tries again; once posted, it is not repeated.
    if (l.hooks.exitAfterFrames >= 0 && !l.closePosted &&
        frame >= static_cast<uint64_t>(l.hooks.exitAfterFrames) && Live(l.main)) {
        l.closePosted = true;
        PostMessage(l.main, WM_CLOSE, 0, 0);
    }
}

void RemoveClock() {
    Layer& l = L();
    if (!l.clock) return;
    // The earlier source goes back only if the layer's clock is still the one in use; a source
    // that somebody installed later stays. This has to happen before the reset below, or the clock
    // source would point at a freed clock.
    if (GetClockSource() == l.clock.get()) SetClockSource(l.previousClock);
    l.clock.reset();
    l.previousClock = nullptr;
}

// The window procedures get no WM_DESTROY here. The backend is read directly because Backend()
// would create a headless one when there is none.
void ForgetWindows() {
    Layer& l = L();
    if (l.backend) {
        for (auto& w : l.windows)
            if (w->alive && w->kind == WindowObj::Kind::Window) l.backend->DestroyNative(w.get());
    }
    l.windows.clear();
}

}  // namespace

// HWND_TOP is plain null, so SetWindowPos matches neither marker and leaves the topmost bit as it
// is.
const WindowHandle HWND_TOP = nullptr;
const WindowHandle HWND_TOPMOST = &g_topmostMarker;
const WindowHandle HWND_NOTOPMOST = &g_notopmostMarker;

Layer& L() {
    static Layer layer;
    // The static makes the assignment run once, on the first call. As a plain statement it would
    // put the arrow back each time the layer is asked for.
    static const bool initialised = (layer.cursor = &g_arrow, true);
    (void)initialised;
    return layer;
}

IWindowBackend& Backend() {
    Layer& l = L();
    // With no backend set, the first use creates the headless one, so callers need no null check.
    if (!l.backend) l.backend = std::make_unique<HeadlessBackend>();
    return *l.backend;
}

// The handle is compared with the list before anything is read through it, so a stale or foreign
// pointer just gives null. DestroyWindow leaves its object in the list with alive false, which
// keeps the address from being reused by a new window. Proxies, markers and the desktop give null
// too.
WindowObj* Live(WindowHandle window) {
    if (!window) return nullptr;
    for (auto& w : L().windows)
        if (w.get() == window) return w->alive && w->kind == WindowObj::Kind::Window ? w.get() : nullptr;
    return nullptr;
}

namespace {
// The counterpart of Live for windows of another instance. Functions that ask Live alone, such as
// DestroyWindow or SetFocus, refuse these handles.
WindowObj* LiveProxy(WindowHandle window) {
    if (!window) return nullptr;
    for (auto& w : L().windows)
        if (w.get() == window) return w->alive && w->kind == WindowObj::Kind::Proxy ? w.get() : nullptr;
    return nullptr;
}
}  // namespace

// Time and pointer position are those of the moment the message is made, not of when it is taken
// from the queue.
Message MakeMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    Message m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = Milliseconds();
    m.pt = L().pointer;
    return m;
}

void SendSize(WindowObj* w) {
    // The width goes in the low 16 bits and the height in the high 16: 640 x 480 gives 0x01E00280.
    // A minimized window reports 0, whatever its stored client size is.
    const LParam size =
        w->sizeState == SizeState::Minimized
            ? 0
            : static_cast<LParam>((static_cast<uint32_t>(w->client.bottom - w->client.top) & 0xFFFFu) << 16 |
                                  (static_cast<uint32_t>(w->client.right - w->client.left) & 0xFFFFu));
    SendMessage(w, WM_SIZE, static_cast<WParam>(w->sizeState), size);
}

// Callers change the window's fields first, since Placement() is read from them here. Forgetting
// the shown picture makes the next PresentPixels send the whole picture, even if its id is the one
// shown last.
void ApplyPlacement(WindowObj* w) {
    // A move, a new frame or a mode switch may leave the native window without
    // the picture it had (a window system redraws, SDL makes a new surface).
    w->shownPicture = 0;
    Backend().ApplyPlacement(w, w->Placement());
}

// fromInput marks messages that came from the pointer or keyboard rather than from the program;
// PeekMessage sends WM_SETCURSOR ahead of a mouse move only when it is set.
void Post(const Message& msg, bool fromInput) { L().queue.push_back(QueuedMessage{msg, fromInput}); }

std::string DescribeWindow(WindowHandle window) {
    if (!window) return "null";
    if (window == HWND_TOPMOST) return "HWND_TOPMOST";
    if (window == HWND_NOTOPMOST) return "HWND_NOTOPMOST";
    if (window == &g_desktop) return "desktop";
    for (auto& w : L().windows) {
        // Destroyed windows are still in the list, so a trace can name them. A handle that is not
        // in the list is never read through.
        if (w.get() != window) continue;
        std::string name = w->title.empty() ? "window " + std::to_string(w->serial) : w->title;
        if (w->kind == WindowObj::Kind::Proxy) name += " (other instance)";
        return name;
    }
    return "unknown";
}

Rect OuterFromClient(const Rect& client, uint32_t style) {
    Rect r = client;
    // The whole WS_CAPTION value must be present; a style with just some of its bits counts as
    // frameless, and then the outer and client rectangles are the same.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        r.left -= kDialogFrame;
        r.right += kDialogFrame;
        r.top -= kDialogFrame + kCaption;
        r.bottom += kDialogFrame;
    }
    return r;
}

// Undoes OuterFromClient for the same style, so a client rectangle turned into an outer one and
// back is unchanged.
Rect ClientFromOuter(const Rect& outer, uint32_t style) {
    Rect r = outer;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        r.left += kDialogFrame;
        r.right -= kDialogFrame;
        r.top += kDialogFrame + kCaption;
        r.bottom -= kDialogFrame;
    }
    // An outer rectangle smaller than its frame would give negative sizes; it gives an empty
    // client instead.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

WindowHandle MainWindow() {
    // The main window is the first one created while no other main window lives. After it is
    // destroyed the next window created takes its place, not one that already exists.
    Layer& l = L();
    return Live(l.main) ? l.main : nullptr;
}

WindowHandle InputWindow() {
    Layer& l = L();
    // Without a live focus window, input goes to the main window; with neither, the answer is
    // null.
    if (Live(l.focus)) return l.focus;
    return MainWindow();
}

bool GetPlacement(WindowHandle window, WindowPlacement* placement) {
    WindowObj* w = Live(window);
    if (!w || !placement) return false;
    *placement = w->Placement();
    return true;
}

const std::string* WindowTitle(WindowHandle window) {
    WindowObj* w = Live(window);
    // The answer points into the window object itself, so it must not be kept past SetBackend or
    // ResetForTests, which free the objects.
    return w ? &w->title : nullptr;
}

const std::string* WindowClassName(WindowHandle window) {
    WindowObj* w = Live(window);
    return w ? &w->className : nullptr;
}

// Called from a signal handler, so it does no more than raise the flag; the next Pump, reached
// through PeekMessage, posts the WM_CLOSE.
void RequestCloseFromSignal() { g_closeSignal.store(true); }

// ---- classes and windows ----

bool RegisterClass(const WindowClass& cls) {
    if (!cls.name || !*cls.name || !cls.proc) return false;
    Layer& l = L();
    // A name that is already registered is refused and the first registration stays as it was.
    if (l.classes.count(cls.name)) return false;
    RegisteredClass entry;
    entry.name = cls.name;
    entry.style = cls.style;
    entry.proc = cls.proc;
    entry.icon = cls.icon;
    entry.cursor = cls.cursor;
    l.classes.emplace(entry.name, entry);
    return true;
}

bool UnregisterClass(const char* name) {
    if (!name) return false;
    Layer& l = L();
    auto it = l.classes.find(name);
    if (it == l.classes.end()) return false;
    // A class with a live window stays registered. Destroyed windows and proxies do not hold it
    // back.
    for (auto& w : l.windows)
        if (w->alive && w->kind == WindowObj::Kind::Window && w->className == name) return false;
    l.classes.erase(it);
    return true;
}

WindowHandle CreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                            int width, int height, void* param) {
    Layer& l = L();
    if (!className) return nullptr;
    auto cls = l.classes.find(className);
    if (cls == l.classes.end()) return nullptr;

    auto obj = std::make_unique<WindowObj>(WindowObj::Kind::Window);
    obj->serial = l.nextSerial++;
    obj->className = className;
    obj->title = title ? title : "";
    // Procedure and class style are copied into the window, so messages are dispatched without
    // looking the class up again.
    obj->proc = cls->second.proc;
    obj->classStyle = cls->second.style;
    // WS_VISIBLE is held apart in visible, and GetWindowLong puts the bit back. Code that changes
    // visibility must change visible, not style.
    obj->style = style & ~WS_VISIBLE;
    obj->exStyle = exStyle;
    obj->visible = (style & WS_VISIBLE) != 0;
    obj->invalid = obj->visible;
    // The position and size given are those of the outer rectangle; the frame is taken off to get
    // the client. Negative sizes count as 0.
    const Rect outer{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    obj->client = ClientFromOuter(outer, obj->style);
    WindowObj* w = obj.get();
    // The window has to be in the list before WM_CREATE, because SendMessage finds it through
    // Live. The list owns the object from here on, and w stays valid as the vector grows since it
    // points at the object and not at the element.
    l.windows.push_back(std::move(obj));

    if (!Backend().CreateNative(w, w->title.c_str(), w->Placement())) {
        // The object stays in the list, but as a dead one that Live no longer finds.
        w->alive = false;
        return nullptr;
    }
    // Set before WM_CREATE, so the window procedure already sees the main window while it handles
    // that message.
    if (!Live(l.main)) l.main = w;

    const LResult result = SendMessage(w, WM_CREATE, 0, reinterpret_cast<LParam>(param));
    // A procedure that answers -1 refuses the window. It still receives WM_DESTROY, through
    // DestroyWindow.
    if (result == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    // The procedure may have destroyed its own window during WM_CREATE without answering -1.
    return Live(w) ? w : nullptr;
}

bool DestroyWindow(WindowHandle window) {
    WindowObj* w = Live(window);
    if (!w || w->destroying) return false;
    // Stops a second run when the WM_DESTROY handler calls DestroyWindow again. The window is
    // still alive during that message, so the handler can use its handle as usual.
    w->destroying = true;
    SendMessage(w, WM_DESTROY, 0, 0);

    Layer& l = L();
    Backend().DestroyNative(w);
    w->alive = false;
    // Done after WM_DESTROY, so messages that the handler posted to this window go as well. A quit
    // asked for there survives, because PostQuitMessage sets a flag and queues nothing.
    l.queue.erase(std::remove_if(l.queue.begin(), l.queue.end(),
                                 [w](const QueuedMessage& q) { return q.msg.window == w; }),
                  l.queue.end());
    // The layer's references to the window are dropped one by one. The focus goes without a
    // WM_KILLFOCUS, as the window can no longer receive messages.
    if (l.main == w) l.main = nullptr;
    if (l.focus == w) l.focus = nullptr;
    if (l.lastPress.window == w) l.lastPress.valid = false;
    bool anyLeft = false;
    // Proxies do not count: with no window of its own left, the program is no longer active.
    for (auto& other : l.windows) anyLeft |= other->alive && other->kind == WindowObj::Kind::Window;
    if (!anyLeft) l.active = false;
    return true;
}

bool IsWindow(WindowHandle window) {
    return window == &g_desktop || Live(window) != nullptr || LiveProxy(window) != nullptr;
}

WindowHandle FindWindow(const char* className, const char* title) {
    Layer& l = L();
    // The program's own windows are searched first, in the order they were created, and a null
    // class or title matches them all. The backend is asked about another instance only when none
    // fits, with empty text for a null argument.
    for (auto& w : l.windows) {
        if (!w->alive || w->kind != WindowObj::Kind::Window) continue;
        if (className && w->className != className) continue;
        if (title && w->title != title) continue;
        return w.get();
    }
    std::unique_ptr<IInstanceProxy> proxy =
        Backend().FindOtherInstance(className ? className : "", title ? title : "");
    if (!proxy) return nullptr;
    // The proxy is wrapped as a window so that it can travel as an ordinary handle. ShowWindow
    // passes it the request, and IsWindow accepts it.
    auto obj = std::make_unique<WindowObj>(WindowObj::Kind::Proxy);
    obj->serial = l.nextSerial++;
    obj->className = className ? className : "";
    obj->title = title ? title : "";
    obj->proxy = std::move(proxy);
    WindowObj* handle = obj.get();
    l.windows.push_back(std::move(obj));
    return handle;
}

bool ShowWindow(WindowHandle window, int command) {
    // These commands also activate the window; hiding and minimizing do not. For a proxy they are
    // the ones sent on.
    const bool showing = command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_RESTORE;
    if (WindowObj* proxy = LiveProxy(window)) {
        Trace("ShowWindow", DescribeWindow(window) + ", " + std::to_string(command));
        // The other instance restores and raises its own window.
        return showing && proxy->proxy->Send("show");
    }
    WindowObj* w = Live(window);
    // For the program's own window the answer is whether it was visible before the call, not
    // whether the call succeeded.
    if (!w) return false;
    Trace("ShowWindow", DescribeWindow(window) + ", " + std::to_string(command));
    const bool wasVisible = w->visible;
    SizeState state = w->sizeState;
    switch (command) {
        case SW_HIDE:
            w->visible = false;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            w->visible = true;
            state = SizeState::Restored;
            break;
        case SW_SHOW:
            w->visible = true;
            break;
        case SW_MINIMIZE:
            w->visible = true;
            state = SizeState::Minimized;
            break;
        default:
            // An unknown command leaves the window as it is, with no new placement and no message.
            return wasVisible;
    }
    // A window that was hidden needs a fresh picture. The same goes for one that leaves the
    // minimized state, below.
    if (w->visible && !wasVisible) w->Invalidate();
    const bool stateChanged = state != w->sizeState;
    w->sizeState = state;
    if (stateChanged && state != SizeState::Minimized) w->Invalidate();
    ApplyPlacement(w);
    // WM_SIZE follows the native change, so the handler finds the window already in its new state.
    // Live is asked again before each further step because the window may have been destroyed in
    // the meantime.
    if (stateChanged && Live(window)) SendSize(w);
    if (showing && Live(window)) Backend().Activate(window);
    return wasVisible;
}

int32_t GetWindowLong(WindowHandle window, int index) {
    WindowObj* w = Live(window);
    if (!w) return 0;
    // The style is put together from its two parts, so a program that reads it, changes a bit and
    // writes it back keeps the visibility.
    if (index == GWL_STYLE) return static_cast<int32_t>(w->style | (w->visible ? WS_VISIBLE : 0u));
    if (index == GWL_EXSTYLE) return static_cast<int32_t>(w->exStyle);
    return 0;
}

int32_t SetWindowLong(WindowHandle window, int index, int32_t value) {
    WindowObj* w = Live(window);
    if (!w) return 0;
    const int32_t previous = GetWindowLong(window, index);
    // Like the system, frame changes wait for SetWindowPos; only the numbers change here.
    if (index == GWL_STYLE) {
        const uint32_t style = static_cast<uint32_t>(value);
        // A window that turns visible this way needs painting, just as with ShowWindow.
        if ((style & WS_VISIBLE) && !w->visible) w->Invalidate();
        w->visible = (style & WS_VISIBLE) != 0;
        w->style = style & ~WS_VISIBLE;
    } else if (index == GWL_EXSTYLE) {
        w->exStyle = static_cast<uint32_t>(value);
    } else {
        return 0;
    }
    return previous;
}

bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy, uint32_t flags) {
    WindowObj* w = Live(window);
    if (Backend().WantsTrace())
        Trace("SetWindowPos", DescribeWindow(window) + ", " + (insertAfter ? DescribeWindow(insertAfter) : "HWND_TOP") +
                                  ", " + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(cx) +
                                  ", " + std::to_string(cy) + ", " + Hex(flags));
    if (!w) return false;

    // The work is done on the outer rectangle, built with the current style. After SetWindowLong
    // has changed the style, a call with SWP_NOMOVE and SWP_NOSIZE therefore keeps the client
    // where it is and lets the frame grow or shrink around it.
    Rect outer = OuterFromClient(w->client, w->style);
    if (!(flags & SWP_NOMOVE)) {
        // The size is kept as the corner moves: a frameless client of 0, 0, 640, 480 moved to 100,
        // 50 with SWP_NOSIZE becomes 100, 50, 740, 530. Its size is the same, so no WM_SIZE
        // follows.
        const int32_t width = outer.right - outer.left, height = outer.bottom - outer.top;
        outer = Rect{x, y, x + width, y + height};
    }
    if (!(flags & SWP_NOSIZE)) {
        outer.right = outer.left + std::max(cx, 0);
        outer.bottom = outer.top + std::max(cy, 0);
    }
    const Rect client = ClientFromOuter(outer, w->style);
    // Of the stacking order the layer keeps just the topmost bit; a window given as insertAfter
    // that is neither marker changes nothing here.
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
        if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    }
    if ((flags & SWP_SHOWWINDOW) && !w->visible) {
        w->visible = true;
        w->Invalidate();
    }
    // Sizes are compared, not positions: a plain move neither invalidates the window nor sends
    // WM_SIZE.
    const bool resized = client.right - client.left != w->client.right - w->client.left ||
                         client.bottom - client.top != w->client.bottom - w->client.top;
    // Stored before ApplyPlacement and SendSize, since both read the client from the window.
    w->client = client;
    if (resized) w->Invalidate();
    ApplyPlacement(w);
    if (resized && Live(window)) SendSize(w);
    return true;
}

bool GetWindowRect(WindowHandle window, Rect* rect) {
    if (!rect) return false;
    if (window == &g_desktop) {
        *rect = DesktopRect();
        return true;
    }
    WindowObj* w = Live(window);
    if (!w) return false;
    *rect = OuterFromClient(w->client, w->style);
    return true;
}

bool GetClientRect(WindowHandle window, Rect* rect) {
    if (!rect) return false;
    if (window == &g_desktop) {
        *rect = DesktopRect();
        return true;
    }
    WindowObj* w = Live(window);
    if (!w) return false;
    *rect = Rect{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return true;
}

bool ClientToScreen(WindowHandle window, Point* point) {
    if (!point) return false;
    // The desktop's client starts at 0, 0, so the point is the same in both systems.
    if (window == &g_desktop) return true;
    WindowObj* w = Live(window);
    if (!w) return false;
    point->x += w->client.left;
    point->y += w->client.top;
    return true;
}

WindowHandle GetDesktopWindow() { return &g_desktop; }

bool SetForegroundWindow(WindowHandle window) {
    if (!Live(window)) return false;
    // Asks the backend to raise the window and leaves the layer's focus alone.
    Backend().Raise(window);
    return true;
}

WindowHandle SetFocus(WindowHandle window) {
    Layer& l = L();
    Trace("SetFocus", DescribeWindow(window));
    // A null window is accepted and takes the focus away; a dead one changes nothing.
    if (window && !Live(window)) return nullptr;
    WindowHandle previous = Live(l.focus) ? l.focus : nullptr;
    if (previous == window) return previous;
    // Set before the messages go out, so a handler that asks for the input window or sets the
    // focus itself works with the new state. The WM_KILLFOCUS handler may also destroy the new
    // window, which is why Live is asked again before WM_SETFOCUS.
    l.focus = window;
    if (previous) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WParam>(window), 0);
    if (window && Live(window)) SendMessage(window, WM_SETFOCUS, reinterpret_cast<WParam>(previous), 0);
    return previous;
}

bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase) {
    (void)rect, (void)erase;  // the whole client is repainted each time
    Layer& l = L();
    // A null window means every live window of the program.
    if (!window) {
        for (auto& w : l.windows)
            if (w->alive && w->kind == WindowObj::Kind::Window) w->Invalidate();
        return true;
    }
    WindowObj* w = Live(window);
    if (!w) return false;
    w->Invalidate();
    return true;
}

void BeginPaint(WindowHandle window, PaintStruct* paint) {
    WindowObj* w = Live(window);
    if (paint) paint->paint = Rect{};
    if (!w) return;
    // PeekMessage makes a WM_PAINT for as long as this is set. A paint handler that neither gets
    // here nor passes the message to DefWindowProc would be asked to paint again and again, and
    // the frame would never end.
    w->invalid = false;
    if (paint) paint->paint = Rect{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

void EndPaint(WindowHandle window, const PaintStruct* paint) { (void)window, (void)paint; }

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return Backend().DesktopMode().width;
        case SM_CYSCREEN:
            return Backend().DesktopMode().height;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            // The same values that OuterFromClient adds, so a program that works out its outer
            // size from these metrics gets the client size it wants.
            return kDialogFrame;
        case SM_CYCAPTION:
            return kCaption;
        default:
            return 0;
    }
}

// ---- messages ----

bool PeekMessage(Message* msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax, uint32_t remove) {
    if (!msg) return false;
    // Queued messages come first, then WM_QUIT, then WM_PAINT; when none is left the frame hooks
    // run and the queue is searched once more. The answer false ends the frame. A left press and
    // release queued together show it: the first call gives the press, the next one finds the
    // release held and answers false, and the call after that gives the release.
    Layer& l = L();
    Pump();
    for (;;) {
        bool held = false;
        for (auto it = l.queue.begin(); it != l.queue.end(); ++it) {
            // Tested before the window and message filters, so a filtered call cannot take
            // something from behind a held release either.
            if (HeldToNextFrame(it->msg)) {
                held = true;
                break;
            }
            if (window && it->msg.window != window) continue;
            if (!InRange(it->msg.message, filterMin, filterMax)) continue;
            // A copy, because the erase below frees the queue's element.
            const QueuedMessage taken = *it;
            if (remove & PM_REMOVE) {
                l.queue.erase(it);
                NoteTaken(taken.msg);
                // The pointer is over the client: the window sets its cursor first.
                if (taken.fromInput && taken.msg.message == WM_MOUSEMOVE && Live(taken.msg.window))
                    SendMessage(taken.msg.window, WM_SETCURSOR, reinterpret_cast<WParam>(taken.msg.window),
                                HTCLIENT | static_cast<LParam>(WM_MOUSEMOVE) << 16);
            }
            *msg = taken.msg;
            return true;
        }
        // Behind a held release the queue is not empty: no WM_QUIT, no WM_PAINT yet.
        if (!held && l.quitPosted && InRange(WM_QUIT, filterMin, filterMax)) {
            *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WParam>(l.quitCode), 0);
            // Quitting is reported once if the message is removed; a mere look leaves it for the
            // next call.
            if (remove & PM_REMOVE) l.quitPosted = false;
            return true;
        }
        if (!held && InRange(WM_PAINT, filterMin, filterMax)) {
            // WM_PAINT is never in the queue but made from the window's state, so PM_REMOVE does
            // not clear it; painting does.
            for (auto& w : l.windows) {
                if (!w->alive || w->kind != WindowObj::Kind::Window || !w->invalid || !w->visible) continue;
                if (w->sizeState == SizeState::Minimized) continue;
                if (window && w.get() != window) continue;
                *msg = MakeMessage(w.get(), WM_PAINT, 0, 0);
                return true;
            }
        }
        // The queue is empty, or waits behind a held release: frame `frames`
        // begins. Its hooks may queue input, which is then taken before the
        // frame is reported (unless it lines up behind the held release).
        if (l.hooksRan) break;
        // Stays set while the input that the hooks queued is handed out over several calls, so the
        // hooks run once per frame. Set before they run, it also keeps a hook that looks at the
        // queue from starting them again.
        l.hooksRan = true;
        RunFrameHooks(l.frames);
    }
    // Frames are counted by the calls that answer false: the first one turns 0 into 1. Clearing
    // the presses then lets a held release through in the next frame.
    ++l.frames;
    l.hooksRan = false;
    l.pressedThisFrame = 0;
    return false;
}

bool TranslateMessage(const Message* msg) {
    if (!msg) return false;
    uint32_t charMessage;
    switch (msg->message) {
        case WM_KEYDOWN:
        case kTextMessage:
            charMessage = WM_CHAR;
            break;
        case WM_SYSKEYDOWN:
            charMessage = WM_SYSCHAR;
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Key releases are accepted but make no characters.
            return true;
        default:
            return false;
    }
    if (!Live(msg->window)) return true;
    // The characters come next, ahead of input queued after the key.
    const size_t count = std::min<size_t>(msg->charCount, 4);
    // Collected first and put in together, which keeps their order; pushing each to the front of
    // the queue would turn "ab" into "ba". At most four characters are taken from one message.
    std::vector<QueuedMessage> chars;
    for (size_t i = 0; i < count; ++i)
        chars.push_back(QueuedMessage{MakeMessage(msg->window, charMessage, msg->chars[i], msg->lParam), false});
    Layer& l = L();
    l.queue.insert(l.queue.begin(), chars.begin(), chars.end());
    return true;
}

LResult DispatchMessage(const Message* msg) {
    // A text message exists for TranslateMessage to make characters from; window procedures never
    // see it.
    if (!msg || msg->message == kTextMessage) return 0;
    WindowObj* w = Live(msg->window);
    if (!w) return 0;
    return w->proc(w, msg->message, msg->wParam, msg->lParam);
}

bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    // A null window is allowed and gives a message for the program itself, which DispatchMessage
    // drops. A dead window is refused.
    if (window && !Live(window)) return false;
    Post(MakeMessage(window, message, wParam, lParam));
    return true;
}

LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    // Calls the procedure at once, past the queue, so its effects are complete on return. Callers
    // that go on using the window must ask Live again, since the procedure may have destroyed it.
    WindowObj* w = Live(window);
    if (!w) return 0;
    return w->proc(w, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    Layer& l = L();
    // A flag rather than a queued message, so what is already queued is handed out before WM_QUIT.
    // A second call before then replaces the exit code.
    l.quitPosted = true;
    l.quitCode = exitCode;
}

LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_PAINT:
            // A program that does not paint must still mark the window as painted, or PeekMessage
            // would offer WM_PAINT without end.
            if (WindowObj* w = Live(window)) w->invalid = false;
            return 0;
        case WM_SETICON: {
            WindowObj* w = Live(window);
            if (!w) return 0;
            // Slot 1 holds the big icon; other values of wParam use slot 0. The icon replaced is
            // answered, as SendMessage callers expect.
            const int slot = wParam == ICON_BIG ? 1 : 0;
            IconHandle previous = w->icons[slot];
            w->icons[slot] = reinterpret_cast<IconHandle>(lParam);
            Backend().SetIcon(window, w->icons[slot], slot == 1);
            return reinterpret_cast<LResult>(previous);
        }
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the window, as the system menu's Close does.
            if ((wParam & 0xFF) == VK_F4 && (lParam & kAltDownBit)) SendMessage(window, WM_CLOSE, 0, 0);
            return 0;
        default:
            return 0;
    }
}

// ---- icons and cursors (loading and freeing: Resources.cpp) ----

CursorHandle ArrowCursor() { return &g_arrow; }

CursorHandle SetCursor(CursorHandle cursor) {
    Layer& l = L();
    // A handle already destroyed (or never loaded) shows the arrow: its picture is gone.
    if (cursor && cursor != &g_arrow && !IsLoadedCursor(cursor)) cursor = &g_arrow;
    if (Backend().WantsTrace()) {
        std::string name = !cursor ? "null" : cursor == &g_arrow ? "arrow" : "cursor " + std::to_string(cursor->id);
        Trace("SetCursor", name);
    }
    // DestroyCursor replaces the current cursor with the arrow, so the handle answered here has
    // not been freed.
    CursorHandle previous = l.cursor;
    l.cursor = cursor;
    Backend().ApplyCursor(cursor);
    return previous;
}

bool GetCursorPos(Point* point) {
    if (!point) return false;
    *point = Backend().PointerPosition();
    return true;
}

bool SetCursorPos(int x, int y) {
    Layer& l = L();
    const Rect desktop = DesktopRect();
    Rect bounds = desktop;
    if (l.clipped) bounds = l.clip;
    // The last position inside is one before the edge: on a desktop 800 wide, 900 becomes 799. The
    // inner maximum keeps the upper limit from falling below the lower one when the bounds are
    // empty, and the answer is then the left edge.
    x = std::max(bounds.left, std::min(x, std::max(bounds.left, bounds.right - 1)));
    y = std::max(bounds.top, std::min(y, std::max(bounds.top, bounds.bottom - 1)));
    Backend().WarpPointer(Point{x, y});
    // Recorded here as well, so messages made from now on carry the new position without waiting
    // for a native event.
    l.pointer = Point{x, y};
    return true;
}

bool ClipCursor(const Rect* rect) {
    Layer& l = L();
    Trace("ClipCursor", rect ? RectText(*rect) : "null");
    if (!rect) {
        l.clipped = false;
        Backend().ClipPointer(nullptr);
        return true;
    }
    const Rect desktop = DesktopRect();
    // Swapped edges are put in order first, then the rectangle is cut to the desktop: on 800 x
    // 600, a clip of 700, 500, 900, 700 becomes 700, 500, 800, 600. Right and bottom never fall
    // below left and top, so no overlap gives an empty rectangle.
    Rect clip{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom), std::max(rect->left, rect->right),
              std::max(rect->top, rect->bottom)};
    clip.left = std::max(clip.left, desktop.left);
    clip.top = std::max(clip.top, desktop.top);
    clip.right = std::max(clip.left, std::min(clip.right, desktop.right));
    clip.bottom = std::max(clip.top, std::min(clip.bottom, desktop.bottom));
    l.clipped = true;
    l.clip = clip;
    // The layer's copy is passed, not the local one, so the pointer outlives this call.
    Backend().ClipPointer(&l.clip);
    return true;
}

// ---- presenting ----

namespace {

// The rows of a picture that differ from picture `from`: all of them unless
// the picture says it differs from that one only in some.
void ChangedRows(const Picture& picture, uint64_t from, int height, int* y0, int* y1) {
    *y0 = 0;
    *y1 = height;
    // With since 7 and changed rows 10 to 20, those rows are enough if picture 7 is the one held.
    // If picture 5 is held, rows changed between 5 and 7 would be missed, so all of them are
    // taken.
    if (picture.since == 0 || picture.since != from) return;
    *y0 = std::clamp(picture.changedY0, 0, height);
    *y1 = std::clamp(picture.changedY1, *y0, height);
}

}  // namespace

void PresentPixels(WindowHandle window, const uint32_t* argb, int width, int height, int pitchBytes, bool vsync,
                   const Picture& picture) {
    if (!argb || width <= 0 || height <= 0 || width > 32768 || height > 32768) return;
    // Rows may be padded, but each must hold width pixels of four bytes and start on a whole
    // pixel.
    if (pitchBytes < width * 4 || pitchBytes % 4 != 0) return;
    WindowObj* w = Live(window);
    if (!w) return;
    const uint64_t id = picture.id;
    Layer& l = L();
    // The kept copy has its own record of the last picture, apart from the window's, so it is
    // brought up to date even when the window needs no present. Id 0 means a picture without
    // identity, which is copied each time.
    if (l.keepLast && (id == 0 || id != l.lastPicture)) {
        int y0 = 0, y1 = height;
        // Copying some rows is possible only over a copy of the same size, whose other rows the
        // resize below leaves in place. After a size change all rows are copied.
        if (l.last.width == width && l.last.height == height) ChangedRows(picture, l.lastPicture, height, &y0, &y1);
        l.last.width = width;
        l.last.height = height;
        l.last.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        // Starts at the first changed row. The source advances by its pitch while the copy is
        // packed, so padding is left out.
        const auto* row = reinterpret_cast<const uint8_t*>(argb) + static_cast<size_t>(y0) * pitchBytes;
        for (int y = y0; y < y1; ++y, row += pitchBytes)
            std::memcpy(&l.last.pixels[static_cast<size_t>(y) * static_cast<size_t>(width)], row,
                        static_cast<size_t>(width) * 4);
        l.lastPicture = id;
    }
    // The window shows this picture already: it keeps it, and only the pacing runs.
    const bool show = id == 0 || id != w->shownPicture;
    if (vsync) PaceBeforePresent(window, show);
    // PaceAfterPresent is skipped too, as the backend presented nothing.
    if (!show) return;
    int y0 = 0, y1 = height;
    // The changed rows count against what this window shows, which may be an older picture than
    // the kept copy.
    if (w->shownWidth == width && w->shownHeight == height) ChangedRows(picture, w->shownPicture, height, &y0, &y1);
    Backend().Present(window, argb, width, height, pitchBytes, vsync, y0, y1);
    // Recorded after the present; ApplyPlacement sets the id back to 0 when the native picture may
    // be lost.
    w->shownPicture = id;
    w->shownWidth = width;
    w->shownHeight = height;
    if (vsync) PaceAfterPresent(window);
}

Image LastPresented() { return L().last; }

void KeepPresentedFrames(bool keep) {
    Layer& l = L();
    l.keepLast = keep;
    if (keep) return;
    // Frees the pixels. With the id back at 0, the first picture after keeping is turned on again
    // is copied whole.
    l.last = Image{};
    l.lastPicture = 0;
}

// ---- message box ----

int MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
    if (!caption) caption = "Error";
    if (!text) text = "";
    // Also written to the error stream, so the text is not lost with a backend that shows no box.
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    // A termination signal closes the box as OK does (BoxClose.h).
    OpenBoxScope open;
    if (!BoxClosedBySignal()) Backend().ShowMessageBox(Live(owner) ? owner : nullptr, text, caption, type);
    // The answer is IDOK whatever type asks for and whether or not a box was shown.
    return IDOK;
}

// ---- frames ----

uint64_t FrameCount() { return L().frames; }

bool SetFrameHooks(const FrameHooks& hooks) {
    // Loaded into a local first: if the script cannot be read, the layer keeps its earlier hooks,
    // script and clock.
    std::vector<ScriptEvent> script;
    if (!hooks.inputScript.empty()) {
        std::string message;
        if (!LoadInputScript(hooks.inputScript, &script, &message)) {
            std::fprintf(stderr, "%s\n", message.c_str());
            std::fflush(stderr);
            return false;
        }
    }
    Layer& l = L();
    l.hooks = hooks;
    l.script = std::move(script);
    // New hooks start their script from the beginning and may post their own close, even if the
    // earlier ones already did.
    l.scriptNext = 0;
    l.closePosted = false;
    if (hooks.fixedStepMs >= 0) {
        // A fixed clock that is already running is kept with its time; it does not go back to 0,
        // and the source remembered from before stays the right one.
        if (!l.clock) {
            // Runs repeat exactly: the clock starts at 0 and only the frames move it.
            l.previousClock = GetClockSource();
            l.clock = std::make_unique<FakeClock>(0);
            // A sleep must not add to the time, or a frame would move by more than its fixed step.
            l.clock->SetSleepMovesTime(false);
            SetClockSource(l.clock.get());
        }
    } else {
        RemoveClock();
    }
    return true;
}

void SetFrameInputHook(FrameInputHook hook) { L().inputHook = std::move(hook); }

void FeedInput(const ScriptEvent& event) { FeedScriptEvent(event); }

// ---- backends ----

void SetBackend(std::unique_ptr<IWindowBackend> backend) {
    Layer& l = L();
    // Native windows belong to the backend that made them.
    ForgetWindows();
    // The windows are gone, so the handles to them and the queued messages that name them go too.
    // Registered classes stay and can be used with the new backend.
    l.main = l.focus = nullptr;
    l.queue.clear();
    // The old backend is freed here, after ForgetWindows has had it destroy its native windows.
    l.backend = std::move(backend);
}

// Never null: a headless backend is made if none is set.
IWindowBackend* GetBackend() { return &Backend(); }

void ResetForTests() {
    Layer& l = L();
    // Needs the window list and the backend as they are, so it comes first. The backend itself is
    // kept for the next test.
    ForgetWindows();
    l.classes.clear();
    l.nextSerial = 1;
    l.queue.clear();
    l.quitPosted = false;
    l.quitCode = 0;
    l.main = l.focus = nullptr;
    l.active = false;
    l.cursor = &g_arrow;
    l.clipped = false;
    l.clip = Rect{};
    l.last = Image{};
    l.lastPicture = 0;
    l.keepLast = true;
    l.pointer = Point{};
    l.buttonsHeld = 0;
    l.lastPress = ClickMemory{};
    l.pressedThisFrame = 0;
    l.simulated = SimulatedInput{};
    l.frames = 0;
    l.hooksRan = false;
    l.hooks = FrameHooks{};
    l.inputHook = nullptr;
    l.script.clear();
    l.scriptNext = 0;
    l.closePosted = false;
    // Gives the program its earlier clock source back if a fixed step was in use.
    RemoveClock();
    l.pacing = false;
    l.pacer.Reset();
    g_closeSignal.store(false);
    ResetBoxClose();
}

void ShutdownLayer() {
    // The reset lets the backend destroy its native windows while it still exists. A later call to
    // Backend() would create a new headless one.
    ResetForTests();
    L().backend.reset();
}

}  // namespace platform::win
