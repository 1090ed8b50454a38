/*
 * Turns window messages into button and pointer state that the game polls. HandleMessage records
 * presses, releases and double clicks as they arrive, the button queries read those flags during
 * the frame, and EndFrame copies the held state into previous_ and clears the one-frame flags, so
 * it must run after the frame's queries. Positions are kept in game space: ToScreen maps client
 * coordinates in, and ToWindow maps them back out for the system cursor.
 */
#include "core/Mouse.h"

using namespace platform::win;

namespace {
WindowHandle g_pointerWindow = nullptr;
ModelHitTest g_modelHitTest = nullptr;
}  // namespace

void SetPointerWindow(WindowHandle window) { g_pointerWindow = window; }

WindowHandle GetPointerWindow() { return g_pointerWindow; }

void SetModelHitTest(ModelHitTest test) { g_modelHitTest = test; }

Mouse* SingletonFactory<Mouse>::Make() { return new WinMouse(); }

int32_t Mouse::GetPointer(int32_t) const { return 0; }

bool Mouse::IsPointerActive(int32_t) const { return true; }

// The result is a pointer id, not a truth value: a hit gives 0, which tests as false.
int32_t Mouse::PointerInRect(const math::rect& r) const { return r.Contains(GetPosition()) ? 0 : -1; }

int32_t Mouse::PointerOnModel(Model* model) const {
    return model && g_modelHitTest && g_modelHitTest(model, GetPosition()) ? 0 : -1;
}

std::vector<int32_t> Mouse::GetPointers() const { return {0}; }

std::vector<int32_t> Mouse::GetNewPointers() const { return {}; }

// The cast is unchecked and relies on Make above creating a WinMouse.
WinMouse* GetWinMouse() { return static_cast<WinMouse*>(Mouse::Instance()); }

void WinMouse::Init(WindowHandle window, int32_t width, int32_t height) {
    window_ = window;
    width_ = width;
    height_ = height;
}

bool WinMouse::IsButtonDown(int b) const { return Valid(b) && down_[b]; }
bool WinMouse::IsClicked(int b) const { return Valid(b) && clicked_[b]; }
bool WinMouse::IsDoubleClicked(int b) const { return Valid(b) && doubleClicked_[b]; }
// Not the plain opposite of IsButtonDown: an index out of range gives false from both.
bool WinMouse::IsButtonUp(int b) const { return Valid(b) && !down_[b]; }
// Compares with the state at the last EndFrame. A button pressed and let go between two EndFrame
// calls shows as neither pressed nor released, only as clicked.
bool WinMouse::IsButtonPressed(int b) const { return Valid(b) && down_[b] && !previous_[b]; }
bool WinMouse::IsButtonReleased(int b) const { return Valid(b) && previous_[b] && !down_[b]; }

math::vector2 WinMouse::GetPosition() const {
    return InAllowedArea(position_) ? position_ : math::vector2(0.0f, 0.0f);
}

void WinMouse::SetPosition(const math::vector2& position) {
    // The stored position is exactly what was asked for; only the system cursor gets the clamped
    // whole-pixel point. A later move message replaces it through OnMove.
    position_ = position;
    Point client = ToWindow(position);
    ClientToScreen(g_pointerWindow, &client);
    SetCursorPos(client.x, client.y);
}

void WinMouse::OnMove(const Point& client) { position_ = ToScreen(client); }

void WinMouse::EndFrame() {
    ++frames_;
    for (int b = 0; b < kButtons; ++b) {
        // HandleMessage leaves down_ alone on a double click, so the button starts to count as
        // held here. This must come before the copy to previous_: with both true, the next frame
        // sees a held button and not a new press.
        if (doubleClicked_[b] && !releasedAfterDouble_[b]) down_[b] = true;
        clicked_[b] = false;
        doubleClicked_[b] = false;
        releasedAfterDouble_[b] = false;
        previous_[b] = down_[b];
    }
}

void WinMouse::SetScreenTransform(float scaleX, float scaleY, float offsetX, float offsetY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    offsetX_ = offsetX;
    offsetY_ = offsetY;
}

math::vector2 WinMouse::ToScreen(const Point& client) const {
    // The offset is in client pixels and comes off before scaling: with offset 10 and scale 2,
    // client x 110 gives 200, and ToWindow turns 200 back into 110.
    return math::vector2((static_cast<float>(client.x) - offsetX_) * scaleX_,
                         (static_cast<float>(client.y) - offsetY_) * scaleY_);
}

namespace {
// A window coordinate within [0, extent - 1]; no number gives 0.
int32_t ClampToWindow(float v, int32_t extent) {
    // Written as a negated test because every comparison with NaN is false, so NaN ends here too.
    if (!(v > 0.0f)) return 0;
    const auto last = static_cast<float>(extent - 1);
    // Comparing before the cast keeps huge or infinite values away from the integer conversion.
    // With extent 800, 900.0 gives 799 and 12.7 gives 12.
    return v >= last ? extent - 1 : static_cast<int32_t>(v);
}
}  // namespace

Point WinMouse::ToWindow(const math::vector2& p) const {
    // The pointer's window bounds the point; without one, what a mouse
    // message carries (16 bits a coordinate).
    int32_t width = 0x10000;
    int32_t height = 0x10000;
    Rect client;
    // An empty client area is treated like no window, so the extent is at least 1 and the upper
    // bound never goes negative.
    if (g_pointerWindow && GetClientRect(g_pointerWindow, &client) && client.right > 0 && client.bottom > 0) {
        width = client.right;
        height = client.bottom;
    }
    Point out;
    out.x = ClampToWindow(p.x / scaleX_ + offsetX_, width);
    out.y = ClampToWindow(p.y / scaleY_ + offsetY_, height);
    return out;
}

bool WinMouse::InAllowedArea(const math::vector2& point) const {
    if (allowed_.empty()) return true;
    for (const math::rect& r : allowed_)
        if (r.Contains(point)) return true;
    return false;
}

namespace {
enum ButtonEvent { kDown, kUp, kDouble };
struct ButtonMessage {
    uint32_t message;
    int button;
    ButtonEvent event;
};
constexpr ButtonMessage kButtonMessages[] = {
    {WM_LBUTTONDOWN, 0, kDown}, {WM_RBUTTONDOWN, 1, kDown}, {WM_MBUTTONDOWN, 2, kDown},
    {WM_LBUTTONUP, 0, kUp},     {WM_RBUTTONUP, 1, kUp},     {WM_MBUTTONUP, 2, kUp},
    {WM_LBUTTONDBLCLK, 0, kDouble}, {WM_RBUTTONDBLCLK, 1, kDouble}, {WM_MBUTTONDBLCLK, 2, kDouble},
};
}  // namespace

bool WinMouse::HandleMessage(WindowHandle window, uint32_t message, WParam, LParam lParam) {
    if (!enabled_) return true;
    if (message == WM_MOUSEMOVE) {
        // Both halves are read unsigned, as the message packs them.
        Point client;
        // The low half is x and the high half is y: 0x00500064 gives x 100, y 80.
        client.x = static_cast<int32_t>(static_cast<uint32_t>(lParam) & 0xFFFFu);
        client.y = static_cast<int32_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFFu);
        OnMove(client);
        return false;
    }
    for (const ButtonMessage& m : kButtonMessages) {
        if (m.message != message) continue;
        const int b = m.button;
        switch (m.event) {
            case kDown:
                down_[b] = true;
                ++presses_[b];
                SetFocus(window);
                break;
            case kUp:
                // A release whose press was not recorded here, such as one begun over another
                // window, makes no click.
                if (down_[b]) {
                    clicked_[b] = true;
                } else if (doubleClicked_[b]) {
                    // Released after this frame's double click: a click, and
                    // the button is not held at the end of the frame.
                    clicked_[b] = true;
                    releasedAfterDouble_[b] = true;
                }
                down_[b] = false;
                break;
            case kDouble:
                // Windows sends the double-click message in place of the second button-down
                // message, so the press is counted here as well.
                ++presses_[b];
                doubleClicked_[b] = true;
                releasedAfterDouble_[b] = false;
                break;
        }
        return false;
    }
    return true;
}
