#include "gfx/Gfx_DX8.h"

#include <vector>

#include "core/StandIn.h"

using namespace platform::win;

Gfx* CreateGfxDX8() { return new Gfx_DX8(); }

Gfx_DX8::Gfx_DX8() = default;

Gfx_DX8::~Gfx_DX8() = default;

bool Gfx_DX8::Init(int32_t width, int32_t height, bool windowed, int32_t, bool verticalSync, bool) {
    screenWidth_ = width;
    screenHeight_ = height;
    windowed_ = windowed;
    verticalSync_ = verticalSync;
    PlaceWindow();
    return true;
}

void Gfx_DX8::ResetDevice() {
    StandInRecord("Gfx::ResetDevice");
    PlaceWindow();
}

// Windowed: a captioned window with the screen size as client area, centred on
// the desktop. Full screen: a topmost popup covering the desktop.
void Gfx_DX8::PlaceWindow() {
    WindowHandle window = GetWindowHandle();
    if (!window || !fullscreenRect_) return;
    const bool useWindowed = windowed_;
    const Rect rect = useWindowed ? (windowedRect_ ? *windowedRect_ : Rect{}) : *fullscreenRect_;
    const uint32_t style = useWindowed ? windowedStyle_ : fullscreenStyle_;
    SetWindowLong(window, GWL_STYLE, static_cast<int32_t>(style | WS_VISIBLE));
    const int32_t exStyle = GetWindowLong(window, GWL_EXSTYLE);
    if (useWindowed) {
        const int outerW = screenWidth_ + 2 * GetSystemMetrics(SM_CXDLGFRAME);
        const int outerH = screenHeight_ + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
        const int x = (GetSystemMetrics(SM_CXSCREEN) - outerW) / 2;
        const int y = (GetSystemMetrics(SM_CYSCREEN) - outerH) / 2;
        SetWindowLong(window, GWL_EXSTYLE, exStyle & ~static_cast<int32_t>(WS_EX_TOPMOST));
        SetWindowPos(window, HWND_NOTOPMOST, x, y, outerW, outerH, SWP_FRAMECHANGED);
        SetWindowPos(window, HWND_NOTOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_FRAMECHANGED);
    } else {
        SetWindowLong(window, GWL_EXSTYLE, exStyle | static_cast<int32_t>(WS_EX_TOPMOST));
        SetWindowPos(window, HWND_TOPMOST, 0, 0, rect.right, rect.bottom, SWP_NOCOPYBITS);
        SetForegroundWindow(window);
    }
    ClipCursorToScreen();
}

void Gfx_DX8::Render() {
    WindowHandle window = GetWindowHandle();
    if (!window) return;
    Rect client;
    GetClientRect(window, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return;
    std::vector<uint32_t> black(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000u);
    PresentPixels(window, black.data(), w, h, w * 4, verticalSync_ && !windowed_);
}

void Gfx_DX8::ClipCursorToScreen() {
    if (windowed_) {
        ClipCursor(nullptr);
        return;
    }
    Rect desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    ClipCursor(&desktop);
}

void Gfx_DX8::ReleaseCursorClip() { ClipCursor(nullptr); }
