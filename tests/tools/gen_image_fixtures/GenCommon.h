// Shared pieces of the image fixture generator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FixtureFormat.h"

namespace gen {

using Bytes = std::vector<uint8_t>;

// A small deterministic generator, so fixtures are the same on every build.
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    uint32_t state_;
};

// 8-bit samples, rows top to bottom, `channels` interleaved.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;
    Bytes data;
    uint8_t* At(int x, int y) { return &data[(static_cast<size_t>(y) * width + x) * channels]; }
    const uint8_t* At(int x, int y) const { return &data[(static_cast<size_t>(y) * width + x) * channels]; }
};

// Gradients, hard edges and noise: something every codec has to work at.
inline Image Synthetic(int width, int height, int channels, uint32_t seed) {
    Image img{width, height, channels, Bytes(static_cast<size_t>(width) * height * channels)};
    Rng rng(seed);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint8_t* p = img.At(x, y);
            int noise = rng.Below(24) - 12;
            bool block = ((x / 13) + (y / 11)) % 3 == 0;
            for (int c = 0; c < channels; c++) {
                int v = c == 0 ? x * 255 / (width > 1 ? width - 1 : 1)
                               : c == 1 ? y * 255 / (height > 1 ? height - 1 : 1) : (x + y) * 3;
                if (c == 3) v = 255 - ((x * 7 + y * 3) & 0xFF);
                if (block && c < 3) v = 255 - v;
                v += noise;
                p[c] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }
    return img;
}

inline void Die(const std::string& what) {
    std::fprintf(stderr, "gen_image_fixtures: %s\n", what.c_str());
    std::exit(1);
}

class Output {
public:
    explicit Output(std::string root) : root_(std::move(root)) {}

    // Writes <root>/<name> (folders made as needed).
    void File(const std::string& name, const Bytes& bytes) const {
        std::filesystem::path p = std::filesystem::path(root_) / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) Die("cannot write " + p.string());
    }
    // Writes <root>/<name>.exp.
    void Expect(const std::string& name, const fixtures::Expected& e) const {
        std::filesystem::path p = std::filesystem::path(root_) / (name + ".exp");
        std::filesystem::create_directories(p.parent_path());
        if (!fixtures::WriteExpected(p.string(), e)) Die("cannot write " + p.string());
    }
    // Expected pixel words 0xAARRGGBB.
    void ExpectWords(const std::string& name, int width, int height, const std::vector<uint32_t>& words) const {
        fixtures::Expected e{width, height, 4, Bytes(words.size() * 4)};
        for (size_t i = 0; i < words.size(); i++)
            for (int b = 0; b < 4; b++) e.data[i * 4 + b] = static_cast<uint8_t>(words[i] >> (8 * b));
        Expect(name, e);
    }

private:
    std::string root_;
};

inline void Put16LE(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32LE(Bytes& b, uint32_t v) {
    Put16LE(b, v & 0xFFFF);
    Put16LE(b, v >> 16);
}
inline void Put16BE(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
inline void Put32BE(Bytes& b, uint32_t v) {
    Put16BE(b, v >> 16);
    Put16BE(b, v & 0xFFFF);
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
inline void AppendText(Bytes& b, const char* text) {
    while (*text) b.push_back(static_cast<uint8_t>(*text++));
}

inline uint32_t Argb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// One 0xAARRGGBB pixel of an RGBA picture.
inline void PutArgb(Image& img, int x, int y, uint32_t argb) {
    uint8_t* p = img.At(x, y);
    p[0] = static_cast<uint8_t>(argb >> 16);
    p[1] = static_cast<uint8_t>(argb >> 8);
    p[2] = static_cast<uint8_t>(argb);
    p[3] = static_cast<uint8_t>(argb >> 24);
}

// A w x h rectangle of one colour at (x0, y0) of an RGBA picture.
inline void FillArgb(Image& img, int x0, int y0, int w, int h, uint32_t argb) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) PutArgb(img, x, y, argb);
}

// A w x h RGBA picture of one colour (transparent black by default).
inline Image BlankRgba(int w, int h, uint32_t argb = 0) {
    Image img{w, h, 4, Bytes(static_cast<size_t>(w) * h * 4, 0)};
    FillArgb(img, 0, 0, w, h, argb);
    return img;
}

// The writers, one per format.
void WriteTgaFixtures(const Output& out);
void WriteGifFixtures(const Output& out);
void WritePsdFixtures(const Output& out);
void WriteDdsFixtures(const Output& out);
void WritePngFixtures(const Output& out);
void WriteJpegFixtures(const Output& out);
void WriteCompanionFixtures(const Output& out);
// The scene's textures (tex/quads.png, tex/holes.png), in their own folder.
void WriteSceneFixtures(const Output& out);
// The textures of the particle, morph and mesh fixtures (tests/fixtures/fx).
void WriteFxFixtures(const Output& out);

// Shared by the companion fixtures.
Bytes EncodeGif(const Image& indices, const std::vector<uint32_t>& paletteRgb, int transparent);
Bytes EncodeGreyPng(const Image& grey, bool interlaced);
Bytes EncodeRgbPng(const Image& rgb);
Bytes EncodeRgbaPng(const Image& rgba);
// libjpeg at quality 85, 4:2:0.
Bytes EncodeJpegRgb(const Image& rgb);
// libjpeg's reference decode; channels 3 (RGB) or 1.
Image DecodeJpegReference(const Bytes& jpeg);
// libpng's decode with the engine's transforms: 8-bit, 1 to 4 channels.
Image DecodePngReference(const Bytes& png);

}  // namespace gen
