// The text settings of controls applied to a model's text sprite: the text
// record of a control, and the look of a button state over it.
#pragma once

class Model;
struct BUTTON_STATE;
struct TEXT_DESCRIPTOR;

// Font (when named), colour, alignment, pixel snapping, offset and flag bits;
// the sort of the model's text settings when its model record has them; then
// the text through the model's own SetText (a "$ID_" text is localised).
void ApplyTextDescriptor(Model* model, const TEXT_DESCRIPTOR& text);
// The state's font (when named), scale and colour, the record's alignment,
// and the record's offset plus the state's.
void ApplyButtonTextLook(Model* model, const TEXT_DESCRIPTOR& text, const BUTTON_STATE& state);
