// The edit box (control type 3): a one-line entry for a typed name. The text
// is kept as two halves around the caret; the shown text is both halves and
// then the descriptor's cursor character, and a caret effect (TextEdit) on the
// text sprite blinks beside the character at the caret. Only characters that
// PanelManager::IsNameChar allows are taken, up to the maximum length in
// UTF-16 units. Backspace, Delete, Home, End, Left and Right edit; Enter and
// Escape click the panel's OK and Cancel buttons (named by wildcard patterns
// in the descriptor) when they are enabled; the OK button is enabled only
// while the text is not empty.
//
// While it lives the box is on the application's edit-box stack: the newest
// box gets every key and character, and buttons get no shortcut keys.
//
// Main thread only.
#pragma once

#include <string>

#include "ui/PanelControl.h"

class TextEdit;
struct EDITOR_DESCRIPTOR;

class PanelControlEditBox : public PanelControl {
public:
    // Joins the application's edit-box stack (when there is an application).
    explicit PanelControlEditBox(CONTROL_DESCRIPTOR* descriptor = nullptr);
    // Leaves the stack (when the application still exists).
    ~PanelControlEditBox() override;

    static PanelControlEditBox* Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor);

    // The control's own set-up, then the caret effect on the text sprite, then Refresh.
    bool ApplyDescriptor() override;
    // The model's own (its pictures, bounds and hit shapes take the new
    // place), then Refresh: the shown text follows every move of the box.
    void OnTransformChanged() override;
    // A typed character (16-bit code): appended before the caret when
    // IsNameChar allows it and the text is shorter than the maximum; false
    // when refused.
    bool HandleKey(int32_t character) override;
    // An editing key (low byte of the virtual-key number): 8 Backspace,
    // 13 Enter, 27 Escape, 35 End, 36 Home, 37 Left, 39 Right, 46 Delete.
    void OnKeyDown(int32_t key) override;

    // Before the caret, then after it.
    std::u16string GetText() const { return before_ + after_; }
    const std::u16string& GetTextBeforeCaret() const { return before_; }
    const std::u16string& GetTextAfterCaret() const { return after_; }
    TextEdit* GetCaretEffect() const { return caret_; }
    // Shows the text and the caret, and enables or disables the OK button.
    void Refresh();

    EDITOR_DESCRIPTOR* GetEditorDescriptor() const;

private:
    // The first button below the box's panel, depth first, whose name matches
    // the pattern; null without a pattern or a panel.
    PanelControlButton* FindButton(const char* pattern) const;
    // Clicks the button when it exists and is enabled.
    void ClickButton(const char* pattern);

    std::u16string before_;
    std::u16string after_;
    TextEdit* caret_ = nullptr;
};
