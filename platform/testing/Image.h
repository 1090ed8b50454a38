// An ARGB picture for tests and test tools.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::testing {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // row-major, 0xAARRGGBB

    Image() = default;
    Image(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    // From any picture with the same three members (device read-backs, presented frames).
    template <class Other, class = decltype(Other::width), class = decltype(Other::pixels)>
    Image(const Other& o) : width(o.width), height(o.height), pixels(o.pixels) {}  // NOLINT: implicit on purpose

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Empty() const { return pixels.empty(); }
};

}  // namespace platform::testing
