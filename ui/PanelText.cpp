#include "ui/PanelText.h"

#include "scene/Model.h"
#include "gfx/ModelDescriptor.h"
#include "scene/SpriteText.h"
#include "ui/PanelDescriptors.h"

void ApplyTextDescriptor(Model* model, const TEXT_DESCRIPTOR& text) {
    SpriteText* sprite = model->GetTextSprite();
    if (text.font) sprite->SetFont(text.font);
    sprite->SetColor(text.color);
    sprite->SetAlign(static_cast<int32_t>(text.align));
    sprite->SetPixelAligned(text.pixels);
    sprite->SetOffset(text.offset);
    sprite->AddFlags(text.flags);
    // A model record with text settings (its bounds) gives the text its sort.
    if (const MODEL_DESCRIPTOR* record = model->GetDescriptor(); record && record->bounds)
        sprite->SetSort(record->sort);
    if (text.text) model->SetText(text.text);
}

void ApplyButtonTextLook(Model* model, const TEXT_DESCRIPTOR& text, const BUTTON_STATE& state) {
    SpriteText* sprite = model->GetTextSprite();
    // A state without a font name leaves the font as it is.
    if (state.font) sprite->SetFont(state.font);
    sprite->SetScale(state.scale);
    sprite->SetAlign(static_cast<int32_t>(text.align));
    sprite->SetOffset(text.offset + state.offset);
    sprite->SetColor(state.color);
}
