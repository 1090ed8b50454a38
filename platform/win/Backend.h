// Window backends and the calls they make into the shared queue.
//
// The queue (Window.h) owns every window's logical state: class, styles, client
// rectangle, visibility, size state, validity. A backend only mirrors that
// state on a native window, reports native events through the input functions
// below, and answers questions about the desktop and the pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Window.h"

namespace platform::win {

// Pixel formats of display modes (our own ids; the device layer maps them).
enum class DisplayFormat : uint32_t { Unknown = 0, X8R8G8B8 = 1, R5G6B5 = 2 };

struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    DisplayFormat format = DisplayFormat::Unknown;
};
inline bool operator==(const DisplayMode& a, const DisplayMode& b) {
    return a.width == b.width && a.height == b.height && a.format == b.format;
}

enum class SizeState : uint32_t {
    Restored = SIZE_RESTORED,
    Minimized = SIZE_MINIMIZED,
    Maximized = SIZE_MAXIMIZED,
};

// What a native window should look like.
struct WindowPlacement {
    Rect client;            // client area, screen coordinates
    uint32_t style = 0;     // WS_*
    uint32_t exStyle = 0;   // WS_EX_*
    bool visible = false;
    SizeState sizeState = SizeState::Restored;

    bool Captioned() const { return (style & WS_CAPTION) == WS_CAPTION; }
    bool Topmost() const { return (exStyle & WS_EX_TOPMOST) != 0; }
    int32_t Width() const { return client.right - client.left; }
    int32_t Height() const { return client.bottom - client.top; }
};

// Outer rectangle of a client rectangle for a style, and back, with the fixed
// frame metrics (a captioned window: 3 pixels of frame each side, 19 of caption).
Rect OuterFromClient(const Rect& client, uint32_t style);
Rect ClientFromOuter(const Rect& outer, uint32_t style);

// A window of another running instance (FindWindow's proxy handle).
class IInstanceProxy {
public:
    virtual ~IInstanceProxy() = default;
    // Sends a request ("show": restore and raise your window). False when the peer is gone.
    virtual bool Send(const char* request) = 0;
};

class IWindowBackend {
public:
    virtual ~IWindowBackend() = default;
    virtual const char* Name() const = 0;

    // ---- windows (window is the layer's handle; the backend keys its native window on it) ----
    // Called inside CreateWindowEx before WM_CREATE; false fails the creation.
    virtual bool CreateNative(WindowHandle window, const char* title, const WindowPlacement& placement) = 0;
    virtual void DestroyNative(WindowHandle window) = 0;
    // Mirrors rectangle, styles (caption, topmost), visibility and size state.
    virtual void ApplyPlacement(WindowHandle window, const WindowPlacement& placement) = 0;
    // ShowWindow with a showing command (SW_SHOWNORMAL, SW_SHOW, SW_RESTORE) after the
    // state was applied: activate as the native system does (at once or by a later event).
    virtual void Activate(WindowHandle window) = 0;
    virtual void Raise(WindowHandle window) = 0;  // SetForegroundWindow
    virtual void SetIcon(WindowHandle window, IconHandle icon, bool big) = 0;
    // Native events -> input functions below. Called by PeekMessage.
    virtual void Pump() = 0;

    // ---- desktop ----
    virtual DisplayMode DesktopMode() = 0;
    // Every mode the display offers (the desktop mode included), smallest first.
    virtual std::vector<DisplayMode> Modes() = 0;

    // ---- pointer (screen coordinates) ----
    virtual Point PointerPosition() = 0;
    virtual void WarpPointer(Point screen) = 0;  // SetCursorPos
    // Scripted or test input moved the pointer: report this position until the
    // native pointer moves (no native warp, so no native motion event follows).
    virtual void NotePointer(Point screen) = 0;
    virtual void ClipPointer(const Rect* screen) = 0;   // null releases
    virtual void ApplyCursor(CursorHandle cursor) = 0;  // null hides the pointer
    // DestroyCursor is freeing a cursor LoadCursor made (no longer the one applied):
    // release whatever native cursor was made for it.
    virtual void ForgetCursor(CursorHandle cursor) { (void)cursor; }

    // ---- output ----
    // The display's refresh rate in Hz; 0 when it does not say.
    virtual int RefreshRate() { return 0; }
    // True when Present with vsync itself waits for the display's refresh;
    // otherwise the layer paces such presents (Pacing.h).
    virtual bool WaitsForRefresh(WindowHandle window) {
        (void)window;
        return false;
    }
    // Shows the frame in the window; only rows [changedY0, changedY1) differ
    // from the frame it showed before (all rows when the window may not show
    // that one any more: the layer knows).
    virtual void Present(WindowHandle window, const uint32_t* argb, int width, int height, int pitchBytes, bool vsync,
                         int changedY0, int changedY1) = 0;
    // Shows a box when there is someone to see it (the text already went to stderr).
    virtual void ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) = 0;

    // ---- single instance ----
    // Another running instance's top-level window of this class and title, or null.
    virtual std::unique_ptr<IInstanceProxy> FindOtherInstance(const char* className, const char* title) = 0;

    // ---- call records (tests) ----
    virtual bool WantsTrace() const { return false; }
    virtual void Trace(const char* call, const std::string& args) { (void)call, (void)args; }
};

// ---- input, shared by native translation, scripted input and the headless test API ----
enum class MouseButton : int { Left = 0, Right = 1, Middle = 2 };
enum class Click {
    Auto,    // the layer decides: a second press of the same button within 500 ms and 4 pixels is a double click
    Single,  // a plain press
    Double,  // the second press of a double click (WM_xBUTTONDBLCLK when the class has CS_DBLCLKS)
};

struct KeyEvent {
    uint8_t vk = 0;
    bool down = true;
    bool repeat = false;        // auto-repeat of a held key
    bool alt = false;           // Alt held (without Ctrl): WM_SYSKEY* with lParam bit 29
    std::u16string_view text;   // characters typed with a key-down (UTF-16)
};

namespace input {
// Pointer at client point (x, y). Over the client: posts WM_MOUSEMOVE (WM_SETCURSOR
// is sent when it is taken from the queue). Outside: nothing.
void MouseMove(WindowHandle window, int x, int y);
// A press or release at client point (x, y); outside the client nothing is delivered.
void Button(WindowHandle window, MouseButton button, bool down, int x, int y, Click click = Click::Auto);
// Posts the key message; a key-down carries up to 4 UTF-16 units of its text, the
// rest follows as characters without a key.
void Key(WindowHandle window, const KeyEvent& key);
// Characters without a key (input methods): a layer-private message that only
// TranslateMessage turns into WM_CHAR.
void Text(WindowHandle window, std::u16string_view text);
void Activate(bool active);                            // WM_ACTIVATEAPP to every window on a change
void SetSizeState(WindowHandle window, SizeState state);  // WM_SIZE on a change
void ClientResized(WindowHandle window, int width, int height);  // WM_SIZE on a change
void ClientMoved(WindowHandle window, int x, int y);   // screen position of the client origin
void Close(WindowHandle window);                       // the close button: posts WM_CLOSE
void Expose(WindowHandle window);                      // needs painting
}  // namespace input

// ---- simulated input: the headless test API and the input script (every backend) ----
// Goes to the input window (the focus window, else the main window) through the
// input functions above, exactly as native events do.
namespace simulate {
void MoveMouse(int x, int y);  // client coordinates of the input window
void Press(MouseButton button);
void Release(MouseButton button);
void DoubleClick(MouseButton button);  // the second press of a double click
void KeyDown(uint8_t vk, std::u16string_view text = {});  // Alt (18) held makes WM_SYSKEY*
void KeyUp(uint8_t vk);
void AltEnter();  // Alt down, Enter down, Enter up, Alt up
void Focus(bool on);
void Minimize();
void Restore();
void Close();
}  // namespace simulate

// Window queries for backends.
WindowHandle MainWindow();   // the first created top-level window still alive, or null
WindowHandle InputWindow();  // the focus window, else the main window
bool GetPlacement(WindowHandle window, WindowPlacement* placement);
const std::string* WindowTitle(WindowHandle window);
const std::string* WindowClassName(WindowHandle window);

// Async-signal safe: asks the queue to post WM_CLOSE to the main window at its next look.
void RequestCloseFromSignal();

}  // namespace platform::win
