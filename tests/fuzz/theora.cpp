// The video player: gfxVideo::Open on the bytes as "in/clip.ogv" (at most
// 512 x 512 converted; the last byte's bit 0 loops), frames written into a
// 512 x 512 texture over 100 updates of 40 ms.
#include <string>

#include "gfx/Video.h"
#include "tests/fuzz/HarnessGfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    const uint8_t mode = fuzz::TakeLastByte(data, size);
    Gfx* gfx = fuzz::StartRenderer();
    fuzz::WriteInput("in/clip.ogv", data, size);
    const int32_t texture = gfx->CreateTexture(512, 512, 0);
    {
        gfxVideo video;
        if (video.Open("in/clip.ogv", 512, 512, (mode & 1) != 0)) fuzz::Accept();
        video.SetTexture(texture);
        for (int i = 0; i < 100; ++i)
            if (!video.Update(0.04f)) break;
    }
    if (texture != -1) gfx->ReleaseTexture(texture);
    return 0;
}
