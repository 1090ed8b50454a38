// Cut and corrupted fixtures: every decode gives null or a picture, and the
// sanitizers see nothing wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include "DecoderTestSupport.h"
#include "tests/common/TempDir.h"
#include "gfx/ImageFile.h"

using namespace dectest;

namespace {

// Every variant of a file: each length up to 64 bytes, a quarter, half, three
// quarters, all but the last byte, and 32 single-bit flips chosen by a seed.
std::vector<std::string> Variants(const std::string& bytes, const std::string& seedText) {
    std::vector<std::string> out;
    for (size_t n = 0; n <= 64 && n < bytes.size(); n++) out.push_back(bytes.substr(0, n));
    if (!bytes.empty())
        for (size_t n : {bytes.size() / 4, bytes.size() / 2, bytes.size() * 3 / 4, bytes.size() - 1})
            out.push_back(bytes.substr(0, n));
    std::mt19937 rng(static_cast<uint32_t>(std::hash<std::string>()(seedText)));
    for (int i = 0; i < 32 && !bytes.empty(); i++) {
        std::string flipped = bytes;
        size_t bit = rng() % (bytes.size() * 8);
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        out.push_back(flipped);
    }
    return out;
}

// Reads every pixel, so a picture smaller than its stated size shows up.
uint32_t Touch(const uint32_t* px, int w, int h) {
    uint32_t sum = 0;
    for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); i++) sum += px[i];
    return sum;
}

void DecodeThroughFile(const std::string& path) {
    int w = -1, h = -1, bits = -1;
    PixelPtr px(DecodeImageFile(path.c_str(), w, h, bits));
    if (px) {
        ASSERT_GT(w, 0) << path;
        ASSERT_GT(h, 0) << path;
        Touch(px.get(), w, h);
    }
    int sw, sh;
    GetImageFileSize(path.c_str(), sw, sh);
}

std::vector<std::string> FixturesOf(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FixtureRoot() + folder))
        if (entry.path().extension() == extension) names.push_back(folder + "/" + entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_FALSE(names.empty()) << folder;
    return names;
}

// Each fixture of the folder, mutated, decoded through DecodeImageFile under its own name.
void MutateFolder(const std::string& folder, const std::string& extension) {
    testutil::TempDir dir;
    for (const std::string& name : FixturesOf(folder, extension)) {
        SCOPED_TRACE(name);
        std::string bytes = testutil::ReadFile(Fixture(name));
        std::string file = std::filesystem::path(name).filename().string();
        for (const std::string& variant : Variants(bytes, name)) {
            DecodeThroughFile(dir.Write(file, variant));
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// A companion mutated beside its intact JPEG.
void MutateCompanion(const std::string& jpgName, const std::string& companionName) {
    testutil::TempDir dir;
    std::string jpg = dir.Write("pic.jpg", testutil::ReadFile(Fixture(jpgName)));
    std::string extension = std::filesystem::path(companionName).extension().string();
    for (const std::string& variant : Variants(testutil::ReadFile(Fixture(companionName)), companionName)) {
        dir.Write("pic" + extension, variant);
        int w = -1, h = -1, bits = -1;
        PixelPtr px(DecodeImageFile(jpg.c_str(), w, h, bits));
        // The JPEG itself is intact: its picture always comes back.
        ASSERT_TRUE(px) << companionName;
        Touch(px.get(), w, h);
    }
}

}  // namespace

TEST(RobustTest, Tga) { MutateFolder("tga", ".tga"); }
TEST(RobustTest, Png) { MutateFolder("png", ".png"); }
TEST(RobustTest, Jpeg) { MutateFolder("jpeg", ".jpg"); }
TEST(RobustTest, Psd) { MutateFolder("psd", ".psd"); }
TEST(RobustTest, Dds) { MutateFolder("dds", ".dds"); }
TEST(RobustTest, CompanionJpegs) { MutateFolder("companion", ".jpg"); }

TEST(RobustTest, GifCompanions) {
    MutateCompanion("companion/gif_alpha.jpg", "companion/gif_alpha.gif");
    // The other GIF fixtures straight over a target of their screen size.
    for (const std::string& name : FixturesOf("gif", ".gif")) {
        SCOPED_TRACE(name);
        fixtures::Expected e;
        int w = 40, h = 30;
        if (fixtures::ReadExpected(Fixture(name) + ".exp", e)) {
            w = e.width;
            h = e.height;
        }
        testutil::TempDir dir;
        for (const std::string& variant : Variants(testutil::ReadFile(Fixture(name)), name)) {
            std::string path = dir.Write("pic.gif", variant);
            std::vector<uint32_t> target(static_cast<size_t>(w) * h, 0xFF808080u);
            file::Handle f = file::Open(path, "rb");
            ASSERT_NE(f, nullptr);
            int tw = w, th = h, bits = 0;
            DecodedPixels result = DecodeGIF(f, tw, th, bits, target.data(), 0);
            file::Close(f);
            EXPECT_EQ(result.pixels, nullptr) << "an alpha merge makes no picture";
        }
    }
}

TEST(RobustTest, PngCompanions) {
    MutateCompanion("companion/png_alpha.jpg", "companion/png_alpha.png");
    MutateCompanion("companion/rgb_png.jpg", "companion/rgb_png.png");
}
