#include "ui/PanelText.h"

#include "scene/Model.h"
#include "scene/ModelDescriptor.h"
#include "ui/PanelDescriptors.h"

void ApplyTextDescriptor(Model* model, const TEXT_DESCRIPTOR& text) {
    if (text.text) model->SetText(text.text);
}

void ApplyButtonTextLook(Model*, const TEXT_DESCRIPTOR&, const BUTTON_STATE&) {}
