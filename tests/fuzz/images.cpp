// The image decoders, one target per format (QH_FUZZ_IMAGE_EXT names it):
// Gfx::DecodeImageFile and GetImageFileSize on the bytes as "in/image<ext>",
// and a texture loaded from them when the picture is at most 2048 x 2048.
// PNG and GIF bytes also serve as a JPEG's alpha companion; GIF bytes also go
// through DecodeGIF into a target of exactly the size their screen names.
// The last byte is the mode: bit 0 companion, bit 1 exact GIF target, bits 2-3
// the channel the GIF fills. A decoded picture has width and height of at
// least 1, and all its width x height words can be read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/File.h"
#include "gfx/Gfx.h"
#include "gfx/ImageDecoders.h"
#include "gfx/ImageFile.h"
#include "tests/fuzz/HarnessGfx.h"

#ifndef QH_FUZZ_IMAGE_EXT
#error "QH_FUZZ_IMAGE_EXT names the format: \".tga\", \".gif\", ..."
#endif

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "image: %s\n", what);
    std::abort();
}

// Reads every word of the picture (a short buffer shows under the address sanitizer).
uint32_t Touch(const uint32_t* pixels, int width, int height) {
    if (width < 1 || height < 1) Fail("a decoded picture is empty");
    uint32_t sum = 0;
    const size_t words = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < words; ++i) sum += pixels[i];
    return sum;
}

void DecodeAndLoad(const std::string& path, Gfx* gfx) {
    int width = 0, height = 0, bits = 0;
    std::unique_ptr<uint32_t[]> pixels = Gfx::DecodeImageFile(path.c_str(), width, height, bits);
    math::vector2 size = Gfx::GetImageFileSize(path.c_str());
    (void)size;
    if (!pixels) return;
    fuzz::Accept();
    volatile uint32_t sum = Touch(pixels.get(), width, height);
    (void)sum;
    if (width <= 2048 && height <= 2048) {
        const int32_t texture = gfx->LoadTexture(path.c_str());
        if (texture != -1) gfx->ReleaseTexture(texture);
    }
}

// A GIF's logical screen size (bytes 6-9), 0 when the bytes are too short.
void GifScreen(const uint8_t* data, size_t size, int& width, int& height) {
    width = height = 0;
    if (size < 10) return;
    width = data[6] | data[7] << 8;
    height = data[8] | data[9] << 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    const uint8_t mode = fuzz::TakeLastByte(data, size);
    Gfx* gfx = fuzz::StartRenderer();
    const std::string ext = QH_FUZZ_IMAGE_EXT;
    const std::string path = fuzz::WriteInput("in/image" + ext, data, size);
    DecodeAndLoad("in/image" + ext, gfx);

    if ((mode & 1) && (ext == ".png" || ext == ".gif")) {
        // The bytes as the alpha of a JPEG beside them.
        std::vector<uint8_t> jpeg;
        if (!platform::ReadWholeFile(QH_FUZZ_DIR "/base/companion.jpg", jpeg)) Fail("no companion base");
        fuzz::WriteInput("in/pair.jpg", jpeg.data(), jpeg.size());
        fuzz::WriteInput("in/pair" + ext, data, size);
        DecodeAndLoad("in/pair.jpg", gfx);
    }
    if ((mode & 2) && ext == ".gif") {
        int width = 0, height = 0, bits = 0;
        GifScreen(data, size, width, height);
        if (width >= 1 && height >= 1 && static_cast<int64_t>(width) * height <= 1 << 20) {
            // Exactly the screen's words: a write past them shows.
            std::unique_ptr<uint32_t[]> target(new uint32_t[static_cast<size_t>(width) * height]);
            std::memset(target.get(), 0, sizeof(uint32_t) * static_cast<size_t>(width) * height);
            if (file::Handle file = file::Open(path, "rb")) {
                if (DecodeGIF(file, width, height, bits, target.get(), (mode >> 2) & 3)) fuzz::Accept();
                file::Close(file);
            }
        }
    }
    return 0;
}
