// The renderer as the rest of the program sees it. One renderer exists,
// reached through Singleton<Gfx>::Instance; it binds the game window and
// switches between windowed and full-screen display.
#pragma once

#include <cstdint>

#include "core/Singleton.h"
#include "platform/win/Window.h"

class Gfx;
class TransformNode;

// Singleton<Gfx> creates the renderer through the game's factory.
template <>
struct SingletonFactory<Gfx> {
    static Gfx* Make();
};
using GfxFactory = Gfx* (*)();
// Replaces the factory (tests use a recording renderer); null restores CreateGfxDX8.
void SetGfxFactory(GfxFactory factory);
Gfx* CreateGfxDX8();

class Gfx : public Singleton<Gfx> {
public:
    Gfx();
    virtual ~Gfx();

    // The main window (process-wide; null until attached).
    static platform::win::WindowHandle GetWindowHandle();

    virtual void AttachWindow(platform::win::WindowHandle window, platform::win::Rect* windowedRect,
                              platform::win::Rect* fullscreenRect, uint32_t windowedStyle, uint32_t fullscreenStyle);
    virtual bool Init(int32_t width, int32_t height, bool windowed, int32_t bits, bool verticalSync,
                      bool depthBuffer) = 0;
    virtual void Render() = 0;
    virtual void UpdateAnimatedSprites() {}
    virtual void ClipCursorToScreen() = 0;
    virtual void ReleaseCursorClip() = 0;
    virtual void ResetDevice() = 0;

    bool IsCursorShown() const { return cursorShown_; }
    virtual void ShowCursor();
    virtual void HideCursor();
    virtual void Pause() { paused_ = true; }
    virtual void Resume() { paused_ = false; }
    bool IsPaused() const { return paused_; }

    bool IsWindowed() const { return windowed_; }
    // Switches only when the request changes the mode.
    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(windowed_); }
    void GetScreenSize(int32_t* width, int32_t* height) const;

    TransformNode* GetRootNode() const { return root_; }

protected:
    bool paused_ = false;
    bool windowed_ = true;
    bool cursorShown_ = true;
    bool systemCursor_ = true;
    int32_t screenWidth_ = 800;
    int32_t screenHeight_ = 600;
    TransformNode* root_ = nullptr;
    platform::win::Rect* windowedRect_ = nullptr;
    platform::win::Rect* fullscreenRect_ = nullptr;
    uint32_t windowedStyle_ = 0;
    uint32_t fullscreenStyle_ = 0;
};
