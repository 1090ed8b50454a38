// What the audio library's slider listeners read of the control a slider
// signal carries: its name, and its value when it is a horizontal slider.
#include "audio/AudioHooks.h"
#include "ui/PanelControl.h"
#include "ui/PanelControlSliderHor.h"

namespace {

bool ReadControl(const void* control, audio::ControlReading* out) {
    auto* c = static_cast<PanelControl*>(const_cast<void*>(control));
    auto* slider = dynamic_cast<PanelControlSliderHor*>(c);
    out->name = c->GetName();
    out->horizontalSlider = slider != nullptr;
    out->value = slider ? slider->GetValue() : 0.0f;
    return true;
}

struct InstallControlReader {
    InstallControlReader() { audio::SetControlReader(&ReadControl); }
} s_installControlReader;

}  // namespace
