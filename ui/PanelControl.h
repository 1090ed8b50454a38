// Panel controls. Placeholder with what the application shell, the built-in
// actions and keyboard routing use; controls grow here with the user interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/Model.h"

struct CONTROL_DESCRIPTOR;
class PaneObject;

class PanelControl : public Model {
public:
    PanelControl(const char* name, PaneObject* panel, CONTROL_DESCRIPTOR* descriptor);
    ~PanelControl() override;

    PaneObject* GetPanel() const { return panel_; }
    CONTROL_DESCRIPTOR* GetDescriptor() const { return descriptor_; }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

private:
    PaneObject* panel_;
    CONTROL_DESCRIPTOR* descriptor_;
    bool enabled_ = true;
};

class PanelControlButton : public PanelControl {
public:
    PanelControlButton(const char* name, PaneObject* panel, CONTROL_DESCRIPTOR* descriptor, int32_t sort = 0);
    ~PanelControlButton() override;

    int32_t GetSort() const { return sort_; }
    // Shortcut keys: a key in the list clicks the button.
    void AddShortcut(int16_t key) { keys_.push_back(key); }
    bool HandleKey(int16_t key);

private:
    int32_t sort_;
    std::vector<int16_t> keys_;
};

class PanelControlCheckBox : public PanelControlButton {
public:
    using PanelControlButton::PanelControlButton;
    bool IsChecked() const { return checked_; }
    void SetChecked(bool checked) { checked_ = checked; }

private:
    bool checked_ = false;
};

class PanelControlEditBox : public PanelControl {
public:
    PanelControlEditBox(const char* name, PaneObject* panel, CONTROL_DESCRIPTOR* descriptor);
    ~PanelControlEditBox() override;
    void OnKeyDown(uint8_t key);
    void HandleKey(char16_t character);
};
