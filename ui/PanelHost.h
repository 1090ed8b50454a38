// What the panels ask of the application shell above them: the keyboard
// routing of edit boxes and shortcut buttons, the game's screen size (logos),
// the end of a logo and the panel to open once loading has finished. The
// application installs itself while it lives (app/Application.h); panels
// without a host (tests of the panels alone) register nowhere.
#pragma once

#include <cstdint>

class PanelControlButton;
class PanelControlEditBox;

class IPanelHost {
public:
    // Edit boxes get the keys while registered, the newest first.
    virtual void AddEditBox(PanelControlEditBox* box) = 0;
    virtual void RemoveEditBox(PanelControlEditBox* box) = 0;
    // Buttons with a keyboard shortcut.
    virtual void AddShortcutButton(PanelControlButton* button) = 0;
    virtual void RemoveShortcutButton(PanelControlButton* button) = 0;
    // The game's screen size.
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // The logo on screen has ended.
    virtual void NextLogo() = 0;
    // The panel a "Panel" element outside "Panels" names for the end of loading.
    virtual void SetPanelAfterLoad(const char* name) = 0;

protected:
    ~IPanelHost() = default;
};

IPanelHost* GetPanelHost();
void SetPanelHost(IPanelHost* host);
