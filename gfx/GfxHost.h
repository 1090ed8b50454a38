// What the renderer asks of the application that owns its window: the view
// adjustments of a subclass, the notice after every device reset and the
// error text of a failed start. The application installs itself while it
// lives (app/Application.h); a renderer without a host (tests) keeps the
// view as it is and reports to the log only.
#pragma once

class IGfxHost {
public:
    // May change the four values they receive; the engine's change nothing.
    virtual void AdjustViewSize(float* width, float* height, float* originX, float* originY) = 0;
    virtual void AdjustViewScale(float* scaleX, float* scaleY, float* offsetX, float* offsetY) = 0;
    // After every successful device reset.
    virtual void OnDeviceReset() = 0;
    // The text of a failed start (shown by the program); always false.
    virtual bool SetErrorText(const char* text) = 0;

protected:
    ~IGfxHost() = default;
};

IGfxHost* GetGfxHost();
void SetGfxHost(IGfxHost* host);
