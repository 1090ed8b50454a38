// The headless window backend: no display, no other processes. Tests drive it
// with Win32-packed input and read back what the program asked of the windows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/Backend.h"

namespace platform::win {

// One call the program made: name and a readable argument list, e.g.
// {"SetWindowPos", "Quillhart, HWND_TOPMOST, 0, 0, 1024, 768, 0x100"}.
struct RecordedCall {
    std::string name;
    std::string args;
    std::string Text() const { return name + "(" + args + ")"; }
};

class HeadlessBackend final : public IWindowBackend {
public:
    HeadlessBackend();
    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    const char* Name() const override { return "headless"; }

    // ---- test input: to the input window (focus, else main), exactly as native events ----
    void MoveMouse(int x, int y);  // client coordinates: WM_SETCURSOR, WM_MOUSEMOVE when over the client
    void Press(MouseButton button);
    void Release(MouseButton button);
    void DoubleClick(MouseButton button);
    void KeyDown(uint8_t vk, std::u16string_view text = {});
    void KeyUp(uint8_t vk);
    void AltEnter();
    void Focus(bool on);
    void Minimize();
    void Restore();
    void Close();

    // ---- the fake desktop ----
    void SetDesktop(int width, int height);  // default 1024x768
    void SetRefreshRate(int hz) { refreshHz_ = hz; }  // default 0: the display does not say
    // As a backend whose own present waits for the refresh (default false).
    void SetPresentWaits(bool waits) { presentWaits_ = waits; }
    // A fake instance of another process: FindWindow(className, title) finds it
    // and ShowWindow on it records its "show" request.
    void AddOtherInstance(const std::string& className, const std::string& title);
    int ShowRequests(const std::string& className, const std::string& title) const;
    // From now on a message box stays open until whileOpen returns (it may wait
    // in WaitUntilBoxClosed, BoxClose.h); empty: boxes answer OK at once.
    void HoldMessageBoxes(std::function<void()> whileOpen) { holdBoxes_ = std::move(whileOpen); }

    // ---- records: SetCursor, ClipCursor, SetWindowPos, SetFocus, ShowWindow, MessageBox ----
    const std::vector<RecordedCall>& Calls() const { return *calls_; }
    std::vector<std::string> CallTexts(const std::string& name = {}) const;  // "Name(args)", one kind or all
    void ClearCalls() { calls_->clear(); }

    // ---- state ----
    bool CursorShown() const { return cursor_ != nullptr; }
    CursorHandle Cursor() const { return cursor_; }
    bool Clipped(Rect* clip = nullptr) const;
    Point Pointer() const { return pointer_; }
    // What the native window shows (the last placement applied), or null.
    const WindowPlacement* NativePlacement(WindowHandle window) const;
    int PresentCount() const { return presents_; }
    bool LastVsync() const { return lastVsync_; }
    // The rows the last present said differ from the frame before: [first, second).
    std::pair<int, int> LastChangedRows() const { return lastRows_; }

    // ---- IWindowBackend ----
    bool CreateNative(WindowHandle window, const char* title, const WindowPlacement& placement) override;
    void DestroyNative(WindowHandle window) override;
    void ApplyPlacement(WindowHandle window, const WindowPlacement& placement) override;
    void Activate(WindowHandle window) override;
    void Raise(WindowHandle window) override;
    void SetIcon(WindowHandle window, IconHandle icon, bool big) override;
    void Pump() override {}
    DisplayMode DesktopMode() override;
    std::vector<DisplayMode> Modes() override;
    Point PointerPosition() override { return pointer_; }
    void WarpPointer(Point screen) override;
    void NotePointer(Point screen) override;
    void ClipPointer(const Rect* screen) override;
    void ApplyCursor(CursorHandle cursor) override { cursor_ = cursor; }
    int RefreshRate() override { return refreshHz_; }
    bool WaitsForRefresh(WindowHandle) override { return presentWaits_; }
    void Present(WindowHandle window, const uint32_t* argb, int width, int height, int pitchBytes, bool vsync,
                 int changedY0, int changedY1) override;
    void ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) override;
    std::unique_ptr<IInstanceProxy> FindOtherInstance(const char* className, const char* title) override;
    bool WantsTrace() const override { return true; }
    void Trace(const char* call, const std::string& args) override;

private:
    struct Other {
        std::string className, title;
        int shows = 0;
    };
    class Proxy;

    Point ClampToClip(Point p) const;

    int desktopWidth_ = 1024;
    int desktopHeight_ = 768;
    int refreshHz_ = 0;
    bool presentWaits_ = false;
    Point pointer_;
    CursorHandle cursor_;
    bool clipped_ = false;
    Rect clip_;
    int presents_ = 0;
    bool lastVsync_ = false;
    std::pair<int, int> lastRows_;
    std::map<WindowHandle, WindowPlacement> natives_;
    // Shared with proxies, which may outlive the backend.
    std::shared_ptr<std::vector<RecordedCall>> calls_;
    std::vector<std::shared_ptr<Other>> others_;
    std::function<void()> holdBoxes_;
};

// The installed backend when it is the headless one, else null.
HeadlessBackend* Headless();

}  // namespace platform::win
