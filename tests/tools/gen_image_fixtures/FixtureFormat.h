// What the image fixture generator and the decoder tests agree on: the file of
// expected pixels written beside each fixture, and the picture a GIF alpha is
// merged over.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fixtures {

// "<fixture>.exp": "QHPX", then width, height and channels as 32-bit
// little-endian numbers, then width x height x channels bytes, rows top to
// bottom. 4 channels: pixel words 0xAARRGGBB stored little-endian (B, G, R, A);
// 3: R, G, B; 1: grey (or alpha alone).
struct Expected {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> data;

    uint32_t Word(int x, int y) const {
        const uint8_t* p = &data[(static_cast<size_t>(y) * width + x) * 4];
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    const uint8_t* Sample(int x, int y) const { return &data[(static_cast<size_t>(y) * width + x) * channels]; }
};

inline bool WriteExpected(const std::string& path, const Expected& e) {
    std::ofstream out(path, std::ios::binary);
    uint32_t head[3] = {static_cast<uint32_t>(e.width), static_cast<uint32_t>(e.height),
                        static_cast<uint32_t>(e.channels)};
    out.write("QHPX", 4);
    for (uint32_t v : head) {
        uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
        out.write(reinterpret_cast<const char*>(b), 4);
    }
    out.write(reinterpret_cast<const char*>(e.data.data()), static_cast<std::streamsize>(e.data.size()));
    return static_cast<bool>(out);
}

inline bool ReadExpected(const std::string& path, Expected& e) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 16 || std::memcmp(bytes.data(), "QHPX", 4) != 0) return false;
    auto word = [&bytes](size_t at) {
        return static_cast<int>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    e.width = word(4);
    e.height = word(8);
    e.channels = word(12);
    e.data.assign(bytes.begin() + 16, bytes.end());
    return e.data.size() == static_cast<size_t>(e.width) * e.height * e.channels;
}

// The picture GIF fixtures are merged over: opaque, with colours that tell
// the pixels apart.
inline uint32_t GifBaseTarget(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>((x * 37 + y * 91) & 0xFF) << 16 |
           static_cast<uint32_t>((x * 11) & 0xFF) << 8 | static_cast<uint32_t>((y * 5 + 3) & 0xFF);
}

}  // namespace fixtures
