// TextEdit: the blinking caret of an edit box, an effect on the box's text
// sprite. The edit box appends the caret glyph as the text's last character
// and sets the caret index to the length of the text before it; the effect
// keeps the caret beside character k and hides it in the second half of every
// blink cycle (the frame timer's one-second blink phase). It runs inside the
// text sprite's draw, so the caret blinks only while the text is drawn.
#pragma once

#include <cstdint>

#include "scene/SpriteText.h"

class TextEdit : public TextEffect {
public:
    explicit TextEdit(SpriteText* text) : TextEffect(text) {}

    // First half of the blink cycle: the caret is placed and every character
    // shown; second half: all but the last (the caret).
    void Update() override;
    // caret index = index, then UpdateCaret.
    void SetCaretPosition(int32_t index);
    int32_t GetCaretPosition() const { return caret_; }
    // With n characters (the caret last) and caret index k: 0 <= k < n - 1
    // centres the caret on character k's left edge (its y unchanged);
    // k = n - 1 (n > 1) centres it on character n - 2's right edge at that
    // character's top; otherwise it stays as laid out.
    void UpdateCaret();

private:
    int32_t caret_ = 0;
};
