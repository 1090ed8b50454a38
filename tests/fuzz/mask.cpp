// The hit mask file: the bytes as "mask/t.msk" of a 16 x 16 model "t" (its
// texture a DDS picture with a transparent corner, the fallback). LoadMask,
// hit tests on a 40 x 40 grid that reaches past the model on every side, and
// SaveMask. A file that holds what it claims is the mask exactly, and saves
// back as its first 12 + w x h bytes with the block size w x h + 4 (its first
// n + 8 bytes when n was that).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Math.h"
#include "platform/sys/Fs.h"
#include "scene/Model.h"
#include "scene/ModelLoad.h"
#include "tests/fuzz/HarnessGfx.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "mask: %s\n", what);
    std::abort();
}

uint32_t U32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

// A 16 x 16 DDS picture: 128 header bytes (the magic, then height at 8 and
// width at 12 of the header), then
// the words; the top-left quarter is transparent.
std::string Texture() {
    std::string dds(128, '\0');
    dds[12] = 16;  // the height, 8 bytes into the header after the magic
    dds[16] = 16;  // the width
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t word = (x < 8 && y < 8) ? 0x00FFFFFFu : 0xFF808080u;
            for (int b = 0; b < 4; ++b) dds += static_cast<char>(word >> (8 * b));
        }
    return dds;
}

const char kModels[] =
    "<Models><Model id=\"t\"><Sprite texture=\"tex/t.dds\" tx=\"0\" ty=\"0\" w=\"16\" h=\"16\"/></Model></Models>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    Gfx_DX8* gfx = fuzz::StartRenderer();
    fuzz::WriteInput("tex/t.dds", Texture());
    fuzz::WriteInput("models.xml", kModels);
    fuzz::WriteInput("mask/t.msk", data, size);
    if (!LoadModelsFile("models.xml")) Fail("the model does not load");
    Model* model = Model::Create(gfx->GetRootNode());
    model->SetName("t");
    model->Load("t");
    model->SetPosition(math::vector2(12.0f, 12.0f));
    gfx->Render();

    // What the file claims, by the format's rule.
    bool valid = false;
    int w = 0, h = 0;
    if (size >= 12 && U32(data) == 0x4D41534Bu) {
        const uint64_t n = U32(data + 4);
        w = static_cast<int16_t>(data[8] | data[9] << 8);
        h = static_cast<int16_t>(data[10] | data[11] << 8);
        valid = n >= 4 && n <= size - 8 && w > 0 && h > 0 && uint64_t(w) * uint64_t(h) + 4 <= n;
    }
    const bool loaded = model->LoadMask(nullptr);
    if (valid) {
        fuzz::Accept();
        if (!loaded || model->GetMaskWidth() != w || model->GetMaskHeight() != h) Fail("a valid file is not the mask");
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (model->GetMaskCell(x, y) != data[12 + size_t(y) * w + x]) Fail("a cell differs from the file");
    }
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const math::vector2 point(static_cast<float>(x), static_cast<float>(y));
            model->HitTest(point);
            model->HitTestRadius(point, 2.5f);
        }
    const bool saved = model->SaveMask(nullptr);
    if (valid) {
        if (!saved) Fail("a valid mask does not save");
        std::vector<uint8_t> out;
        platform::ReadWholeFile("mask/t.msk", out);
        const size_t cells = size_t(w) * size_t(h);
        if (out.size() != 12 + cells) Fail("the saved file has another size");
        if (U32(out.data() + 4) != cells + 4) Fail("the saved block size is not the cells + 4");
        for (size_t i = 0; i < out.size(); ++i)
            if (i / 4 != 1 && out[i] != data[i]) Fail("the saved file differs from the read one");
    }
    return 0;
}
