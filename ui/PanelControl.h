// Panel controls. PanelControl is the base of every control of a panel: a
// Model built from a CONTROL_DESCRIPTOR (ui/PanelDescriptors.h) that takes part
// in its panel's per-frame mouse step and may answer keys. PanelControlButton
// is the clickable control: a small state machine over the mouse, normal,
// active and pressed looks (state-flagged sprites and a styled text), the
// hover and press sounds, the button signals (2 clicked, 3 hover entered,
// 4 hover left) and keyboard shortcuts.
//
// The mouse owner: one process-wide pointer to the control that holds the
// mouse (a hovered or pressed button, a dragged slider knob), null when none.
// Opening a panel clears it; a pane is dragged only while it is null.
//
// The value controls (check box, slider, progress bar, edit box) have files
// of their own; this header brings them along at its end, so the panel
// manager and the application shell see every control type through it.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "scene/Model.h"

struct BUTTON_DESCRIPTOR;
struct CONTROL_DESCRIPTOR;
class PaneObject;

class PanelControl : public Model {
public:
    explicit PanelControl(CONTROL_DESCRIPTOR* descriptor = nullptr);
    // Removes the control's Animator and gives up the mouse when it holds it.
    ~PanelControl() override;

    // A new control for the descriptor at the front of parent's children
    // (null: the scene root), DYNAMIC when the parent is.
    static PanelControl* Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor);

    CONTROL_DESCRIPTOR* GetDescriptor() const { return descriptor_; }
    // The pane above the control through nested controls; null when another
    // kind of node comes first.
    PaneObject* GetPanel() const;
    bool IsEnabled() const { return enabled_; }
    void SetActionFlag(bool on) { actionFlag_ = on; }
    bool GetActionFlag() const { return actionFlag_; }

    // ---- the control's own operations ----
    // The model from the descriptor's model name, then the common fields.
    virtual bool ApplyDescriptor();
    // The mouse step of the child controls, in child order; false as soon as
    // one answers false (an action may have ended the panel).
    virtual bool ProcessMouse();
    // A key offered to the control (shortcuts, typed characters).
    virtual bool HandleKey(int32_t key) {
        (void)key;
        return false;
    }
    // A key pressed while the control has the keyboard.
    virtual void OnKeyDown(int32_t key) { (void)key; }
    virtual void SetEnabled(bool on) { enabled_ = on; }
    // Forgets the input state; the base resets the child controls.
    virtual void ResetState();
    // The frame's step of a panel that takes no input now (disabled, locked,
    // under a modal one): the controls note that they are shown all the same.
    virtual void StepWithoutInput();

    static void SetMouseOwner(PanelControl* control);
    static PanelControl* GetMouseOwner();

protected:
    // Position, name, build bounds, scale, rotation, text, visibility, flags, value.
    void ApplyCommon();

    // Attaches a new control as Create describes.
    template <class T>
    static T* Attach(T* control, TransformNode* parent);

private:
    CONTROL_DESCRIPTOR* descriptor_;
    bool actionFlag_ = false;
    bool enabled_ = true;
};

class PanelControlButton : public PanelControl {
public:
    // Visual states: the same numbers as the sprite flags B_NORMAL, B_ACTIVE, B_PRESSED.
    enum : int32_t { STATE_NONE = -1, STATE_NORMAL = 0x100, STATE_ACTIVE = 0x200, STATE_PRESSED = 0x400 };
    // Sprite flags of the button looks.
    enum : uint32_t {
        B_NORMAL = 0x100,
        B_ACTIVE = 0x200,
        B_PRESSED = 0x400,
        B_DISABLED = 0x800,
        B_CHECKED = 0x1000,
        B_UNCHECKED = 0x2000,
        kStateFlags = 0x3F00,
    };
    // Mouse phases.
    enum Phase : int32_t {
        PHASE_IDLE = 0,
        PHASE_HOVER = 1,
        PHASE_PRESSED = 2,  // press mode only
        PHASE_ENTERED_HELD = 3,
        PHASE_PRESSED_INSIDE = 4,
        PHASE_PRESSED_OUTSIDE = 5,
    };

    explicit PanelControlButton(CONTROL_DESCRIPTOR* descriptor = nullptr);
    // Leaves the application's shortcut list.
    ~PanelControlButton() override;

    static PanelControlButton* Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor);

    // A new button under the same parent with the same descriptor and texts.
    TransformNode* Clone() const override;
    // State-flagged sprites show only in their looks (see the source).
    bool Draw(Gfx* renderer) override;
    // Keep a copy of the text, then set it on the model.
    SpriteText* SetTextW(const char16_t* text) override;
    SpriteText* SetText(const char* text) override;

    // Joins the shortcut list when the descriptor has keys, builds the model
    // and sets the normal look.
    bool ApplyDescriptor() override;
    bool ProcessMouse() override;
    // A key of the descriptor's shortcut list clicks an enabled, visible button.
    bool HandleKey(int32_t key) override;
    // Stores the flag and applies the current look again.
    void SetEnabled(bool on) override;
    void ResetState() override;
    void StepWithoutInput() override;
    // Stops the panel's exposure timer, plays "btn_press", raises signal 2
    // (the actions run) and, when the button still exists, signal 4; true
    // when the button still exists.
    virtual bool Click();

    void SetVisualState(int32_t state);
    int32_t GetVisualState() const { return visualState_; }
    int32_t GetPhase() const { return phase_; }
    // The descriptor's "sort" (0 without descriptor): shortcut order and
    // which of two overlapping buttons gets the pointer.
    using Model::GetSort;
    int32_t GetSort() const;
    BUTTON_DESCRIPTOR* GetButtonDescriptor() const;
    // The kept text copies (none: null).
    const std::string* GetTextCopy() const { return text_ ? &*text_ : nullptr; }
    const std::u16string* GetTextCopyW() const { return textW_ ? &*textW_ : nullptr; }

protected:
    bool ProcessClickMode();
    bool ProcessPressMode();

private:
    // Whether this button may take the pointer from the owner.
    bool CanTakeOver(PanelControl* owner) const;
    // For a press in this frame: also from an owner the press left
    // (LeftByPress), and from a lower-sort owner that took this same press
    // in this frame only because its step came first.
    bool CanTakeOverForPress(PanelControl* owner);
    // Pressed inside: the press's own frame noted, so that a button over it
    // stepped later in that frame may still take the press.
    void EnterPressedInside(bool pressedNow);
    // The owner's hover ends when the button went down in this frame with the
    // pointer off it; true when it did.
    bool LeftByPress();
    // A tap's hover, entered in the press's frame; false when the button went
    // with it (a handler of the hover released it).
    bool HoverForTap();
    void TakeOver(PanelControl* owner);
    // Called in each frame's step of its panel, whether or not the panel or
    // the button takes input: a button not shown in the frame before comes
    // up now (shown, or made after that frame's step), and no press begun
    // before now is its own.
    void NoteShown();
    void PlaySound(const char* name) const;
    void Raise(int32_t signal);
    // The style's look for the visual state on the text sprite, then the text again.
    void ApplyStyle();

    int32_t visualState_ = STATE_NONE;
    int32_t phase_ = PHASE_IDLE;
    // The mouse's press count when the button was made or last came up
    // (NoteShown): a press begun before then (the button opened in the
    // press's own frame, by what the press did or by a screen that ended
    // under it, or shown again) is not its tap.
    uint64_t pressesBefore_ = 0;
    // The mouse's frame when the button was made, and of the last step in
    // which it was shown (kNotShown: hidden, or never stepped since).
    static constexpr uint64_t kNotShown = ~uint64_t{0};
    uint64_t madeFrame_ = 0;
    uint64_t lastShownFrame_ = kNotShown;
    // The mouse's frame in which a press begun in that frame pressed the
    // button (kNotShown: none).
    uint64_t pressedNowFrame_ = kNotShown;
    std::optional<std::string> text_;
    std::optional<std::u16string> textW_;
};

template <class T>
T* PanelControl::Attach(T* control, TransformNode* parent) {
    control->SetParent(parent, false);
    if (TransformNode* attached = control->GetParent(); attached && attached->IsDynamic())
        control->SetDynamic(true, true);
    return control;
}

// The value controls, after the classes they build on.
#include "ui/PanelControlCheckBox.h"
#include "ui/PanelControlEditBox.h"
#include "ui/PanelControlProgress.h"
#include "ui/PanelControlSliderHor.h"
