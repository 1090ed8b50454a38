#include "gfx/Gfx.h"

namespace {
platform::win::WindowHandle g_window = nullptr;
GfxFactory g_factory = nullptr;
}  // namespace

Gfx* SingletonFactory<Gfx>::Make() { return g_factory ? g_factory() : CreateGfxDX8(); }

void SetGfxFactory(GfxFactory factory) { g_factory = factory; }

Gfx::Gfx() = default;

Gfx::~Gfx() = default;

platform::win::WindowHandle Gfx::GetWindowHandle() { return g_window; }

void Gfx::AttachWindow(platform::win::WindowHandle window, platform::win::Rect* windowedRect,
                       platform::win::Rect* fullscreenRect, uint32_t windowedStyle, uint32_t fullscreenStyle) {
    g_window = window;
    windowedRect_ = windowedRect;
    fullscreenRect_ = fullscreenRect;
    windowedStyle_ = windowedStyle;
    fullscreenStyle_ = fullscreenStyle;
}

void Gfx::ShowCursor() {
    cursorShown_ = true;
    // Without a cursor model yet, the system cursor is the only pointer.
    platform::win::SetCursor(systemCursor_ ? platform::win::ArrowCursor() : nullptr);
}

void Gfx::HideCursor() {
    cursorShown_ = false;
    platform::win::SetCursor(nullptr);
}

void Gfx::SetFullscreen(bool fullscreen) {
    if (windowed_ != fullscreen) return;
    windowed_ = !fullscreen;
    if (fullscreenRect_) ResetDevice();
}

void Gfx::GetScreenSize(int32_t* width, int32_t* height) const {
    if (width) *width = screenWidth_;
    if (height) *height = screenHeight_;
}
