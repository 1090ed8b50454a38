/*
 * Blinks and places an edit box's caret by treating the last character's box as the caret: Update
 * shows or hides it through the visible count, and UpdateCaret moves its rectangle.
 */
#include "scene/TextEdit.h"

#include "core/Timer.h"

void TextEdit::Update() {
    if (!text_) return;
    const uint32_t count = text_->GetCharCount();
    if (Timer::Instance()->IsBlinkPhase()) {
        UpdateCaret();
        text_->SetVisibleCount(count);
    } else {
        text_->SetVisibleCount(count > 0 ? count - 1 : 0);
    }
}

void TextEdit::SetCaretPosition(int32_t index) {
    caret_ = index;
    UpdateCaret();
}

void TextEdit::UpdateCaret() {
    math::rect* rects = GetCharRects();
    const auto n = static_cast<int64_t>(GetCharCount());
    if (!rects || n == 0) return;
    math::rect& caret = rects[n - 1];
    const float cw = caret.Width(), ch = caret.Height();
    const int64_t k = caret_;
    if (k >= 0 && k < n - 1) {
        // With a caret 4 wide and character k starting at x = 20, the caret spans 18 to 22.
        const float left = rects[k].min.x - cw / 2.0f;
        caret.min.x = left;
        caret.max.x = left + cw;
    } else if (k == n - 1 && n > 1) {
        const float right = rects[n - 2].max.x, top = rects[n - 2].min.y;
        caret = math::rect(right - cw / 2.0f, top, right + cw / 2.0f, top + ch);
    }
}
