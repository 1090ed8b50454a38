// The renderer. Placeholder until the device renderer lands: it places the
// window for windowed and full-screen display and presents black frames.
#pragma once

#include "gfx/Gfx.h"

class Gfx_DX8 : public Gfx {
public:
    Gfx_DX8();
    ~Gfx_DX8() override;

    bool Init(int32_t width, int32_t height, bool windowed, int32_t bits, bool verticalSync,
              bool depthBuffer) override;
    void Render() override;
    void ClipCursorToScreen() override;
    void ReleaseCursorClip() override;
    void ResetDevice() override;

private:
    void PlaceWindow();
    bool verticalSync_ = false;
};
