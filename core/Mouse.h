// Polled mouse input. Window messages only record what happened; panels,
// controls and levels ask during their updates, and the application ends each
// frame with EndFrame, which turns the recorded events into frame edges.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "core/Singleton.h"
#include "platform/win/Window.h"

class Model;
class Mouse;

template <>
struct SingletonFactory<Mouse> {
    static Mouse* Make();
};

// Prepared for several pointers; the mouse is pointer 0.
class Mouse : public Singleton<Mouse> {
public:
    static constexpr int kButtons = 4;

    virtual ~Mouse() = default;

    virtual void Init(platform::win::WindowHandle window, int32_t width, int32_t height) = 0;
    virtual bool IsButtonDown(int button) const = 0;
    virtual bool IsClicked(int button) const = 0;
    virtual bool IsDoubleClicked(int button) const = 0;
    virtual bool IsButtonUp(int button) const = 0;
    virtual bool IsButtonPressed(int button) const = 0;   // down now, not at the end of the last frame
    virtual bool IsButtonReleased(int button) const = 0;  // down at the end of the last frame, not now
    virtual math::vector2 GetPosition() const = 0;        // (0, 0) outside the allowed areas
    virtual math::vector2 GetRawPosition() const = 0;
    virtual void SetPosition(const math::vector2& position) = 0;  // moves the system cursor
    virtual void OnMove(const platform::win::Point& client) = 0;
    virtual void EndFrame() = 0;

    virtual int32_t GetPointer(int32_t index) const;
    virtual bool IsPointerActive(int32_t id) const;
    virtual int32_t PointerInRect(const math::rect& r) const;  // 0 inside, else -1
    virtual int32_t PointerOnModel(Model* model) const;        // 0 on the model, else -1
    virtual std::vector<int32_t> GetPointers() const;
    virtual std::vector<int32_t> GetNewPointers() const;

    // How many times the button has gone down so far (a press or a double
    // click). A control notes the count when it is made: a press it sees
    // with a count no higher began before it existed, aimed at what lay
    // there then.
    uint64_t GetPressCount(int button) const {
        return button >= 0 && button < kButtons ? presses_[button] : 0;
    }
    // How many frames have ended (EndFrame). A control notes the frames in
    // which it could take the pointer: one that could not in the frame
    // before a press was not there to be aimed at when the press began.
    uint64_t GetFrameCount() const { return frames_; }

    // Allowed areas: while any is set, the pointer counts only inside them.
    void ClearAllowedAreas() { allowed_.clear(); }
    void AddAllowedArea(const math::rect& r) { allowed_.push_back(r); }
    bool HasAllowedAreas() const { return !allowed_.empty(); }

protected:
    std::vector<math::rect> allowed_;
    uint64_t presses_[kButtons] = {};
    uint64_t frames_ = 0;
};

class WinMouse : public Mouse {
public:
    void Init(platform::win::WindowHandle window, int32_t width, int32_t height) override;
    bool IsButtonDown(int button) const override;
    bool IsClicked(int button) const override;
    bool IsDoubleClicked(int button) const override;
    bool IsButtonUp(int button) const override;
    bool IsButtonPressed(int button) const override;
    bool IsButtonReleased(int button) const override;
    math::vector2 GetPosition() const override;
    math::vector2 GetRawPosition() const override { return position_; }
    void SetPosition(const math::vector2& position) override;
    void OnMove(const platform::win::Point& client) override;
    void EndFrame() override;

    void SetScreenTransform(float scaleX, float scaleY, float offsetX, float offsetY);
    math::vector2 ToScreen(const platform::win::Point& client) const;
    // A point of the game's space in the pointer window's client area,
    // clamped to it (to a mouse message's 16-bit range without a window): a
    // point off the window, or no number, lands on its nearest edge.
    platform::win::Point ToWindow(const math::vector2& point) const;
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    bool InAllowedArea(const math::vector2& point) const;

    // The window procedure's hook; true means the message was not handled.
    bool HandleMessage(platform::win::WindowHandle window, uint32_t message, platform::win::WParam wParam,
                       platform::win::LParam lParam);

private:
    static bool Valid(int button) { return button >= 0 && button < kButtons; }

    bool down_[kButtons] = {};
    bool previous_[kButtons] = {};
    bool clicked_[kButtons] = {};
    bool doubleClicked_[kButtons] = {};
    // A release that follows a double click within the same frame: the button
    // is let go, so EndFrame must not report it as held.
    bool releasedAfterDouble_[kButtons] = {};
    math::vector2 position_;
    platform::win::WindowHandle window_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    bool enabled_ = true;
    float scaleX_ = 1.0f, scaleY_ = 1.0f, offsetX_ = 0.0f, offsetY_ = 0.0f;
};

// The mouse as its implementation, for the window procedure and the renderer.
WinMouse* GetWinMouse();

// The main window, whose client area positions map to (Gfx::AttachWindow
// sets the renderer's window here): SetPosition converts on it.
void SetPointerWindow(platform::win::WindowHandle window);
platform::win::WindowHandle GetPointerWindow();

// Whether a point lies on a model (Model::HitTest): the scene installs it for
// PointerOnModel; without it no model is hit.
using ModelHitTest = bool (*)(Model* model, const math::vector2& point);
void SetModelHitTest(ModelHitTest test);
