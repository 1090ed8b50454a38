// What the software device's files share (Device.cpp: hooks, adapter, the
// device's creation and logging; DevicePresent.cpp; DeviceState.cpp;
// DeviceResources.cpp; DeviceDraw.cpp; DeviceReplay.cpp; DevicePick.cpp):
// limits, checks of state values, and the hooks' settings as the device
// reads them. DeviceDefer.cpp needs none of it.
#pragma once

#include <cstdint>

#include "platform/d3d/D3D.h"
#include "platform/d3d/sw/Pixel.h"

namespace platform::d3d::sw {

inline constexpr uint32_t kMaxSide = 16384;
inline constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

inline bool IsColourFormat(Format f) { return FormatBits(f) != 0; }

inline bool SizeOk(uint32_t w, uint32_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && uint64_t(w) * h <= kMaxPixels;
}

template <class T>
void SafeRelease(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

inline bool ValidBlend(uint32_t v) { return v >= D3DBLEND_ZERO && v <= D3DBLEND_BOTHINVSRCALPHA; }
inline bool ValidCmp(uint32_t v) { return v >= D3DCMP_NEVER && v <= D3DCMP_ALWAYS; }
inline bool ValidOp(uint32_t v) { return v >= D3DTOP_DISABLE && v <= D3DTOP_BLENDFACTORALPHA; }
inline bool ValidArg(uint32_t v) { return v <= D3DTA_TEMP; }
inline bool ValidAddress(uint32_t v) { return v >= D3DTADDRESS_WRAP && v <= D3DTADDRESS_CLAMP; }

// The hooks' settings (Device.cpp).
PresentCallback CurrentPresentCallback();  // a copy, called outside the hooks' lock
uint64_t NextPictureId();                  // a new id for a presented picture, never 0
int DefaultBandCount();                    // SetDefaultBandCount's (0: one per usable core)
uint64_t RasterGeneration();               // counts SetRasterEnabled's switches on

}  // namespace platform::d3d::sw
