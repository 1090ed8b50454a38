// A full-screen start-up logo: an image that fades in, holds and fades out.
// A click during the hold skips to the fade-out; at the end the application
// is told (Application::NextLogo) and the logo releases itself. Opened by
// PanelManager::ShowLogo, listed and updated like a panel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

struct MODEL_DESCRIPTOR;
class LogoObject;

// The logo's image: a button without descriptor (no sounds, no signal 2)
// whose click moves the logo's clock to the end of the hold.
class PanelControlButtonLogo : public PanelControlButton {
public:
    explicit PanelControlButtonLogo(LogoObject* logo) : logo_(logo) {}
    // The click-mode machine without the enabled, visibility and descriptor tests.
    bool ProcessMouse() override;
    bool Click() override;

private:
    LogoObject* logo_;
};

class LogoObject : public PaneObject {
public:
    LogoObject();
    ~LogoObject() override;

    // Builds the image button: one sprite of the application's screen size
    // (sides swapped when rotated) showing the image, white with alpha 0,
    // scaled; rotation -1 turns it by -90 degrees, 1 by +90 degrees.
    void Setup(const char* imageName, int32_t rotation, float scale);
    // Fade-in end (total - hold) / 2, hold end hold + (total - hold) / 2.
    void SetTimes(float total, float hold);
    void Update() override;

    float GetClock() const { return clock_; }
    float GetFadeInEnd() const { return fadeInEnd_; }
    float GetHoldEnd() const { return holdEnd_; }
    float GetTotalTime() const { return totalTime_; }
    void SkipToHoldEnd() { clock_ = holdEnd_; }
    PanelControlButtonLogo* GetButton() const { return button_; }
    const char* GetImageName() const { return image_.c_str(); }

private:
    void SetAlpha(float alpha);

    float fadeInEnd_ = 0.5f;
    float holdEnd_ = 2.0f;
    float totalTime_ = 2.5f;
    float clock_ = 0.0f;
    PanelControlButtonLogo* button_ = nullptr;
    std::string image_;
    std::unique_ptr<MODEL_DESCRIPTOR> model_;
};
