// State shared by the queue's source files (not for use outside platform/win).
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/Clock.h"
#include "platform/win/Backend.h"
#include "platform/win/InputScript.h"
#include "platform/win/Pacing.h"
#include "platform/win/Resources.h"

namespace platform::win {

// Characters without a key; only TranslateMessage turns it into WM_CHAR and
// DispatchMessage never hands it to a window procedure.
constexpr uint32_t kTextMessage = 0x03F0;

struct WindowObj {
    enum class Kind { Window, Desktop, Proxy, Marker };
    explicit WindowObj(Kind k) : kind(k) {}

    Kind kind;
    bool alive = true;
    bool destroying = false;
    uint64_t serial = 0;
    std::string className;
    std::string title;
    WindowProc proc = nullptr;
    uint32_t classStyle = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Rect client;  // screen coordinates
    bool visible = false;
    SizeState sizeState = SizeState::Restored;
    bool invalid = false;
    // The picture the native window shows (PresentPixels' id) and its size, 0
    // when none is known to be there: whatever may spoil what it shows forgets it.
    uint64_t shownPicture = 0;
    int shownWidth = 0, shownHeight = 0;
    IconHandle icons[2] = {nullptr, nullptr};
    std::unique_ptr<IInstanceProxy> proxy;

    // Needs painting: WM_PAINT, and the next present is shown whatever its picture.
    void Invalidate() {
        invalid = true;
        shownPicture = 0;
    }

    WindowPlacement Placement() const {
        WindowPlacement p;
        p.client = client;
        p.style = style;
        p.exStyle = exStyle;
        p.visible = visible;
        p.sizeState = sizeState;
        return p;
    }
};

// A loaded icon or cursor: its resource id and the picture the finder gave
// (Resources.h); the pixels belong to the finder.
struct IconObj {
    int id = 0;
    bool shared = false;
    ResourceImage image;
};

struct CursorObj {
    int id = 0;  // 0: the system arrow
    bool shared = false;
    ResourceImage image;  // no pixels: the system arrow
};

struct QueuedMessage {
    Message msg;
    bool fromInput = false;  // a pointer move of the input path: WM_SETCURSOR precedes it
};

struct ClickMemory {
    bool valid = false;
    WindowHandle window = nullptr;
    MouseButton button = MouseButton::Left;
    uint32_t time = 0;
    int x = 0, y = 0;
};

struct SimulatedInput {
    int x = 0, y = 0;  // client coordinates of the last simulated move
    bool alt = false;
    bool ctrl = false;
    bool held[256] = {};  // keys down, for auto-repeat
};

struct RegisteredClass {
    std::string name;
    uint32_t style = 0;
    WindowProc proc = nullptr;
    IconHandle icon = nullptr;
    CursorHandle cursor = nullptr;
};

struct Layer {
    std::unique_ptr<IWindowBackend> backend;
    std::map<std::string, RegisteredClass> classes;
    std::vector<std::unique_ptr<WindowObj>> windows;  // destroyed ones stay as dead entries
    uint64_t nextSerial = 1;
    std::deque<QueuedMessage> queue;
    bool quitPosted = false;
    int quitCode = 0;
    WindowHandle main = nullptr;
    WindowHandle focus = nullptr;
    bool active = false;
    CursorHandle cursor = nullptr;
    bool clipped = false;
    Rect clip;
    Image last;
    uint64_t lastPicture = 0;  // the id of last's pixels (0: none)
    bool keepLast = true;      // KeepPresentedFrames

    // Input.
    Point pointer;  // screen position of the last pointer event (Message.pt)
    WParam buttonsHeld = 0;
    ClickMemory lastPress;
    // Buttons (bit 0 left, 1 right, 2 middle) whose press or double-click was
    // taken from the queue in the current frame: their release waits for the
    // next frame, so that the frame's update sees the button down.
    uint32_t pressedThisFrame = 0;
    SimulatedInput simulated;

    // Frames and hooks.
    uint64_t frames = 0;
    bool hooksRan = false;  // the hooks of frame `frames` have run
    FrameHooks hooks;
    FrameInputHook inputHook;
    std::vector<ScriptEvent> script;
    size_t scriptNext = 0;
    bool closePosted = false;
    std::unique_ptr<FakeClock> clock;
    IClockSource* previousClock = nullptr;

    // Presents with vertical sync (Pacing.h).
    bool pacing = false;
    PresentPacer pacer;
};

Layer& L();
IWindowBackend& Backend();
// A live window of kind Window (not the desktop, a proxy or a marker), else null.
WindowObj* Live(WindowHandle window);
void Post(const Message& msg, bool fromInput = false);
// Sends WM_SIZE with the window's size state and client size.
void SendSize(WindowObj* w);
Message MakeMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Mirrors the window's placement on its native window, which may lose its picture then.
void ApplyPlacement(WindowObj* w);
void FeedScriptEvent(const ScriptEvent& event);
// Forgets every window, class, message and hook and releases the backend.
void ShutdownLayer();
std::string DescribeWindow(WindowHandle window);
// A cursor LoadCursor answered and DestroyCursor has not freed (Resources.cpp).
bool IsLoadedCursor(CursorHandle cursor);

}  // namespace platform::win
