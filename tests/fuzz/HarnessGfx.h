// The renderer of the fuzz targets that draw: a 320 x 240 windowed headless
// device, made inside the input's singleton scope (tests/fuzz/Harness.h).
#pragma once

#include <cstdio>
#include <cstdlib>

#include "gfx/Gfx_DX8.h"
#include "tests/fuzz/Harness.h"

namespace fuzz {

inline Gfx_DX8* StartRenderer() {
    auto* gfx = static_cast<Gfx_DX8*>(Gfx::Instance());
    if (!gfx->Init(320, 240, true, 32, false, true)) {
        std::fprintf(stderr, "fuzz: the headless renderer does not start\n");
        std::abort();
    }
    return gfx;
}

}  // namespace fuzz
