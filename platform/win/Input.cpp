// Input and window events in Win32 form. Native events (SDL), the headless
// test API and the input script all come through here, so every backend packs
// its messages the same way.
#include <algorithm>
#include <cstdlib>

#include "platform/sys/Clock.h"
#include "platform/win/Internal.h"
#include "platform/win/Keys.h"

namespace platform::win {

namespace {

constexpr uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

// A client 100 wide takes x from 0 to 99; the right and bottom edges lie outside, and an empty
// client holds no point.
bool Inside(const WindowObj* w, int x, int y) {
    return x >= 0 && y >= 0 && x < w->client.right - w->client.left && y < w->client.bottom - w->client.top;
}

WParam ButtonBit(MouseButton button) {
    switch (button) {
        case MouseButton::Left:
            return MK_LBUTTON;
        case MouseButton::Right:
            return MK_RBUTTON;
        case MouseButton::Middle:
            return MK_MBUTTON;
    }
    return 0;
}

// Down, up and double-click ids per button.
uint32_t ButtonMessage(MouseButton button, int which) {
    static const uint32_t ids[3][3] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
                                       {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
                                       {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK}};
    // The column is 0 for down, 1 for up and 2 for double click; the rows rely on MouseButton's
    // values 0 to 2.
    return ids[static_cast<int>(button)][which];
}

// At most `max` units of text, never splitting a surrogate pair.
size_t ChunkLength(std::u16string_view text, size_t max) {
    size_t n = std::min(text.size(), max);
    // With max 4, three letters followed by a surrogate pair give 3, so the pair goes whole into
    // the next chunk.
    if (n == max && n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    // Non-empty text yields at least one unit, or the loop in Text would not end.
    return n == 0 ? std::min<size_t>(text.size(), 1) : n;
}

}  // namespace

namespace input {

void MouseMove(WindowHandle window, int x, int y) {
    Layer& l = L();
    WindowObj* w = Live(window);
    if (!w) return;
    // Stored before the inside test, so the pointer is also known while it is off the client.
    l.pointer = Point{w->client.left + x, w->client.top + y};
    if (!Inside(w, x, y)) return;
    Post(MakeMessage(window, WM_MOUSEMOVE, l.buttonsHeld, MakeMouseLParam(x, y)), true);
}

void Button(WindowHandle window, MouseButton button, bool down, int x, int y, Click click) {
    Layer& l = L();
    // The held mask changes before any early return, so a button released outside the client or
    // after its window died does not stay set.
    if (down)
        l.buttonsHeld |= ButtonBit(button);
    else
        l.buttonsHeld &= ~ButtonBit(button);
    WindowObj* w = Live(window);
    if (!w) return;
    l.pointer = Point{w->client.left + x, w->client.top + y};
    if (!Inside(w, x, y)) {
        // Not ours: it went to whatever lies under the pointer.
        if (down) l.lastPress.valid = false;
        return;
    }
    if (!down) {
        Post(MakeMessage(window, ButtonMessage(button, 1), l.buttonsHeld, MakeMouseLParam(x, y)));
        return;
    }
    const uint32_t now = Milliseconds();
    bool isDouble = click == Click::Double;
    if (click == Click::Auto) {
        const ClickMemory& last = l.lastPress;
        // After a press at (10, 10), one at (14, 6) 500 ms later still makes a double click; x 15
        // or 501 ms does not.
        isDouble = last.valid && last.window == window && last.button == button && now - last.time <= kDoubleClickMs &&
                   std::abs(x - last.x) <= kDoubleClickDistance && std::abs(y - last.y) <= kDoubleClickDistance;
    }
    // The press after a double click starts a new pair.
    if (isDouble)
        l.lastPress.valid = false;
    else
        l.lastPress = ClickMemory{true, window, button, now, x, y};
    // A class without CS_DBLCLKS gets a plain down message, yet the pair is used up all the same,
    // so a third quick press counts as a first one.
    const bool asDouble = isDouble && (w->classStyle & CS_DBLCLKS);
    Post(MakeMessage(window, ButtonMessage(button, asDouble ? 2 : 0), l.buttonsHeld, MakeMouseLParam(x, y)));
}

void Key(WindowHandle window, const KeyEvent& key) {
    if (!Live(window)) return;
    const uint32_t id = key.down ? (key.alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (key.alt ? WM_SYSKEYUP : WM_KEYUP);
    LParam lParam = 1;  // repeat count
    if (key.alt) lParam |= kAltDownBit;
    // A release reports the key as previously down, just as a repeat does; only kReleasedBit tells
    // the two apart in lParam.
    if (key.repeat || !key.down) lParam |= kPreviousDownBit;
    if (!key.down) lParam |= kReleasedBit;
    Message m = MakeMessage(window, id, key.vk, lParam);
    std::u16string_view rest;
    if (key.down && !key.text.empty()) {
        // Six units of text travel as four in the key message and two in a text message posted
        // after it.
        const size_t n = ChunkLength(key.text, 4);
        std::copy(key.text.begin(), key.text.begin() + static_cast<std::ptrdiff_t>(n), m.chars);
        m.charCount = static_cast<uint8_t>(n);
        rest = key.text.substr(n);
    }
    Post(m);
    if (!rest.empty()) Text(window, rest);
}

void Text(WindowHandle window, std::u16string_view text) {
    if (!Live(window)) return;
    while (!text.empty()) {
        const size_t n = ChunkLength(text, 4);
        Message m = MakeMessage(window, kTextMessage, 0, 1);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), m.chars);
        m.charCount = static_cast<uint8_t>(n);
        Post(m);
        text.remove_prefix(n);
    }
}

void Activate(bool active) {
    Layer& l = L();
    if (l.active == active) return;
    l.active = active;
    // Handlers run inside SendMessage and may create or destroy windows, so the targets are
    // collected first rather than walking l.windows while it can change.
    std::vector<WindowHandle> targets;
    for (auto& w : l.windows)
        if (w->alive && w->kind == WindowObj::Kind::Window) targets.push_back(w.get());
    for (WindowHandle target : targets) SendMessage(target, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}


void SetSizeState(WindowHandle window, SizeState state) {
    WindowObj* w = Live(window);
    if (!w || w->sizeState == state) return;
    w->sizeState = state;
    if (state != SizeState::Minimized) w->Invalidate();
    SendSize(w);
}

void ClientResized(WindowHandle window, int width, int height) {
    WindowObj* w = Live(window);
    if (!w) return;
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Negative sizes have become 0 by now. A repeated report of the same size stops here and
    // causes neither a repaint nor a WM_SIZE.
    if (w->client.right - w->client.left == width && w->client.bottom - w->client.top == height) return;
    w->client.right = w->client.left + width;
    w->client.bottom = w->client.top + height;
    w->Invalidate();
    SendSize(w);
}

void ClientMoved(WindowHandle window, int x, int y) {
    WindowObj* w = Live(window);
    if (!w) return;
    // The size is read before the rectangle is overwritten; a move keeps it, sends no message and
    // asks for no repaint.
    const int32_t width = w->client.right - w->client.left, height = w->client.bottom - w->client.top;
    w->client = Rect{x, y, x + width, y + height};
}

void Close(WindowHandle window) {
    // Posted rather than sent, so the program meets the request when it takes messages from its
    // queue.
    if (Live(window)) PostMessage(window, WM_CLOSE, 0, 0);
}

void Expose(WindowHandle window) {
    if (WindowObj* w = Live(window)) w->Invalidate();
}

}  // namespace input

namespace simulate {

void MoveMouse(int x, int y) {
    Layer& l = L();
    // Kept for Press, Release and DoubleClick, which carry no position of their own.
    l.simulated.x = x;
    l.simulated.y = y;
    WindowHandle target = InputWindow();
    WindowObj* w = Live(target);
    // Without a live input window the coordinates are taken as screen ones.
    const Point screen = w ? Point{w->client.left + x, w->client.top + y} : Point{x, y};
    Backend().NotePointer(screen);
    // input::MouseMove sets this too, but returns before doing so when there is no live window.
    l.pointer = screen;
    input::MouseMove(target, x, y);
}

void Press(MouseButton button) {
    const SimulatedInput& s = L().simulated;
    input::Button(InputWindow(), button, true, s.x, s.y, Click::Auto);
}

void Release(MouseButton button) {
    const SimulatedInput& s = L().simulated;
    input::Button(InputWindow(), button, false, s.x, s.y, Click::Single);
}

void DoubleClick(MouseButton button) {
    const SimulatedInput& s = L().simulated;
    input::Button(InputWindow(), button, true, s.x, s.y, Click::Double);
}

void KeyDown(uint8_t vk, std::u16string_view text) {
    SimulatedInput& s = L().simulated;
    // Alt and Ctrl are updated before key.alt is worked out, so the Alt press itself counts as Alt
    // held and goes out as WM_SYSKEYDOWN when Ctrl is up.
    if (vk == VK_MENU) s.alt = true;
    if (vk == VK_CONTROL) s.ctrl = true;
    KeyEvent key;
    key.vk = vk;
    key.down = true;
    // Read before held is set below: the first press is no repeat, a second without a release is.
    key.repeat = s.held[vk];
    key.alt = s.alt && !s.ctrl;
    key.text = text;
    s.held[vk] = true;
    input::Key(InputWindow(), key);
}

void KeyUp(uint8_t vk) {
    SimulatedInput& s = L().simulated;
    // Cleared first, so the release of Alt itself goes out as WM_KEYUP.
    if (vk == VK_MENU) s.alt = false;
    if (vk == VK_CONTROL) s.ctrl = false;
    s.held[vk] = false;
    KeyEvent key;
    key.vk = vk;
    key.down = false;
    key.alt = s.alt && !s.ctrl;
    input::Key(InputWindow(), key);
}

void AltEnter() {
    // With Ctrl up this gives WM_SYSKEYDOWN twice, WM_SYSKEYUP for Enter and WM_KEYUP for Alt.
    KeyDown(VK_MENU);
    KeyDown(VK_RETURN);
    KeyUp(VK_RETURN);
    KeyUp(VK_MENU);
}

void Focus(bool on) { input::Activate(on); }

void Minimize() { input::SetSizeState(InputWindow(), SizeState::Minimized); }

void Restore() { input::SetSizeState(InputWindow(), SizeState::Restored); }

void Close() { input::Close(InputWindow()); }

}  // namespace simulate

void FeedScriptEvent(const ScriptEvent& event) {
    using Kind = ScriptEvent::Kind;
    // An out-of-range button is clamped, -1 to Left and 7 to Middle, as ButtonMessage uses the
    // value as a table index.
    const auto button = static_cast<MouseButton>(std::min(std::max(event.button, 0), 2));
    switch (event.kind) {
        case Kind::Move:
            simulate::MoveMouse(event.x, event.y);
            break;
        case Kind::Down:
            simulate::Press(button);
            break;
        case Kind::Up:
            simulate::Release(button);
            break;
        case Kind::DoubleClick:
            simulate::DoubleClick(button);
            break;
        case Kind::KeyDown:
            simulate::KeyDown(static_cast<uint8_t>(event.vk), event.text);
            break;
        case Kind::KeyUp:
            simulate::KeyUp(static_cast<uint8_t>(event.vk));
            break;
        case Kind::AltEnter:
            simulate::AltEnter();
            break;
        case Kind::Focus:
            simulate::Focus(event.on);
            break;
        case Kind::Minimize:
            simulate::Minimize();
            break;
        case Kind::Restore:
            simulate::Restore();
            break;
        case Kind::Close:
            simulate::Close();
            break;
    }
}

}  // namespace platform::win
