#include "ui/PanelControl.h"

#include "core/Application.h"
#include "core/StandIn.h"

PanelControl::PanelControl(const char* name, PaneObject* panel, CONTROL_DESCRIPTOR* descriptor)
    : Model(name), panel_(panel), descriptor_(descriptor) {}

PanelControl::~PanelControl() = default;

PanelControlButton::PanelControlButton(const char* name, PaneObject* panel, CONTROL_DESCRIPTOR* descriptor,
                                       int32_t sort)
    : PanelControl(name, panel, descriptor), sort_(sort) {
    if (Application* app = Application::Get()) app->AddShortcutButton(this);
}

PanelControlButton::~PanelControlButton() {
    if (Application* app = Application::Get()) app->RemoveShortcutButton(this);
}

bool PanelControlButton::HandleKey(int16_t key) {
    for (int16_t k : keys_) {
        if (k == key) {
            StandInRecord(std::string("shortcut ") + GetName() + " " + std::to_string(key));
            return true;
        }
    }
    return false;
}

PanelControlEditBox::PanelControlEditBox(const char* name, PaneObject* panel, CONTROL_DESCRIPTOR* descriptor)
    : PanelControl(name, panel, descriptor) {
    if (Application* app = Application::Get()) app->AddEditBox(this);
}

PanelControlEditBox::~PanelControlEditBox() {
    if (Application* app = Application::Get()) app->RemoveEditBox(this);
}

void PanelControlEditBox::OnKeyDown(uint8_t key) {
    StandInRecord(std::string("editbox ") + GetName() + " key " + std::to_string(key));
}

void PanelControlEditBox::HandleKey(char16_t character) {
    StandInRecord(std::string("editbox ") + GetName() + " char " + std::to_string(static_cast<unsigned>(character)));
}
