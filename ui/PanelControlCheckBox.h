// The check box: a button (control type 2) that inverts its checked flag on
// every click, before the click's signal and actions, and shows its
// B_CHECKED or B_UNCHECKED sprites for that flag.
//
// The renderer asks, after every device reset, that every check box named
// "fullscreen" below the scene root show the display mode: this file installs
// that hook (see gfx/Gfx.h).
//
// Main thread only.
#pragma once

#include "ui/PanelControl.h"

class PanelControlCheckBox : public PanelControlButton {
public:
    using PanelControlButton::PanelControlButton;

    static PanelControlCheckBox* Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor);

    // B_CHECKED sprites while checked, B_UNCHECKED ones (without B_CHECKED)
    // while not; then the button's drawing, which also queues a checked or
    // unchecked sprite that carries a flag of the current look.
    bool Draw(Gfx* renderer) override;
    // Inverts the flag, then clicks as a button: signal 2 and the actions see
    // the new state.
    bool Click() override;

    // Only the flag: no signal, no sound, no new look.
    void SetChecked(bool checked) { checked_ = checked; }
    bool IsChecked() const { return checked_; }

    // Every check box named "fullscreen" below root (depth first) gets the flag.
    static void SetFullscreenBoxes(TransformNode* root, bool fullscreen);

private:
    bool checked_ = false;
};
