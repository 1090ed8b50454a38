// Helpers of the texture tests: a device renderer on the headless backend with a
// folder for picture files, pictures written as PNG or TGA, and texture read-backs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "gfx/Gfx_DX8.h"
#include "platform/sys/Clock.h"
#include "platform/testing/Image.h"
#include "platform/testing/Png.h"
#include "tests/common/RendererFixture.h"
#include "tests/common/TempDir.h"

namespace textest {

using platform::testing::Image;

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
inline uint32_t A(uint32_t w) { return w >> 24; }
inline uint32_t R(uint32_t w) { return (w >> 16) & 0xFF; }
inline uint32_t G(uint32_t w) { return (w >> 8) & 0xFF; }
inline uint32_t B(uint32_t w) { return w & 0xFF; }

// An opaque picture in which every pixel differs from its neighbours.
inline Image Pattern(int w, int h, uint32_t seed) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.At(x, y) = Argb(255, (x * 7 + seed) & 0xFF, (y * 5 + seed * 3) & 0xFF, (x * 3 + y * 11 + seed) & 0xFF);
    return img;
}

inline std::string FixtureImage(const std::string& name) {
    return std::string(QH_BINARY_DIR) + "/fixtures/images/" + name;
}

class TextureTest : public gfxtest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        gfx_ = MakeRenderer();
    }

    // Writes the picture as PNG (RGB when opaque) into the test's folder.
    std::string WritePicture(const std::string& name, const Image& img) const {
        const std::string path = dir_ / name;
        std::string error;
        EXPECT_TRUE(platform::testing::WritePng(path, img, &error)) << error;
        return path;
    }

    // A 24-bit top-down truecolour TGA.
    std::string WriteTga(const std::string& name, const Image& img) const {
        std::string bytes(18, '\0');
        bytes[2] = 2;
        bytes[12] = static_cast<char>(img.width & 0xFF);
        bytes[13] = static_cast<char>(img.width >> 8);
        bytes[14] = static_cast<char>(img.height & 0xFF);
        bytes[15] = static_cast<char>(img.height >> 8);
        bytes[16] = 24;
        bytes[17] = 0x20;
        for (uint32_t w : img.pixels) {
            bytes += static_cast<char>(B(w));
            bytes += static_cast<char>(G(w));
            bytes += static_cast<char>(R(w));
        }
        return dir_.Write(name, bytes);
    }

    std::string CopyFixture(const std::string& fixture, const std::string& name) const {
        const std::string path = dir_ / name;
        std::filesystem::copy_file(FixtureImage(fixture), path);
        return path;
    }

    // The whole texture (its padded size) as a picture; empty when it cannot be locked.
    Image ReadTexture(int32_t handle) const {
        const math::vector2 size = gfx_->GetTextureSize(handle);
        int32_t pitch = 0;
        const auto* bits = static_cast<const uint8_t*>(gfx_->LockTexture(handle, &pitch));
        if (!bits) return Image();
        Image img(static_cast<int>(size.x), static_cast<int>(size.y));
        for (int y = 0; y < img.height; ++y)
            std::memcpy(&img.pixels[static_cast<size_t>(y) * img.width], bits + static_cast<size_t>(y) * pitch,
                        static_cast<size_t>(img.width) * 4);
        gfx_->UnlockTexture(handle);
        return img;
    }

    // A texture of exactly w x h filled with the picture (the rest 0).
    int32_t MakeFilled(const Image& img, int32_t w = 32, int32_t h = 32) const { return MakeTexture(gfx_, img, w, h); }

    platform::ScopedFakeClock clock_;
    testutil::TempDir dir_;
    Gfx_DX8* gfx_ = nullptr;
};

}  // namespace textest
