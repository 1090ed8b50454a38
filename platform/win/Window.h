// A small window and message-queue layer in the shape of the Win32 calls the
// engine's application shell is written against. The queue logic is shared by
// every backend; a backend (SDL or headless) only creates the native window,
// applies placement and translates native events into queue messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::win {

struct WindowObj;
using WindowHandle = WindowObj*;
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using WindowProc = LResult (*)(WindowHandle, uint32_t message, WParam, LParam);

struct IconObj;
struct CursorObj;
using IconHandle = IconObj*;
using CursorHandle = CursorObj*;

struct Point {
    int32_t x = 0, y = 0;
};
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Message {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t time = 0;
    Point pt;
    char16_t chars[4] = {};  // characters typed with this key (WM_KEYDOWN only)
    uint8_t charCount = 0;
};

struct WindowClass {
    uint32_t style = 0;
    WindowProc proc = nullptr;
    IconHandle icon = nullptr;
    CursorHandle cursor = nullptr;
    const char* name = nullptr;
};

struct PaintStruct {
    Rect paint;
};

// Message ids (our own values).
enum : uint32_t {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_SETICON = 0x0080,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_DEADCHAR = 0x0103,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_USER = 0x0400,
};

enum : uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
// Buttons held, in wParam of mouse messages.
enum : WParam { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008, MK_MBUTTON = 0x0010 };
// Hit-test code in the low word of WM_SETCURSOR's lParam (the high word is the mouse message).
enum : LParam { HTCLIENT = 1 };
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9 };
enum : uint32_t { PM_NOREMOVE = 0, PM_REMOVE = 1 };
enum : int { GWL_STYLE = -16, GWL_EXSTYLE = -20 };
enum : WParam { ICON_SMALL = 0, ICON_BIG = 1 };
enum : int { SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYCAPTION = 4 };
enum : uint32_t { MB_OK = 0, MB_ICONERROR = 0x10 };
enum : int { IDOK = 1 };

// Class and window styles keep their documented values: data and engine use the numbers.
enum : uint32_t {
    CS_VREDRAW = 0x0001,
    CS_HREDRAW = 0x0002,
    CS_DBLCLKS = 0x0008,
    CS_OWNDC = 0x0020,
};
enum : uint32_t {
    WS_POPUP = 0x80000000u,
    WS_VISIBLE = 0x10000000u,
    WS_CLIPSIBLINGS = 0x04000000u,
    WS_CLIPCHILDREN = 0x02000000u,
    WS_CAPTION = 0x00C00000u,
    WS_SYSMENU = 0x00080000u,
    WS_MINIMIZEBOX = 0x00020000u,
};
enum : uint32_t { WS_EX_TOPMOST = 0x00000008u };

// SetWindowPos.
extern const WindowHandle HWND_TOP;
extern const WindowHandle HWND_TOPMOST;
extern const WindowHandle HWND_NOTOPMOST;
enum : uint32_t {
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOACTIVATE = 0x0010,
    SWP_FRAMECHANGED = 0x0020,
    SWP_SHOWWINDOW = 0x0040,
    SWP_NOCOPYBITS = 0x0100,
};

// Bit 29 of a key message's lParam: Alt was held. Bit 30: the key was down
// before (auto-repeat, key-up); bit 31: the key is being released.
constexpr LParam kAltDownBit = LParam(1) << 29;
constexpr LParam kPreviousDownBit = LParam(1) << 30;
constexpr LParam kReleasedBit = LParam(1) << 31;

// Fixed frame metrics: outer rectangles are derived from client ones with these,
// so the client area is exactly what was asked for.
constexpr int kDialogFrame = 3;
constexpr int kCaption = 19;

inline LParam MakeMouseLParam(int x, int y) {
    return static_cast<LParam>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu));
}

// ---- classes and windows ----
bool RegisterClass(const WindowClass& cls);
bool UnregisterClass(const char* name);
// Sends WM_CREATE (lParam = param) before it returns.
WindowHandle CreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                            int width, int height, void* param);
bool DestroyWindow(WindowHandle window);  // sends WM_DESTROY
bool IsWindow(WindowHandle window);
// Finds a top-level window with this class and title: ours, or another
// instance's (of the same user and display), as a proxy handle.
WindowHandle FindWindow(const char* className, const char* title);
bool ShowWindow(WindowHandle window, int command);  // on a proxy: asks the owner to show and raise its window
int32_t GetWindowLong(WindowHandle window, int index);
int32_t SetWindowLong(WindowHandle window, int index, int32_t value);
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy, uint32_t flags);
bool GetWindowRect(WindowHandle window, Rect* rect);  // screen coordinates, outer
bool GetClientRect(WindowHandle window, Rect* rect);  // (0, 0, client width, client height)
bool ClientToScreen(WindowHandle window, Point* point);
WindowHandle GetDesktopWindow();
bool SetForegroundWindow(WindowHandle window);
WindowHandle SetFocus(WindowHandle window);
bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase);
void BeginPaint(WindowHandle window, PaintStruct* paint);  // validates the window
void EndPaint(WindowHandle window, const PaintStruct* paint);
int GetSystemMetrics(int index);

// ---- messages ----
// Posted messages arrive in order; WM_PAINT is made up only when the queue is
// empty and a window is invalid; WM_QUIT only after every other posted message.
// A button release whose press was taken in the same frame, and everything
// queued after it, waits for the next frame: a quick tap is seen down in one
// frame and released in the next.
bool PeekMessage(Message* msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax, uint32_t remove);
bool TranslateMessage(const Message* msg);  // posts WM_CHAR for the characters typed with a key
LResult DispatchMessage(const Message* msg);
bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
void PostQuitMessage(int exitCode);
LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// ---- icons and cursors ----
IconHandle LoadIcon(int resourceId);      // null when the resource has no image
CursorHandle LoadCursor(int resourceId);  // null when the resource has no image
CursorHandle ArrowCursor();
bool DestroyIcon(IconHandle icon);
bool DestroyCursor(CursorHandle cursor);
CursorHandle SetCursor(CursorHandle cursor);  // null hides the pointer
bool GetCursorPos(Point* point);              // screen coordinates
bool SetCursorPos(int x, int y);              // screen coordinates
bool ClipCursor(const Rect* rect);            // null releases

// ---- presenting ----
// What the caller of a present knows of its pixels: an id (0: none), and
// that they differ from picture `since` (0: none known) only in rows
// [changedY0, changedY1).
struct Picture {
    uint64_t id = 0;
    uint64_t since = 0;
    int changedY0 = 0, changedY1 = 0;
};
// Shows a frame in the window's client area (ARGB rows, pitch in bytes); the
// layer keeps it as the last presented frame. With vsync the present comes no
// sooner than the display's next refresh (Pacing.h).
// A picture the window shows already is not shown again, as long as nothing
// may have spoiled it since (an expose, a resize, a change of placement such
// as a switch between window and full screen, showing or restoring the
// window, InvalidateRect): the window keeps it, and the present is paced all
// the same, so frames keep their rhythm. A picture that differs in a few rows
// from the one the window shows has only those rows shown (and kept).
void PresentPixels(WindowHandle window, const uint32_t* argb, int width, int height, int pitchBytes, bool vsync,
                   const Picture& picture = {});
// The last frame presented to any window (ARGB, row-major); empty before the first.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
Image LastPresented();
// Whether presents keep that copy (true at the start and after ResetForTests).
// Off, LastPresented is empty and a present copies nothing: a program that
// never reads the frame back does not hold a second screenful (3 MiB at
// 1024x768) beside the device's own.
void KeepPresentedFrames(bool keep);

// ---- message box ----
// Always writes "<caption>: <text>" to stderr; shows a box when a display exists.
// A termination signal closes the box as OK does (BoxClose.h).
int MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type);

// ---- frames (test hooks) ----
// A frame is one idle turn of the main loop: each time PeekMessage finds the
// queue empty (or waiting behind a held release) counts one. Before reporting frame k's empty queue the layer runs
// the frame hooks (scripted input for frame k, the fixed-step clock, the exit
// after N frames).
uint64_t FrameCount();
struct FrameHooks {
    int64_t exitAfterFrames = -1;  // post WM_CLOSE to the main window once, when k reaches it
    int64_t fixedStepMs = -1;      // advance the fixed-step clock by this much per frame
    std::string inputScript;       // path of an input script (empty: none)
};
// Installs the hooks; false (with the reason on stderr) when the script is malformed.
bool SetFrameHooks(const FrameHooks& hooks);
// The in-process drivers' hook beside the script: run with frame k right
// after the script's events of frame k, before the clock's step. What it
// feeds (FeedInput) goes through the backend exactly as a script event.
// Empty: none. Kept by SetFrameHooks, forgotten by ResetForTests.
struct ScriptEvent;
using FrameInputHook = std::function<void(uint64_t frame)>;
void SetFrameInputHook(FrameInputHook hook);
void FeedInput(const ScriptEvent& event);

// ---- backends ----
class IWindowBackend;
void SetBackend(std::unique_ptr<IWindowBackend> backend);
IWindowBackend* GetBackend();
// Forgets every window, class and queued message (tests).
void ResetForTests();

}  // namespace platform::win
