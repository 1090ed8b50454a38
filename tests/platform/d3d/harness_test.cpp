// The golden harness, the PNG files under it, the pngcmp tool and the handle table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/Com.h"
#include "platform/testing/Golden.h"
#include "platform/testing/Png.h"

namespace {

using platform::testing::Image;
namespace fs = std::filesystem;
// Compare even when the run updates goldens.
constexpr auto kCompare = platform::testing::GoldenMode::Compare;

// Gives every test an empty scratch folder named after the test under the build directory, so
// tests don't see each other's files. Path turns a bare name into a full path there, and Pngcmp
// keeps the tool's captured output in the same folder.
class Harness : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            fs::path(QH_BINARY_DIR) / "test-scratch" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A run that crashed never reached TearDown; its leftovers would otherwise still be here,
        // and a file expected to be missing might exist.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Alpha follows x and red follows y, so all 15 pixels differ: (4, 2) is 0xC8B41234. Alpha
    // stops at 200, so no pixel is opaque and a lost alpha channel shows.
    static Image Sample() {
        Image img(5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) img.At(x, y) = uint32_t(x * 50) << 24 | uint32_t(y * 90) << 16 | 0x1234u;
        return img;
    }

    std::string Path(const char* name) const { return (dir_ / name).string(); }

    // Runs pngcmp; answers its exit status and first output line.
    int Pngcmp(const std::string& args, std::string* line) const {
        std::string out = Path("pngcmp.txt");
        int status = std::system((std::string("\"") + QH_PNGCMP + "\" " + args + " > \"" + out + "\" 2>&1").c_str());
        std::ifstream in(out);
        std::getline(in, *line);
        // -1 stands for a tool that didn't exit normally, such as one ended by a signal; no real
        // exit status has that value.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

TEST_F(Harness, PngKeepsEveryChannelAndDropsAlphaOnlyWhenAsked) {
    Image img = Sample();
    ASSERT_TRUE(platform::testing::WritePng(Path("a.png"), img));
    Image back;
    ASSERT_TRUE(platform::testing::ReadPng(Path("a.png"), &back));
    EXPECT_EQ(back.pixels, img.pixels);
    ASSERT_TRUE(platform::testing::WritePngRgb(Path("rgb.png"), img));
    ASSERT_TRUE(platform::testing::ReadPng(Path("rgb.png"), &back));
    // The RGB file holds no alpha, so reading it back must give opaque pixels: 0x00001234 returns
    // as 0xFF001234.
    for (size_t i = 0; i < img.pixels.size(); ++i) EXPECT_EQ(back.pixels[i], img.pixels[i] | 0xFF000000u);
}

TEST_F(Harness, BrokenPngFilesFailWithAReason) {
    ASSERT_TRUE(platform::testing::WritePng(Path("a.png"), Sample()));
    std::string bytes;
    {
        std::ifstream in(Path("a.png"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The corrupt case keeps the first 40 bytes, which cover the PNG signature and header chunk (8
    // + 25 bytes), so the damage lies after a valid start.
    const std::pair<const char*, std::string> cases[] = {
        {"missing.png", ""},
        {"empty.png", std::string()},
        {"text.png", "not a picture at all"},
        {"truncated.png", bytes.substr(0, bytes.size() / 2)},
        {"corrupt.png", bytes.substr(0, 40) + std::string(bytes.size() - 40, '\x5A')},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before ReadPng opens the file.
        if (std::string(name) != "missing.png") std::ofstream(Path(name), std::ios::binary) << content;
        Image img;
        std::string error;
        EXPECT_FALSE(platform::testing::ReadPng(Path(name), &img, &error));
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_TRUE(img.Empty());
    }
}

TEST_F(Harness, MismatchNamesTheDifferenceAndWritesArtifacts) {
    // A golden in the scratch folder, named by an absolute path.
    fs::path rel = dir_ / "harness_golden.png";
    Image img = Sample();
    ASSERT_TRUE(platform::testing::WritePng(rel.string(), img));
    EXPECT_TRUE(platform::testing::CompareWithGolden(img, rel.string(), kCompare).ok);
    Image changed = img;
    changed.At(1, 1) += 7;  // blue 0x34 -> 0x3B
    // Alpha goes from 0xC8 to 0xF8, a delta of 48. That outdoes the blue change of 7 and is the
    // maximum the message must report.
    changed.At(4, 2) ^= 0x30000000u;
    platform::testing::GoldenResult r = platform::testing::CompareWithGolden(changed, rel.string(), kCompare);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("2 pixels, max delta 48"), std::string::npos) << r.message;
    size_t at = r.message.find("artifacts: ");
    ASSERT_NE(at, std::string::npos);
    // 11 is the length of "artifacts: ". The stem ends before ".{", where the message lists the
    // suffixes.
    std::string stem = r.message.substr(at + 11);
    stem = stem.substr(0, stem.find(".{"));
    Image actual, diff;
    ASSERT_TRUE(platform::testing::ReadPng(stem + ".actual.png", &actual));
    EXPECT_EQ(actual.pixels, changed.pixels);
    ASSERT_TRUE(platform::testing::ReadPng(stem + ".diff.png", &diff));
    // Red 0x87 at the changed pixel equals 0x80 plus its delta of 7.
    EXPECT_EQ(diff.At(1, 1) & 0xFF0000u, 0x870000u);
    uint32_t same = diff.At(0, 0);  // a grey copy where equal
    EXPECT_EQ(same >> 16 & 0xFF, same & 0xFF);
    EXPECT_EQ(same >> 8 & 0xFF, same & 0xFF);
    EXPECT_EQ(fs::path(stem).parent_path(), fs::path(QH_BINARY_DIR) / "test-artifacts");
    // The artifacts lie outside the scratch folder, so TearDown won't remove them.
    for (const char* kind : {".actual.png", ".expected.png", ".diff.png"}) fs::remove(stem + kind);
}

TEST_F(Harness, PngcmpReportsSameDifferAndInfo) {
    Image img = Sample();
    Image other = img;
    // Alpha rises from 0 to 255 here, which gives the max delta of 255 expected below.
    other.At(0, 0) = 0xFF000000u;
    other.At(2, 1) += 3;
    ASSERT_TRUE(platform::testing::WritePng(Path("a.png"), img));
    ASSERT_TRUE(platform::testing::WritePng(Path("b.png"), other));
    std::string line;
    EXPECT_EQ(Pngcmp(Path("a.png") + " " + Path("a.png"), &line), 0);
    EXPECT_EQ(line, "same 5x3");
    EXPECT_EQ(Pngcmp(Path("a.png") + " " + Path("b.png"), &line), 1);
    EXPECT_EQ(line, "differ: 2 pixels, max delta 255");
    EXPECT_EQ(Pngcmp("--info " + Path("b.png"), &line), 0);
    // The count of 15 includes alpha, since by RGB alone there are only five colours; the printed
    // pixel leaves alpha out.
    EXPECT_EQ(line, "5x3 colours=15 at(0,0)=000000");
    EXPECT_EQ(Pngcmp("--info " + Path("missing.png"), &line), 2);
}

TEST(Handles, IdsStartAtOneAndAreNeverReused) {
    struct Thing : platform::Unknown {};
    EXPECT_EQ(platform::HandleTable::IdOf(nullptr), -1);
    EXPECT_EQ(platform::HandleTable::Lookup(-1), nullptr);
    EXPECT_EQ(platform::HandleTable::Lookup(0), nullptr);
    std::vector<int32_t> seen;
    for (int i = 0; i < 20; ++i) {
        auto* t = new Thing;  // the allocator may hand out the same address again
        int32_t id = platform::HandleTable::IdOf(t);
        EXPECT_GE(id, 1);
        EXPECT_EQ(platform::HandleTable::IdOf(t), id);
        EXPECT_EQ(platform::HandleTable::Lookup(id), t);
        // Even if the new object sits at a freed one's address, the old ids must still find
        // nothing.
        for (int32_t old : seen) {
            EXPECT_NE(old, id);
            EXPECT_EQ(platform::HandleTable::Lookup(old), nullptr);
        }
        seen.push_back(id);
        // This drops the sole reference, so t must not be used afterwards; only its id is looked
        // up.
        EXPECT_EQ(t->Release(), 0u);
        EXPECT_EQ(platform::HandleTable::Lookup(id), nullptr);
    }
}

}  // namespace
