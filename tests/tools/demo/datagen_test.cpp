/*
 * Runs the qhdatagen program as a child process and checks its exit code, its messages and the
 * files it writes, decoding PNG and JPEG output to look at single pixels. Most tests write small
 * recipes into a temporary folder, call Generate and read the results back; two start from the
 * trees the build left under QH_BINARY_DIR. Sources, outputs and captured streams share one
 * temporary folder per test, so a loop over cases has to clear the source folder before each case,
 * or the previous case's files would be processed again.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/Png.h"
#include "tests/common/TempDir.h"
#include "tests/tools/demo/DecodeJpeg.h"
#include "tests/common/ShellQuote.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::Image;

using testutil::Quote;

// The exit code of a shell command (-1 when it did not exit normally).
int Shell(const std::string& command) {
    // std::system gives a POSIX wait status: the low seven bits hold a terminating signal, the
    // next byte the exit code. An exit with 1 arrives as 0x0100 and becomes 1; a status of 9
    // (killed by signal 9) becomes -1. The whole || expression is the condition of the ?:.
    const int status = std::system(command.c_str());
    return status == -1 || (status & 0x7F) ? -1 : (status >> 8) & 0xFF;
}

// Every file below root: path relative to it -> contents.
std::map<std::string, std::string> ReadTree(const std::string& root) {
    // Directories themselves are skipped, so an empty folder leaves no entry. Keys use forward
    // slashes, and the map keeps them sorted, which lets two trees be compared name by name in
    // order. A root that does not exist makes the iterator throw, which fails the test.
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            tree[fs::relative(entry.path(), root).generic_string()] = testutil::ReadFile(entry.path().string());
    return tree;
}

// A last line counts the same with or without its line end, and a blank line in between is kept as
// an empty string.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Colours are 0xAARRGGBB throughout, so alpha is the top byte.
uint8_t Alpha(uint32_t argb) { return static_cast<uint8_t>(argb >> 24); }

// Fixture for running the tool. GoogleTest builds a new one for each test, so every test starts
// with its own temporary folder and shares no files with the others.
class Datagen : public ::testing::Test {
protected:
    // qhdatagen on a source folder; the exit code.
    int Generate(const std::string& src, const std::string& out) {
        // Both streams are redirected to files that each run overwrites. Every path goes through
        // Quote because the command line is read by a shell. Only the font generator is named
        // here; the demo data test builds its own command to name the sound and video writers too.
        return Shell(Quote(QHDATAGEN_EXE) + " --fontgen " + Quote(FONTGEN_EXE) + " " + Quote(src) + " " + Quote(out) +
                     " >" + Quote(dir_ / "stdout.txt") + " 2>" + Quote(err_));
    }
    // Holds the messages of the latest run only, so read it before the next Generate.
    std::string Err() const { return testutil::ReadFile(err_); }

    // Draws one picture recipe; fails the test when the tool does.
    Image Draw(const std::string& recipe) {
        // Both folders are removed first. If the old output stayed, a run that wrote nothing would
        // leave the previous t.png in place and it would be read as the new picture. The checks
        // are EXPECT, not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns an Image; a failure is recorded and the caller goes on with
        // whatever was read.
        const std::string src = dir_ / "src", out = dir_ / "out";
        fs::remove_all(src);
        fs::remove_all(out);
        dir_.Write("src/pics/t.png.img", recipe);
        Image image;
        EXPECT_EQ(Generate(src, out), 0) << Err();
        std::string error;
        EXPECT_TRUE(platform::testing::ReadPng(out + "/pics/t.png", &image, &error)) << error;
        return image;
    }

    // Must stay above err_: members are initialised in order of declaration, and err_ takes its
    // path from dir_.
    testutil::TempDir dir_;
    std::string err_ = dir_ / "stderr.txt";
};

// ---------------------------------------------------------------------------
// The project's own demo data

// The tree the build made (the pack's tree and the loose folders beside the
// program), as one tree again.
std::map<std::string, std::string> BuildsDemoTree() {
    // Files read from a loose folder are named relative to that folder, so the folder's name is
    // put back in front: splash1.png becomes Branding/splash1.png, the key a direct run of the
    // tool yields. The contents can be moved out because the map being walked is a temporary that
    // lives until the loop ends.
    const std::string run = std::string(QH_BINARY_DIR) + "/game";
    auto tree = ReadTree(std::string(QH_BINARY_DIR) + "/demo-data");
    for (const char* loose : {"Branding", "wallpapers"})
        for (auto& [name, bytes] : ReadTree(run + "/" + loose)) tree[std::string(loose) + "/" + name] = std::move(bytes);
    return tree;
}

// This build's qhdatagen once more, against the tree the build made with the
// optimised data tools: another run, another build of the same code, the
// same bytes. Drawing and the PNG and JPEG writers are qhdatagen's own code;
// the fonts, sounds and clips come from the optimised tools the build ran
// (their own tests run this build's copies).
TEST_F(Datagen, TheDemoDataComesOutTheSameEveryRun) {
    // Runs the tool with the HOST_ helper programs, the ones the build used, so fonts, sounds and
    // clips have the same origin on both sides of the comparison.
    const std::string src = std::string(QH_SOURCE_DIR) + "/data";
    ASSERT_EQ(Shell(Quote(QHDATAGEN_EXE) + " --fontgen " + Quote(HOST_FONTGEN_EXE) + " --mksnd " +
                    Quote(HOST_MKSND_EXE) + " --mkogv " + Quote(HOST_MKOGV_EXE) + " " + Quote(src) + " " +
                    Quote(dir_ / "d1") + " >" + Quote(dir_ / "stdout.txt") + " 2>" + Quote(err_)),
              0)
        << Err();
    const auto first = ReadTree(dir_ / "d1");
    const auto built = BuildsDemoTree();
    // Names first: a difference in bytes is then one name, not the whole tree.
    std::vector<std::string> names, builtNames;
    for (const auto& entry : first) names.push_back(entry.first);
    for (const auto& entry : built) builtNames.push_back(entry.first);
    // Has to stop the test on a mismatch: the next loop calls built.at(name), which throws for a
    // name the other tree lacks.
    ASSERT_EQ(names, builtNames);
    // Compared with == inside EXPECT_TRUE so that a failure prints the file's name and not two
    // binary blobs.
    for (const auto& [name, bytes] : first) EXPECT_TRUE(bytes == built.at(name)) << name << " differs";

    // Two trees that both lack a file still compare equal, so the files that must exist are named
    // here.
    for (const char* name : {"Branding/splash1.png", "data/gfx/logo/engine.png", "data/fonts/menu.png",
                             "data/fonts/menu.xml", "data/fonts/small.png", "data/fonts/small.xml",
                             "data/EN/texts.txt"})
        EXPECT_EQ(first.count(name), 1u) << name;
    for (const auto& [name, bytes] : first) {
        // Only generated files: no recipes, and nothing from the folder's top (README, CMake list).
        EXPECT_NE(name.find('/'), std::string::npos) << name;
        // The length test comes first because size() - strlen(suffix) is unsigned and would wrap
        // for a name shorter than the suffix. For p/a.png.img the compare starts at 11 - 4 = 7 and
        // sees .img.
        for (const char* suffix : {".img", ".font", ".utf8"})
            EXPECT_FALSE(name.size() > std::strlen(suffix) &&
                         name.compare(name.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
                << name;
    }

    Image splash;
    ASSERT_TRUE(platform::testing::ReadPng(dir_ / "d1/Branding/splash1.png", &splash));
    EXPECT_EQ(splash.width, 800);
    EXPECT_EQ(splash.height, 600);
    // A font definition names its atlas by the path the game opens it from.
    TiXmlDocument font;
    // TinyXML leaves no root element when the text does not parse that far, so the root is checked
    // before its attribute is read.
    font.Parse(first.at("data/fonts/menu.xml").c_str());
    ASSERT_TRUE(font.RootElement());
    EXPECT_STREQ(font.RootElement()->Attribute("texture"), "data/fonts/menu.png");
}

TEST_F(Datagen, TheRunFolderHasThePackAndTheLooseBranding) {
    const std::string run = std::string(QH_BINARY_DIR) + "/game";
    const std::string list = dir_ / "list.txt";
    // The listing goes to a file, one name per line, and Lines splits it again.
    ASSERT_EQ(Shell(Quote(QHPACK_EXE) + " --list " + Quote(run + "/qh.dat") + " >" + Quote(list)), 0);
    const std::vector<std::string> names = Lines(testutil::ReadFile(list));

    // The pack holds exactly the generated tree, stored lower-cased.
    std::vector<std::string> tree;
    for (const auto& [name, bytes] : ReadTree(std::string(QH_BINARY_DIR) + "/demo-data")) {
        std::string lower = name;
        // The parameter is unsigned char because std::tolower is undefined for the negative values
        // a plain char can hold for bytes above 0x7F.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        tree.push_back(lower);
    }
    // The pack lists a folder's files before its subfolders: compare as sets.
    std::vector<std::string> listed = names;
    std::sort(listed.begin(), listed.end());
    std::sort(tree.begin(), tree.end());
    // Sorted vectors still count repeats, so a name listed twice in the pack fails here, which a
    // std::set would hide.
    EXPECT_EQ(listed, tree);
    for (const char* name : {"data/en/texts.txt", "data/fonts/menu.png", "data/fonts/menu.xml", "data/fonts/small.png",
                             "data/fonts/small.xml", "data/gfx/logo/engine.png"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // rfind with position 0 can match only at the start, so this asks whether the name begins with
    // branding/. Those files lie beside the pack and must not be in it as well.
    for (const std::string& name : names) EXPECT_NE(name.rfind("branding/", 0), 0u) << name;

    EXPECT_TRUE(fs::is_regular_file(run + "/Branding/splash1.png"));
    EXPECT_FALSE(fs::exists(run + "/qh.data"));
}

// ---------------------------------------------------------------------------
// Picture recipes

struct Probe {
    // One pixel to look at, counted from the top left corner.
    int x, y;
    // For an edge probe only the low 24 bits are compared, so the alpha byte written here does not
    // matter: 0x000000FF with edge set means blue of some partial coverage.
    uint32_t argb;
    bool edge = false;  // anti-aliased: argb's colour with 0 < alpha < 255
};

// A recipe, the size its picture must have and the pixels to check. The symmetric flag needs a
// square picture, since transposing swaps x and y.
struct DrawCase {
    const char* name;
    const char* recipe;
    int width, height;
    std::vector<Probe> probes;
    bool symmetric = false;  // the same under left-right and top-bottom mirroring and transposing
};

// The table is built on the first call and kept, so the returned reference stays valid for the
// rest of the run.
const std::vector<DrawCase>& DrawCases() {
    // The expected values can be worked out by hand. The ramp from alpha 1 to 253 over 5 pixels
    // goes up by 63: 1, 64, 127, 190, 253. The clipped ramp starts at x = -2, so the two visible
    // pixels are its third and fourth: blue 126 (7E) and 189 (BD). Red of alpha 128 over opaque
    // blue leaves red 128 and blue 127, hence FF80007F. The translucent frame must cover its
    // corners once only, because a second coat would raise their alpha above 80.
    static const std::vector<DrawCase> cases = {
        {"size alone is clear", "size 3 2\n", 3, 2, {{0, 0, 0}, {2, 1, 0}}},
        {"fill", "size 4 4\nfill FF112233  # all of it\n", 4, 4, {{0, 0, 0xFF112233}, {3, 3, 0xFF112233}}},
        {"rect clipped at the left",
         "size 4 4\nrect -1 1 3 2 FFFF0000\n",
         4,
         4,
         {{0, 1, 0xFFFF0000}, {1, 2, 0xFFFF0000}, {2, 1, 0}, {0, 0, 0}, {0, 3, 0}}},
        {"frame 1 wide",
         "size 6 6\nframe 0 0 6 6 1 FF00FF00\n",
         6,
         6,
         {{0, 0, 0xFF00FF00}, {5, 5, 0xFF00FF00}, {0, 3, 0xFF00FF00}, {3, 0, 0xFF00FF00}, {1, 1, 0}, {4, 4, 0}}},
        {"frame thicker than half is a rect", "size 6 6\nframe 0 0 6 6 3 FF00FF00\n", 6, 6, {{2, 2, 0xFF00FF00}}},
        {"translucent frame is even at the corners",
         "size 6 6\nframe 0 0 6 6 2 80FFFFFF\n",
         6,
         6,
         {{0, 0, 0x80FFFFFF}, {1, 4, 0x80FFFFFF}, {5, 2, 0x80FFFFFF}}},
        {"circle",
         "size 16 16\ncircle 8 8 6 FF0000FF\n",
         16,
         16,
         {{8, 8, 0xFF0000FF}, {7, 7, 0xFF0000FF}, {0, 0, 0}, {8, 1, 0}, {13, 4, 0x000000FF, true}},
         true},
        {"polygon with a slanted edge",
         "size 8 8\npoly FFFFFFFF 0,0 8,0 0,8\n",
         8,
         8,
         {{1, 1, 0xFFFFFFFF}, {6, 6, 0}, {3, 4, 0x00FFFFFF, true}, {0, 7, 0x00FFFFFF, true}}},
        {"pentagram: even-odd leaves the middle clear",
         "size 32 32\npoly FFFFFFFF 16,1 25,29 2,11 30,11 7,29\n",
         32,
         32,
         {{15, 5, 0xFFFFFFFF}, {16, 16, 0}, {0, 31, 0}}},
        {"hramp: an alpha ramp 1 to 253",
         "size 5 1\nhramp 0 0 5 1 01FFFFFF FDFFFFFF\n",
         5,
         1,
         {{0, 0, 0x01FFFFFF}, {1, 0, 0x40FFFFFF}, {2, 0, 0x7FFFFFFF}, {3, 0, 0xBEFFFFFF}, {4, 0, 0xFDFFFFFF}}},
        {"vramp: every channel, rounded",
         "size 1 3\nvramp 0 0 1 3 FF00FF00 0100FFFF\n",
         1,
         3,
         {{0, 0, 0xFF00FF00}, {0, 1, 0x8000FF80}, {0, 2, 0x0100FFFF}}},
        {"ramp clipped keeps its own ends",
         "size 2 1\nhramp -2 0 5 1 FF000000 FF0000FC\n",
         2,
         1,
         {{0, 0, 0xFF00007E}, {1, 0, 0xFF0000BD}}},
        {"normal blend: half red over blue",
         "size 1 1\nfill FF0000FF\nrect 0 0 1 1 80FF0000\n",
         1,
         1,
         {{0, 0, 0xFF80007F}}},
        {"normal blend over clear keeps the colour", "size 1 1\nrect 0 0 1 1 40123456\n", 1, 1, {{0, 0, 0x40123456}}},
        {"copy blend replaces",
         "size 1 1\nfill FF0000FF\nblend copy\nrect 0 0 1 1 80FF0000\n",
         1,
         1,
         {{0, 0, 0x80FF0000}}},
        {"copy blend punches a clear hole",
         "size 16 16\nfill FFFFFFFF\nblend copy\ncircle 8 8 4 00000000\nblend normal\nrect 0 0 1 1 80000000\n",
         16,
         16,
         {{8, 8, 0}, {15, 15, 0xFFFFFFFF}, {0, 0, 0xFF7F7F7F}}},
    };
    return cases;
}

TEST_F(Datagen, EachCommandDrawsWhatItShould) {
    for (const DrawCase& c : DrawCases()) {
        SCOPED_TRACE(c.name);
        const Image image = Draw(c.recipe);
        // The size is settled before any pixel is read, so the probes and the mirror loop below
        // stay within the picture.
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        for (const Probe& p : c.probes) {
            const uint32_t got = image.At(p.x, p.y);
            if (p.edge) {
                // The exact coverage of an edge pixel is left open. It must have the full colour
                // and an alpha strictly between 0 and 255, which shows that smoothing touches
                // alpha and does not darken the colour.
                EXPECT_EQ(got & 0xFFFFFF, p.argb & 0xFFFFFF) << p.x << "," << p.y;
                EXPECT_GT(Alpha(got), 0) << p.x << "," << p.y;
                EXPECT_LT(Alpha(got), 255) << p.x << "," << p.y;
            } else {
                EXPECT_EQ(got, p.argb) << std::hex << p.x << "," << p.y << " got " << got;
            }
        }
        if (c.symmetric) {
            // Column x pairs with n - x: in the 16 pixel picture 3 goes with 12. The circle's
            // centre 8,8 is the corner shared by pixels 7 and 8, which is why 7,7 and 8,8 are both
            // inside and the mirror images can match exactly.
            const int n = image.width - 1;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    ASSERT_EQ(image.At(x, y), image.At(n - x, y)) << x << "," << y;
                    ASSERT_EQ(image.At(x, y), image.At(x, n - y)) << x << "," << y;
                    ASSERT_EQ(image.At(x, y), image.At(y, x)) << x << "," << y;
                }
        }
    }
}

// Whether two colours differ by at most tolerance in each channel.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    // Goes through all four bytes, alpha included. The bytes are widened to int first so that the
    // difference can be negative; 0x7D against 0x80 gives -3 and passes with a tolerance of 3.
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

TEST_F(Datagen, JpegRecipesBecomeBlockMeanBaselineJpegs) {
    // 20 x 12: a partial column and row of blocks. Block (0,0) is all red,
    // (1,0) half white over black, (2,0) (4 columns wide) green, the lower
    // row blue with a clear (black) hole in its first block's left half.
    dir_.Write("src/pics/t.jpg.img",
               "size 20 12\n"
               "fill FF0000FF\n"
               "rect 0 0 8 8 FFFF0000\n"
               "rect 8 0 8 8 FF000000\n"
               "rect 8 0 4 8 FFFFFFFF\n"
               "rect 16 0 4 8 FF00FF00\n"
               "blend copy\n"
               "rect 0 8 4 4 00FFFFFF\n");
    ASSERT_EQ(Generate(dir_ / "src", dir_ / "out"), 0) << Err();
    const std::string bytes = testutil::ReadFile(dir_ / "out/pics/t.jpg");
    // Keeps size() - 2 below from wrapping on an empty file. A JPEG begins with the marker FF D8
    // and ends with FF D9, so the last check also shows the file was not cut short.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");
    demotest::DecodedJpeg jpeg;
    ASSERT_TRUE(demotest::DecodeJpeg(bytes, &jpeg));
    ASSERT_EQ(jpeg.width, 20);
    ASSERT_EQ(jpeg.height, 12);
    // Each block is flat: its mean colour (a partial block counts its last
    // row and column again, as if the picture went on).
    const struct {
        // Position in blocks of 8 pixels, not in pixels: bx 2 starts at column 16.
        int bx, by;
        uint32_t mean;
    } blocks[] = {
        {0, 0, 0xFFFF0000}, {1, 0, 0xFF808080}, {2, 0, 0xFF00FF00},
        // Rows 8..11 stand for 8..15: the hole (alpha 0, over black) is half the block.
        {0, 1, 0xFF000080}, {1, 1, 0xFF0000FF}, {2, 1, 0xFF0000FF},
    };
    // The upper limits cut the partial blocks down to the real picture: block 2,1 covers columns
    // 16 to 19 and rows 8 to 11. Every pixel must equal its block's first one exactly, while the
    // colour itself may be off by 3 per channel, since it is rounded on the way through the JPEG's
    // luma and chroma. Block 1,0 has 4 white columns of 8, so its mean is 127.5, or 80 in hex.
    for (const auto& b : blocks) {
        SCOPED_TRACE(testing::Message() << "block " << b.bx << "," << b.by);
        for (int y = b.by * 8; y < std::min(b.by * 8 + 8, 12); ++y)
            for (int x = b.bx * 8; x < std::min(b.bx * 8 + 8, 20); ++x) {
                ASSERT_EQ(jpeg.At(x, y), jpeg.At(b.bx * 8, b.by * 8)) << x << "," << y;
            }
        EXPECT_TRUE(Near(jpeg.At(b.bx * 8, b.by * 8), b.mean, 3)) << std::hex << jpeg.At(b.bx * 8, b.by * 8);
    }
    // Grey levels survive exactly (no colour difference to round).
    dir_.Write("src/pics/t.jpg.img", "size 8 8\nfill FF404040\n");
    // Writes to a second folder, so the picture read next cannot be the one from the first run.
    ASSERT_EQ(Generate(dir_ / "src", dir_ / "out2"), 0) << Err();
    ASSERT_TRUE(demotest::DecodeJpeg(testutil::ReadFile(dir_ / "out2/pics/t.jpg"), &jpeg));
    EXPECT_EQ(jpeg.At(3, 5), 0xFF404040u);
}

// Columns that hold any ink.
std::pair<int, int> InkColumns(const Image& image) {
    // A picture without ink returns {width, -1}, so first is greater than second; callers can tell
    // emptiness by that.
    int first = image.width, last = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (Alpha(image.At(x, y)) != 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(Datagen, TextCopiesTheFontGeneratorsLetters) {
    // The letter as fontgen makes it on its own.
    ASSERT_EQ(Shell(Quote(FONTGEN_EXE) + " --ttf " + Quote(QH_DEJAVU_SANS) +
                    " --px 20 --codes 48 --texture h.png --png " + Quote(dir_ / "h.png") + " --xml " +
                    Quote(dir_ / "h.xml")),
              0);
    // The atlas serves as the reference: each pixel of the text drawn below is predicted from the
    // letter's cell in it.
    Image atlas;
    ASSERT_TRUE(platform::testing::ReadPng(dir_ / "h.png", &atlas));
    TiXmlDocument doc;
    doc.Parse(testutil::ReadFile(dir_ / "h.xml").c_str());
    ASSERT_TRUE(doc.RootElement());
    // One code was asked for, 48, which is H in hexadecimal, so the first Letter element is the
    // one wanted.
    const TiXmlElement* letter = doc.RootElement()->FirstChildElement("Letter");
    ASSERT_TRUE(letter);
    // The zeros matter: QueryIntAttribute leaves its target untouched when the attribute is
    // missing.
    int lx = 0, ly = 0, w = 0, h = 0, a = 0, c = 0;
    letter->QueryIntAttribute("x", &lx);
    letter->QueryIntAttribute("y", &ly);
    letter->QueryIntAttribute("w", &w);
    letter->QueryIntAttribute("h", &h);
    letter->QueryIntAttribute("a", &a);
    letter->QueryIntAttribute("c", &c);

    // Two of them: the second one a + w + c further on. H's letters do not overlap.
    ASSERT_GE(c, 0);
    const Image image = Draw("size 60 40\ntext 5 3 20 left FF20A0E0 \"HH\"\n");
    // The distance from one letter's start to the next. The cell itself begins a pixels after the
    // pen, as the loop below applies it.
    const int advance = a + w + c;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Text is placed by the top of its line, so row 3 of the picture is row 0 of the
            // letter's cell.
            const int gy = y - 3;
            uint8_t coverage = 0;
            // Looks the pixel up in both letters. A later hit replaces an earlier one and nothing
            // is blended, so the prediction holds only while the two cells stay apart.
            for (int pen : {5, 5 + advance}) {
                const int gx = x - pen - a;
                if (gx >= 0 && gx < w && gy >= 0 && gy < h) coverage = Alpha(atlas.At(lx + gx, ly + gy));
            }
            // The text colour is opaque, so the atlas alpha is taken over unchanged. Where there
            // is no coverage the pixel must be 0 altogether, not the text colour with alpha 0.
            const uint32_t want = coverage ? uint32_t{coverage} << 24 | 0x20A0E0 : 0;
            ASSERT_EQ(image.At(x, y), want) << x << "," << y;
        }
}

TEST_F(Datagen, TextAlignsOnItsAnchor) {
    // The same string is drawn three times at anchor x = 100, so only the alignment word differs.
    // Left puts all ink at column 100 or beyond, right puts it all before 100, and center has ink
    // on both sides.
    const std::pair<int, int> left = InkColumns(Draw("size 200 30\ntext 100 2 18 left FFFFFFFF \"Abc\"\n"));
    const std::pair<int, int> right = InkColumns(Draw("size 200 30\ntext 100 2 18 right FFFFFFFF \"Abc\"\n"));
    const std::pair<int, int> center = InkColumns(Draw("size 200 30\ntext 100 2 18 center FFFFFFFF \"Abc\"\n"));
    ASSERT_LE(left.first, left.second);
    EXPECT_GE(left.first, 100);
    EXPECT_LT(right.second, 100);
    // The same letters, only moved.
    EXPECT_EQ(left.second - left.first, right.second - right.first);
    // Only the left picture is checked for ink directly. An empty one here would come back as
    // {200, -1}, a difference of -201 that cannot equal the left one's, so these comparisons catch
    // it too.
    EXPECT_EQ(left.second - left.first, center.second - center.first);
    EXPECT_LT(right.first, center.first);
    EXPECT_LT(center.first, 100);
    EXPECT_GT(center.second, 100);
    EXPECT_LT(center.first, left.first);
}

TEST_F(Datagen, TextBeyondLatin1AndSeveralSizesInOnePicture) {
    // Cyrillic needs a second atlas at that size; the 10 pixel line is lower.
    const Image image =
        Draw("size 120 60\ntext 2 0 30 left FF000000 \"\xD0\x96 \\\"q\\\"\"\ntext 2 40 10 left FF000000 \"ab\"\n");
    // Each pair starts out inverted (top 60, bottom -1), so the first inked row sets both and a
    // line that drew nothing keeps bottom at -1 for the checks below.
    int tallTop = 60, tallBottom = -1, smallTop = 60, smallBottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (Alpha(image.At(x, y))) {
                // Row 40, where the second text starts, divides the picture. The references choose
                // which pair this pixel widens, so ink of the first line reaching row 40 would be
                // counted as the second's.
                int& top = y < 40 ? tallTop : smallTop;
                int& bottom = y < 40 ? tallBottom : smallBottom;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(tallBottom, 0);
    ASSERT_GE(smallBottom, 0);
    // The sizes are 30 and 10 pixels, so the first line must be well over twice as tall. If both
    // texts were drawn from one size of atlas, the two extents would be close and this would fail.
    EXPECT_GT(tallBottom - tallTop, 2 * (smallBottom - smallTop));
}

// ---------------------------------------------------------------------------
// Faults in sources

struct FaultCase {
    // Shown by SCOPED_TRACE when the case fails.
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;  // below the source folder
    const char* where;                                      // "<file>:<line>" or "<file>"
    const char* reason;                                     // part of the message
};

TEST_F(Datagen, AFaultNamesTheFileAndLine) {
    const std::vector<FaultCase> cases = {
        {"bad colour", {{"p/a.png.img", "size 4 4\nrect 0 0 2 2 FF00\n"}}, "p/a.png.img:2", "not a colour"},
        {"unknown command after blank and comment lines",
         {{"p/a.png.img", "size 4 4\n\n  # note\nrectangle 0 0 1 1 FFFFFFFF\n"}},
         "p/a.png.img:4",
         "unknown command 'rectangle'"},
        {"drawing before size", {{"p/a.png.img", "fill FFFFFFFF\n"}}, "p/a.png.img:1", "'size' must come before"},
        {"size twice", {{"p/a.png.img", "size 4 4\nsize 2 2\n"}}, "p/a.png.img:2", "twice"},
        {"empty size", {{"p/a.png.img", "size 0 4\n"}}, "p/a.png.img:1", "outside 1..4096"},
        {"no size at all", {{"p/a.png.img", "# nothing yet\n"}}, "p/a.png.img", "no 'size' command"},
        {"polygon of two points", {{"p/a.png.img", "size 4 4\npoly FFFFFFFF 0,0 1,1\n"}}, "p/a.png.img:2",
         "expected: poly"},
        {"junk in a number", {{"p/a.png.img", "size 4 4\nrect 0 0 2x 2 FFFFFFFF\n"}}, "p/a.png.img:2",
         "not a whole number"},
        {"unknown alignment", {{"p/a.png.img", "size 4 4\ntext 0 0 12 middle FFFFFFFF \"x\"\n"}}, "p/a.png.img:2",
         "align"},
        {"open quote", {{"p/a.png.img", "size 4 4\ntext 0 0 12 left FFFFFFFF \"x\n"}}, "p/a.png.img:2",
         "closing quote"},
        {"unquoted text", {{"p/a.png.img", "size 4 4\ntext 0 0 12 left FFFFFFFF x\n"}}, "p/a.png.img:2",
         "expected: text"},
        {"recipe for a picture that is neither PNG nor JPEG", {{"p/a.gif.img", "size 4 4\n"}}, "p/a.gif.img",
         "NAME.png.img or NAME.jpg.img"},
        {"font codes", {{"f/m.font", "px 16\ncodes 20-7G\n"}}, "f/m.font:2", "hexadecimal"},
        {"font without px", {{"f/m.font", "codes 20-7E\n"}}, "f/m.font", "no 'px' line"},
        {"font setting twice", {{"f/m.font", "px 16\npx 18\n"}}, "f/m.font:2", "twice"},
        {"strings line without key", {{"EN/t.txt.utf8", "ID_A;a\nID_B b\n"}}, "EN/t.txt.utf8:2", "KEY;text"},
        {"strings not UTF-8", {{"EN/t.txt.utf8", "ID_A;a\nID_B;b\xFF\n"}}, "EN/t.txt.utf8:2", "not UTF-8"},
        {"strings with a second semicolon", {{"EN/t.txt.utf8", "ID_A;a;b\n"}}, "EN/t.txt.utf8:1", "second ';'"},
        {"strings with a tab", {{"EN/t.txt.utf8", "ID_A;a\tb\n"}}, "EN/t.txt.utf8:1", "control character"},
        {"sound recipe for neither WAV nor Ogg", {{"s/a.snd", "rate 48000\n"}}, "s/a.snd", "NAME.wav.snd"},
        {"unknown sound setting", {{"s/a.wav.snd", "rate 48000\nvolume 3\n"}}, "s/a.wav.snd:2", "bad recipe line"},
        {"video recipe for no Theora file", {{"v/a.vid", "clip\nsize 16 16\n"}}, "v/a.vid", "NAME.ogv.vid"},
        {"video recipe without a clip line", {{"v/a.ogv.vid", "size 16 16\n"}}, "v/a.ogv.vid:1",
         "the clip line must come first"},
        {"video recipe of nothing", {{"v/a.ogv.vid", "# empty\n"}}, "v/a.ogv.vid", "no clip line"},
        {"video recipe with two clip lines", {{"v/a.ogv.vid", "clip\nclip --frames 2\nsize 16 16\n"}},
         "v/a.ogv.vid:2", "a second clip line"},
        {"video recipe naming its own picture", {{"v/a.ogv.vid", "clip --picture x.png\nsize 16 16\n"}},
         "v/a.ogv.vid:1", "--picture"},
        {"video recipe with a word before its options", {{"v/a.ogv.vid", "clip 25\nsize 16 16\n"}},
         "v/a.ogv.vid:1", "not an option"},
        {"video recipe's picture names the file's line",
         {{"v/a.ogv.vid", "# a clip\nclip --frames 2\nsize 16 16\nrect 0 0 2x 2 FFFFFFFF\n"}},
         "v/a.ogv.vid:4",
         "not a whole number"},
        {"video writer refusing an option", {{"v/a.ogv.vid", "clip --fps fast\nsize 16 16\n"}}, "v/a.ogv.vid",
         "the video writer failed"},
        {"video writer refusing the picture's size", {{"v/a.ogv.vid", "clip --size 32x32\nsize 16 16\n"}},
         "v/a.ogv.vid", "the video writer failed"},
        {"two sources, one output (as the pack names it)",
         {{"p/a.png.img", "size 1 1\n"}, {"p/A.png", "x"}},
         "p/a.png.img",
         "makes p/a.png, as"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string src = dir_ / "src";
        // Without this the faulty file of the case before would still be there and could be the
        // one reported.
        fs::remove_all(src);
        for (const auto& [name, text] : c.files) dir_.Write(std::string("src/") + name, text);
        // Exactly 1, so a tool that died from a signal (-1 from Shell) does not pass as one that
        // reported a fault.
        EXPECT_EQ(Generate(src, dir_ / "out"), 1);
        // A line of its own names the place (a writer's own messages may come before ours).
        const std::string err = Err(), where = src + "/" + c.where + ": ";
        // The place must stand at the start of the output or right after a line end. Its closing
        // colon and space make the match exact: a case that expects only the file name does not
        // accept a message that goes on with a line number.
        EXPECT_TRUE(err.rfind(where, 0) == 0 || err.find("\n" + where) != std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
}

// ---------------------------------------------------------------------------
// Strings tables and plain files

TEST_F(Datagen, StringsTableBecomesUtf16WithBomAndCrLf) {
    // A UTF-8 mark, CR LF and LF line ends, a blank line and no final line end.
    dir_.Write("src/data/EN/texts.txt.utf8", "\xEF\xBB\xBFID_A;H\xC3\xA9|x\r\n\nID_B;\xF0\x9F\x99\x82\nID_C;c");
    // Holds a CR LF on purpose: unlike a strings table, it must come out with its line ends as
    // they were.
    dir_.Write("src/data/doc.xml", "<a>\r\n</a>");
    ASSERT_EQ(Generate(dir_ / "src", dir_ / "out"), 0) << Err();
    // Each piece gives its length because the text is full of zero bytes, at which a plain C
    // string would end. The first line is 11 UTF-16 units (ID_A; then H, é, |, x, CR, LF), so 22
    // bytes, low byte first. The smiley U+1F642 lies above U+FFFF and becomes the pair D83D DE42,
    // stored as 3D D8 42 DE. The input's own UTF-8 mark and its blank line leave nothing behind,
    // and the last line gains the line end it lacked.
    const std::string want = std::string("\xFF\xFE", 2) +  // byte-order mark
                             std::string("I\0D\0_\0A\0;\0H\0\xE9\0|\0x\0\r\0\n\0", 22) +
                             std::string("I\0D\0_\0B\0;\0\x3D\xD8\x42\xDE\r\0\n\0", 18) +  // a surrogate pair
                             std::string("I\0D\0_\0C\0;\0c\0\r\0\n\0", 16);
    EXPECT_EQ(testutil::ReadFile(dir_ / "out/data/EN/texts.txt"), want);
    // Other files are copied byte for byte; top-level files are not data.
    EXPECT_EQ(testutil::ReadFile(dir_ / "out/data/doc.xml"), "<a>\r\n</a>");
}

TEST_F(Datagen, SoundRecipesBecomeWavAndOggFiles) {
    dir_.Write("src/sound/tick.wav.snd", "# a tick\nrate 22050\nchannels 2\nbits 8\nlength 100\ntone 1000 0 100 -6\n");
    dir_.Write("src/sound/tune.ogg.snd", "rate 44100\nchannels 2\nlength 500\ntone 440 0 500 -12\nramp 10\n");
    ASSERT_EQ(Generate(dir_ / "src", dir_ / "out"), 0) << Err();
    const auto tree = ReadTree(dir_ / "out");
    // Two files out for two recipes in, so the recipes themselves were not copied along.
    ASSERT_EQ(tree.size(), 2u);
    const std::string wav = tree.at("sound/tick.wav");
    // 44 bytes is the length of a plain WAV header. The check also keeps the fixed offsets read
    // below, 22 and 34, inside the string.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(static_cast<uint8_t>(wav[22]), 2);   // channels
    EXPECT_EQ(static_cast<uint8_t>(wav[34]), 8);   // bits
    // 22050 frames a second for 0.1 s are 2205 frames of two one-byte samples, 4410 bytes after
    // the header.
    EXPECT_EQ(wav.size(), 44u + 2205u * 2);        // 100 ms of 8-bit stereo at 22.05 kHz
    const std::string ogg = tree.at("sound/tune.ogg");
    EXPECT_EQ(ogg.substr(0, 4), "OggS");
    // OggS only marks the container. The codec's name in the stream's first header tells that the
    // sound inside is Vorbis.
    EXPECT_NE(ogg.find("vorbis"), std::string::npos);
}

TEST_F(Datagen, VideoRecipesBecomeTheoraClipsOfTheirPicture) {
    // The picture recipe below is cut from this text at the first occurrence of size, so neither
    // the note nor the clip line may contain that word.
    const std::string recipe =
        "# the clip's options, then its picture\n"
        "clip --fps 25 --frames 4\n"
        "size 64 48\n"
        "fill FF203040\n"
        "text 32 16 12 center FFFFFFFF \"Clip\"\n";
    dir_.Write("src/movies/a.ogv.vid", recipe);
    // The same picture through the picture recipe, for what it must show.
    dir_.Write("src/pics/a.png.img", recipe.substr(recipe.find("size")));
    ASSERT_EQ(Generate(dir_ / "src", dir_ / "out"), 0) << Err();
    const auto tree = ReadTree(dir_ / "out");
    ASSERT_EQ(tree.size(), 2u) << "the clip's picture is no output of its own";
    const std::string clip = tree.at("movies/a.ogv");
    EXPECT_EQ(clip.substr(0, 4), "OggS");
    // A Theora stream's identification header starts with the byte 80 followed by the codec's
    // name.
    EXPECT_NE(clip.find("\x80theora"), std::string::npos);
    // Run again: the same bytes.
    ASSERT_EQ(Generate(dir_ / "src", dir_ / "out2"), 0) << Err();
    // An Ogg stream carries a serial number, so equal bytes also require that it is chosen the
    // same way on each run.
    EXPECT_EQ(testutil::ReadFile(dir_ / "out2/movies/a.ogv"), clip);
    // The same picture and options given to the writer itself make the same file.
    const std::string direct = dir_ / "direct.ogv";
    // Gives the writer the PNG that the picture recipe made. Equal bytes then prove two things at
    // once: the clip shows that very picture, and the options on the clip line reached the writer
    // unchanged.
    ASSERT_EQ(Shell(Quote(QH_MKOGV_EXE) + " --picture " + Quote(dir_ / "out/pics/a.png") +
                    " --fps 25 --frames 4 " + Quote(direct)),
              0);
    EXPECT_EQ(testutil::ReadFile(direct), clip);
}

// Three ways to be left out: a file directly in the source folder, a file with an ordinary name
// inside a dot folder, and a dot file inside a data folder. Only data/keep.txt is neither.
TEST_F(Datagen, TopLevelFilesAndDotFilesAreNotData) {
    dir_.Write("src/README.md", "about");
    dir_.Write("src/.hidden/x.txt", "x");
    dir_.Write("src/data/.swap", "x");
    dir_.Write("src/data/keep.txt", "k");
    ASSERT_EQ(Generate(dir_ / "src", dir_ / "out"), 0) << Err();
    const auto tree = ReadTree(dir_ / "out");
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree.begin()->first, "data/keep.txt");
}

// ---------------------------------------------------------------------------
// Repeated panels

TEST_F(Datagen, RepeatedPanelsWriteTheFragmentOncePerItem) {
    // Ranges include both ends and are worked through in the order written: ch0:2-3 gives two
    // copies and ch7:10-10 gives one. In each copy {ch} becomes the name and {n} the number
    // without padding, in every place they occur, and the fragment's indentation is kept.
    dir_.Write("src/p/slides.xml.each",
               "# two chapters\n\neach ch0:2-3 ch7:10-10\n"
               "  <Panel name=\"{ch}_Slide{n}\"><PanelControl name=\"p\" mdl_idx=\"pic_{ch}\" data=\"{n}\"/></Panel>\n");
    ASSERT_EQ(Generate(dir_ / "src", dir_ / "out"), 0) << Err();
    EXPECT_EQ(testutil::ReadFile(dir_ / "out/p/slides.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Panels>\n"
              "  <Panel name=\"ch0_Slide2\"><PanelControl name=\"p\" mdl_idx=\"pic_ch0\" data=\"2\"/></Panel>\n"
              "  <Panel name=\"ch0_Slide3\"><PanelControl name=\"p\" mdl_idx=\"pic_ch0\" data=\"3\"/></Panel>\n"
              "  <Panel name=\"ch7_Slide10\"><PanelControl name=\"p\" mdl_idx=\"pic_ch7\" data=\"10\"/></Panel>\n"
              "</Panels>\n");
    // The output drops the .each ending; the recipe must not appear under its own name as well.
    EXPECT_FALSE(fs::exists(dir_ / "out/p/slides.xml.each"));
}

TEST_F(Datagen, AFaultInRepeatedPanelsNamesTheFileAndLine) {
    const std::string fragment = "<Panel name=\"{ch}_{n}\"/>\n";
    // The text is a std::string because most cases join it from pieces; a const char* would point
    // into a temporary that is gone before the loop runs.
    const struct {
        const char* name;
        const char* file;
        std::string text;
        const char* where;
        const char* reason;
    } cases[] = {
        {"no each line", "p/a.xml.each", fragment, "p/a.xml.each:1", "the 'each' line must come first"},
        {"nothing at all", "p/a.xml.each", "# only a note\n", "p/a.xml.each", "no 'each' line"},
        {"no items", "p/a.xml.each", "each\n" + fragment, "p/a.xml.each:1", "expected: each NAME:FROM-TO"},
        {"no range", "p/a.xml.each", "# x\neach ch0\n" + fragment, "p/a.xml.each:2", "NAME:FROM-TO"},
        {"backwards", "p/a.xml.each", "each ch0:5-2\n" + fragment, "p/a.xml.each:1", "backwards"},
        {"not a number", "p/a.xml.each", "each ch0:1-x\n" + fragment, "p/a.xml.each:1", "not a number"},
        {"a bad name", "p/a.xml.each", "each c<h:1-2\n" + fragment, "p/a.xml.each:1", "letters, digits"},
        {"too many copies", "p/a.xml.each", "each a:0-9999 b:0-9999\n" + fragment, "p/a.xml.each:1",
         "more than 10000"},
        {"nothing to repeat", "p/a.xml.each", "each ch0:1-2\n\n", "p/a.xml.each", "nothing to repeat"},
        {"unknown placeholder", "p/a.xml.each", "each ch0:1-2\n<Panel/>\n<Panel name=\"{chapter}\"/>\n",
         "p/a.xml.each:3", "unknown placeholder {chapter}"},
        {"not XML", "p/a.xml.each", "each ch0:1-2\n<Panel name=\"a\">\n<Panel name=\"b\"/>\n</Pane>\n",
         "p/a.xml.each:4", "not XML"},
        {"repeated panels that are no XML", "p/a.txt.each", "each ch0:1-2\n" + fragment, "p/a.txt.each",
         "NAME.xml.each"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string src = dir_ / "src";
        fs::remove_all(src);
        dir_.Write(std::string("src/") + c.file, c.text);
        EXPECT_EQ(Generate(src, dir_ / "out"), 1);
        const std::string err = Err(), where = src + "/" + c.where + ": ";
        // Stricter than the check for the other recipes: the place has to open the output, with no
        // other message before it.
        EXPECT_EQ(err.rfind(where, 0), 0u) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
}

}  // namespace
