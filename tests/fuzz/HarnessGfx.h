// The renderer of the fuzz targets that draw: a 320 x 240 windowed headless
// device, made inside the input's singleton scope (tests/fuzz/Harness.h),
// drawing in one band: the band threads have tests of their own, each band
// repeats every draw's set-up, and the threads would come and go with every
// input.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "gfx/Gfx_DX8.h"
#include "tests/fuzz/Harness.h"

namespace fuzz {

// Draws on the calling thread (for renderers an application made).
inline void OneBand(Gfx* gfx) {
    if (auto* device = static_cast<Gfx_DX8*>(gfx)->GetDevice()) device->SetBandCount(1);
}

inline Gfx_DX8* StartRenderer() {
    auto* gfx = static_cast<Gfx_DX8*>(Gfx::Instance());
    if (!gfx->Init(320, 240, true, 32, false, true)) {
        std::fprintf(stderr, "fuzz: the headless renderer does not start\n");
        std::abort();
    }
    OneBand(gfx);
    return gfx;
}

}  // namespace fuzz
