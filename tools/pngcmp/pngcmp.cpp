// pngcmp A B: compares two PNG files pixel for pixel.
//   "same WxH" (exit 0) or "differ: N pixels, max delta D" (exit 1).
// pngcmp --info A: "WxH colours=K at(0,0)=RRGGBB".
// Unreadable files: a message on stderr, exit 2.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "platform/testing/Png.h"

using platform::testing::Image;

namespace {

bool Load(const char* path, Image* image) {
    std::string error;
    if (platform::testing::ReadPng(path, image, &error)) return true;
    std::fprintf(stderr, "pngcmp: %s\n", error.c_str());
    return false;
}

int Usage() {
    std::fprintf(stderr, "usage: pngcmp A.png B.png\n       pngcmp --info A.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--info") == 0) {
        Image a;
        if (!Load(argv[2], &a)) return 2;
        std::unordered_set<uint32_t> colours(a.pixels.begin(), a.pixels.end());
        std::printf("%dx%d colours=%zu at(0,0)=%06X\n", a.width, a.height, colours.size(),
                    a.Empty() ? 0u : a.At(0, 0) & 0xFFFFFFu);
        return 0;
    }
    if (argc != 3 || argv[1][0] == '-') return Usage();
    Image a, b;
    if (!Load(argv[1], &a) || !Load(argv[2], &b)) return 2;
    platform::testing::ImageDiff d = platform::testing::CompareImages(a, b);
    if (d.sizeDiffers) {
        std::printf("differ: size %dx%d vs %dx%d\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    if (d.pixels == 0) {
        std::printf("same %dx%d\n", a.width, a.height);
        return 0;
    }
    std::printf("differ: %llu pixels, max delta %d\n", static_cast<unsigned long long>(d.pixels), d.maxDelta);
    return 1;
}
