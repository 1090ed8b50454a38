/*
 * Tests the fontgen tool by running it as a separate process and reading back what it writes: an
 * XML font definition and a PNG atlas. Some tests check fixture files under the build folder,
 * others start the tool through Run with outputs in a temp folder and then look at the exit code,
 * stdout, stderr and files. ReadFont turns the XML into a list of letters, DecodePng turns the
 * atlas into RGBA pixels, and Find and InkRows tie the two together by letter code and cell. Each
 * Run replaces the captured output of the one before, so Out and Err must be read before the next
 * run.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/Fs.h"
#include "tests/common/ShellQuote.h"
#include "tests/common/TempDir.h"

namespace {

using testutil::Quote;

std::string Fixture(const std::string& name) { return std::string(QH_BINARY_DIR) + "/fixtures/text/" + name; }

// Hexadecimal codes and ranges: 95 codes from 20 to 7E plus four single ones, 99 in all. The gaps
// mean they cannot form one run. The list goes on the command line unquoted, which works because
// it holds nothing special to a shell.
const char kSansCodes[] = "20-7E,E9,416,430,440";

// A letter's cell in the atlas, in pixels, with a and c as the spacing before and after it. The
// pen moves by a + w + c, so a box letter with a 1, w 10 and c 1 advances 12. Either spacing may
// be negative.
struct Letter {
    uint32_t code = 0;
    int x = 0, y = 0, w = 0, h = 0, a = 0, c = 0;
    bool hasId = false;
};

// The attributes stay as the text found in the file, so tests can check exact spelling such as
// upper-case hex. ok turns true only when the whole file was read.
struct FontFile {
    bool ok = false;
    std::string texture, first, last, dy;
    std::vector<Letter> letters;  // codes given out as the engine's reader does
};

// Returns with ok still false on a parse error, a root other than Font or a child other than
// Letter; in the last case the letters read so far remain in the list.
FontFile ReadFont(const std::string& path) {
    FontFile font;
    TiXmlDocument doc;
    doc.Parse(testutil::ReadFile(path).c_str());
    const TiXmlElement* root = doc.RootElement();
    if (doc.Error() || !root || std::string(root->Value()) != "Font") return font;
    // A missing attribute becomes an empty string, which the number conversions below read as 0.
    auto attr = [](const TiXmlElement* e, const char* name) {
        const char* v = e->Attribute(name);
        return std::string(v ? v : "");
    };
    font.texture = attr(root, "texture");
    font.first = attr(root, "first");
    font.last = attr(root, "last");
    font.dy = attr(root, "dy");
    // first and last are hexadecimal. When both come to 0 each letter carries its own code in id;
    // otherwise codes count up from first, so first 41 gives the letters 0x41, 0x42, 0x43 in file
    // order.
    const bool explicitCodes = std::strtoul(font.first.c_str(), nullptr, 16) == 0 &&
                               std::strtoul(font.last.c_str(), nullptr, 16) == 0;
    uint32_t next = static_cast<uint32_t>(std::strtoul(font.first.c_str(), nullptr, 16));
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::string(e->Value()) != "Letter") return font;
        Letter l;
        auto num = [&](const char* name) { return std::atoi(attr(e, name).c_str()); };
        l.x = num("x"), l.y = num("y"), l.w = num("w"), l.h = num("h"), l.a = num("a"), l.c = num("c");
        l.hasId = e->Attribute("id") != nullptr;
        // The skip comes before next++, so an empty cell in a run does not use up a code: it would
        // shift every later letter down by one.
        if (l.w == 0 || l.h == 0) continue;  // takes no code
        // Unlike first and last, id is decimal: 1046 stands for code 0x416.
        l.code = explicitCodes ? static_cast<uint32_t>(num("id")) : next++;
        font.letters.push_back(l);
    }
    font.ok = true;
    return font;
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Four bytes per pixel, alpha last. The cast comes first so that the multiplication is done in
    // size_t rather than int.
    uint8_t Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

// Asks libpng for 8-bit RGBA whatever the file stores, so this cannot show the file's own format;
// PngChunks reads that from the raw bytes.
bool DecodePng(const std::string& bytes, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return false;
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows packed with no padding, which is the layout Alpha indexes.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

// Chunk types in file order, and the IHDR bit depth and colour type.
std::vector<std::string> PngChunks(const std::string& bytes, int& depth, int& colourType) {
    std::vector<std::string> chunks;
    // Starts past the 8-byte PNG signature. Each chunk has 12 bytes besides its data: length, type
    // and CRC, four each. An IHDR with 13 data bytes therefore puts the next chunk at 8 + 12 + 13
    // = 33.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        // PNG lengths are big-endian and count the data alone.
        const size_t length = (size_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        chunks.push_back(bytes.substr(at + 4, 4));
        if (chunks.back() == "IHDR" && length >= 13) {
            // The data starts 8 bytes into the chunk, and width and height take 8 more, so bit
            // depth is at 16 and colour type at 17.
            depth = p[16];
            colourType = p[17];
        }
        at += 12 + length;
    }
    return chunks;
}

// Gives the index of the first letter with this code, or -1 when the font has none.
int Find(const FontFile& font, uint32_t code) {
    for (size_t i = 0; i < font.letters.size(); ++i)
        if (font.letters[i].code == code) return static_cast<int>(i);
    return -1;
}

// Rows of a letter's cell that hold any ink: the first and the last, -1 when none.
void InkRows(const Image& image, const Letter& l, int& top, int& bottom) {
    // Rows count from the top of the cell, not of the atlas, so letters in different atlas rows
    // can be compared. Any alpha above 0 counts as ink.
    top = bottom = -1;
    for (int y = 0; y < l.h; ++y)
        for (int x = 0; x < l.w; ++x)
            if (image.Alpha(l.x + x, l.y + y)) {
                if (top < 0) top = y;
                bottom = y;
            }
}

// googletest builds a new fixture object for each test, so every test starts with its own temp
// folder and output paths.
class FontGenTest : public ::testing::Test {
protected:
    // Runs fontgen with its output in files; the exit code (-1 when it did not
    // exit normally).
    int Run(const std::string& args) {
        // Only the executable and the two output paths are quoted here; args reach the shell as
        // they are, so callers quote any path or list that needs it.
        const std::string command = Quote(FONTGEN_EXE) + " " + args + " >" + Quote(out_) + " 2>" + Quote(err_);
        const int status = std::system(command.c_str());
        // The shell's status: the exit code sits in the second byte.
        return status == -1 || (status & 0x7F) ? -1 : (status >> 8) & 0xFF;
    }
    // Box font with the given codes into the temp folder.
    int RunBox(const std::string& codes, const std::string& extra = "") {
        // Every call writes the same f.png and f.xml, so a test must read them before calling
        // again. extra is appended directly and needs its own leading space.
        return Run("--box 3,4,0,1 --codes " + Quote(codes) + " --texture t.png --png " + Quote(dir_ / "f.png") +
                   " --xml " + Quote(dir_ / "f.xml") + extra);
    }
    std::string Out() const { return testutil::ReadFile(out_); }
    std::string Err() const { return testutil::ReadFile(err_); }

    // Must stay above out_ and err_: members are initialised in declaration order, and both paths
    // are built from it.
    testutil::TempDir dir_;
    std::string out_ = dir_ / "stdout.txt";
    std::string err_ = dir_ / "stderr.txt";
};

TEST_F(FontGenTest, Sans14DefinitionMatchesFreeType) {
    const FontFile font = ReadFont(Fixture("sans14.xml"));
    ASSERT_TRUE(font.ok);
    EXPECT_EQ(font.texture, "sans14.png");
    EXPECT_EQ(font.first, "0");
    EXPECT_EQ(font.last, "0");

    std::vector<uint32_t> expected;
    for (uint32_t code = 0x20; code <= 0x7E; ++code) expected.push_back(code);
    for (uint32_t code : {0xE9u, 0x416u, 0x430u, 0x440u}) expected.push_back(code);
    std::vector<uint32_t> codes;
    for (const Letter& l : font.letters) {
        codes.push_back(l.code);
        EXPECT_TRUE(l.hasId);
    }
    // Fatal on a mismatch, because the code below takes the first letter as the space and calls
    // front() on the list.
    ASSERT_EQ(codes, expected);

    // FreeType's advances, in 1/64 pixels, for the same font, size and codes.
    ASSERT_EQ(Run("--ttf " + Quote(QH_DEJAVU_SANS) + " --px 14 --codes " + kSansCodes + " --metrics"), 0) << Err();
    std::map<uint32_t, long> advances;
    std::istringstream lines(Out());
    std::string hex;
    long advance;
    while (lines >> hex >> advance) advances[static_cast<uint32_t>(std::stoul(hex, nullptr, 16))] = advance;
    // Must hold before the lookups below, since operator[] on the map would quietly insert 0 for a
    // code the tool did not print.
    ASSERT_EQ(advances.size(), expected.size());

    const int h = font.letters.front().h;
    EXPECT_GT(h, 14 / 2);
    for (const Letter& l : font.letters) {
        SCOPED_TRACE(l.code);
        EXPECT_EQ(l.h, h);  // one cell height for every letter
        EXPECT_GT(l.w, 0);
        // Adding 32 before dividing by 64 rounds to the nearest pixel: 285 becomes 317 / 64 = 4,
        // while 290 becomes 322 / 64 = 5.
        EXPECT_EQ(l.a + l.w + l.c, (advances[l.code] + 32) / 64);
    }
    // The space has no ink but must take its code and keep its advance.
    const Letter& space = font.letters[0];
    EXPECT_EQ(space.a, 0);
    EXPECT_EQ(space.c, 0);
    // The space needs a cell with real width, as the reader drops cells of zero width or height
    // and its code with them.
    EXPECT_EQ(space.w, (advances[0x20] + 32) / 64);
}

TEST_F(FontGenTest, Sans14AtlasHoldsTheGlyphsOnOneBaseline) {
    const FontFile font = ReadFont(Fixture("sans14.xml"));
    ASSERT_TRUE(font.ok);
    const std::string bytes = testutil::ReadFile(Fixture("sans14.png"));
    int depth = 0, colourType = 0;
    // The exact list also rules out optional chunks, such as text or a time stamp.
    EXPECT_EQ(PngChunks(bytes, depth, colourType), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(depth, 8);
    EXPECT_EQ(colourType, 6);  // RGBA
    Image image;
    ASSERT_TRUE(DecodePng(bytes, image));
    EXPECT_EQ(image.width, image.height);
    EXPECT_GE(image.width, 32);
    // A power of two shares no bit with the number below it: 128 & 127 is 0, but 96 & 95 is 64.
    EXPECT_EQ(image.width & (image.width - 1), 0) << "not a power of two";

    // Every letter inside the atlas, no two overlapping.
    std::vector<uint8_t> owner(static_cast<size_t>(image.width) * image.height, 0);
    for (const Letter& l : font.letters) {
        SCOPED_TRACE(l.code);
        // Fatal, because the loops below index owner with these coordinates.
        ASSERT_TRUE(l.x >= 0 && l.y >= 0 && l.x + l.w <= image.width && l.y + l.h <= image.height);
        for (int y = l.y; y < l.y + l.h; ++y)
            for (int x = l.x; x < l.x + l.w; ++x) {
                ASSERT_EQ(owner[static_cast<size_t>(y) * image.width + x], 0) << "overlap at " << x << "," << y;
                owner[static_cast<size_t>(y) * image.width + x] = 1;
            }
    }
    // White everywhere; coverage only inside the letters.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            ASSERT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << x << "," << y;
            if (!owner[static_cast<size_t>(y) * image.width + x]) {
                ASSERT_EQ(p[3], 0) << x << "," << y;
            }
        }

    int top, bottom;
    InkRows(image, font.letters[Find(font, 0x20)], top, bottom);
    EXPECT_EQ(bottom, -1) << "the space cell is clear";
    for (const Letter& l : font.letters) {
        if (l.code == 0x20) continue;
        InkRows(image, l, top, bottom);
        EXPECT_GE(top, 0) << "no ink for " << l.code;
    }
    // Flat-bottomed letters end on the same row; descenders reach below it and
    // capitals stay below the cell's top.
    int baseline;
    InkRows(image, font.letters[Find(font, 'H')], top, baseline);
    EXPECT_GT(top, 0);
    for (uint32_t code : {u'E', u'I', u'x', u'z', u'\u0416'}) {
        InkRows(image, font.letters[Find(font, code)], top, bottom);
        EXPECT_EQ(bottom, baseline) << code;
    }
    for (uint32_t code : {u'g', u'p', u'y', u'\u0440'}) {
        InkRows(image, font.letters[Find(font, code)], top, bottom);
        // The descender must go at least two rows below the baseline, so one stray row of soft
        // edge is not enough.
        EXPECT_GT(bottom, baseline + 1) << code;
        EXPECT_LT(bottom, font.letters[0].h) << code;
    }
}

TEST_F(FontGenTest, BoxFontIsExact) {
    const FontFile font = ReadFont(Fixture("box.xml"));
    ASSERT_TRUE(font.ok);
    EXPECT_EQ(font.texture, "box.png");
    // A single unbroken run, so the letters have no ids and ReadFont counts their codes up from
    // 0x20.
    EXPECT_EQ(font.first, "20");
    EXPECT_EQ(font.last, "7E");
    EXPECT_EQ(font.dy, "4");  // line height 4 + 12 = 16
    ASSERT_EQ(font.letters.size(), 95u);
    Image image;
    ASSERT_TRUE(DecodePng(testutil::ReadFile(Fixture("box.png")), image));
    size_t opaque = 0;
    // Starting at 3 and stepping by 4 visits only the alpha bytes. 95 boxes of 10 by 12 make 11400
    // opaque pixels.
    for (size_t i = 3; i < image.rgba.size(); i += 4) opaque += image.rgba[i] == 255;
    EXPECT_EQ(opaque, 95u * 10 * 12) << "nothing outside the boxes";
    for (const Letter& l : font.letters) {
        SCOPED_TRACE(l.code);
        EXPECT_FALSE(l.hasId);
        EXPECT_TRUE(l.w == 10 && l.h == 12 && l.a == 1 && l.c == 1);
        ASSERT_TRUE(l.x >= 0 && l.y >= 0 && l.x + l.w <= image.width && l.y + l.h <= image.height);
        for (int y = 0; y < l.h; ++y)
            for (int x = 0; x < l.w; ++x) ASSERT_EQ(image.Alpha(l.x + x, l.y + y), 255);
    }
}

// --strike: each cell spans its letter's whole pen move (the advance
// unchanged), so the line runs on from letter to letter; two full rows cross
// every cell, the space's too, inside the small letters' height.
TEST_F(FontGenTest, StruckFontCrossesEveryCellAcrossItsWholeAdvance) {
    // The two runs differ only in --strike and the output names, so letters at the same index can
    // be compared.
    for (const char* run : {"plain", "struck"})
        ASSERT_EQ(Run("--ttf " + Quote(QH_DEJAVU_SANS) + " --px 14 --codes 20-7E --texture t.png --png " +
                      Quote(dir_ / (run + std::string(".png"))) + " --xml " + Quote(dir_ / (run + std::string(".xml"))) +
                      (std::string(run) == "struck" ? " --strike 2" : "")),
                  0)
            << Err();
    const FontFile plain = ReadFont(dir_ / "plain.xml");
    const FontFile struck = ReadFont(dir_ / "struck.xml");
    ASSERT_TRUE(plain.ok && struck.ok);
    ASSERT_EQ(plain.letters.size(), struck.letters.size());
    Image plainImage, image;
    ASSERT_TRUE(DecodePng(testutil::ReadFile(dir_ / "plain.png"), plainImage));
    ASSERT_TRUE(DecodePng(testutil::ReadFile(dir_ / "struck.png"), image));
    // The small x's ink: the strike lies within it.
    int xTop, xBottom;
    InkRows(plainImage, plain.letters[Find(plain, 'x')], xTop, xBottom);
    for (size_t i = 0; i < struck.letters.size(); ++i) {
        const Letter& p = plain.letters[i];
        const Letter& l = struck.letters[i];
        SCOPED_TRACE(l.code);
        EXPECT_EQ(l.a + l.w + l.c, p.a + p.w + p.c) << "the advance changed";
        // With neither spacing above 0, the cell is at least as wide as the advance, so the cells
        // of neighbouring letters meet with no gap in the line.
        EXPECT_LE(l.a, 0);
        EXPECT_LE(l.c, 0);
        std::vector<int> full;
        for (int y = 0; y < l.h; ++y) {
            bool solid = true;
            for (int x = 0; x < l.w; ++x) solid = solid && image.Alpha(l.x + x, l.y + y) == 255;
            if (solid) full.push_back(y);
        }
        // Only these two are held to exactly two full rows; other letters may have solid rows of
        // their own and need just two or more.
        if (l.code == 'x' || l.code == ' ') {
            ASSERT_EQ(full.size(), 2u);
            EXPECT_EQ(full[1], full[0] + 1);
            // The strike stays strictly inside the ink of the plain x: with ink on rows 4 to 11 it
            // could start at 5 at the earliest and end at 10 at the latest.
            EXPECT_GT(full[0], xTop);
            EXPECT_LT(full[1], xBottom);
        }
        EXPECT_GE(full.size(), 2u) << "no line across the cell";
    }
}

TEST_F(FontGenTest, SameInputsGiveSameBytes) {
    // Two runs here and the build's own run of the same arguments.
    for (const char* run : {"a", "b"}) {
        SCOPED_TRACE(run);
        ASSERT_EQ(Run("--ttf " + Quote(QH_DEJAVU_SANS) + " --px 14 --codes " + kSansCodes +
                      " --texture sans14.png --png " + Quote(dir_ / (run + std::string(".png"))) + " --xml " +
                      Quote(dir_ / (run + std::string(".xml")))),
                  0)
            << Err();
    }
    const std::string png = testutil::ReadFile(dir_ / "a.png");
    const std::string xml = testutil::ReadFile(dir_ / "a.xml");
    // Two empty strings would compare equal, so there must be content before the comparisons below
    // mean anything.
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(png, testutil::ReadFile(dir_ / "b.png"));
    EXPECT_EQ(xml, testutil::ReadFile(dir_ / "b.xml"));
    EXPECT_EQ(png, testutil::ReadFile(Fixture("sans14.png")));
    EXPECT_EQ(xml, testutil::ReadFile(Fixture("sans14.xml")));
}

// Codes that form one unbroken run are written as first and last with no ids; a list with a gap,
// such as 41,43, gets 0 for both and an id on each letter. Hex digits are read in either case and
// written in upper case.
TEST_F(FontGenTest, CodeLists) {
    struct Case {
        const char* codes;
        const char* first;
        const char* last;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"41-43", "41", "43", {0x41, 0x42, 0x43}},
        {"43,41,42-42,41", "41", "43", {0x41, 0x42, 0x43}},  // sorted, repeats merged: one run
        {"ff", "FF", "FF", {0xFF}},
        {"41,43", "0", "0", {0x41, 0x43}},
        {"416,E9", "0", "0", {0xE9, 0x416}},
        {"0", "0", "0", {0}},  // a lone code 0 cannot be a run: first = last = 0 means ids
        {"FFFE-FFFF", "FFFE", "FFFF", {0xFFFE, 0xFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        ASSERT_EQ(RunBox(c.codes), 0) << Err();
        const FontFile font = ReadFont(dir_ / "f.xml");
        ASSERT_TRUE(font.ok);
        EXPECT_EQ(font.first, c.first);
        EXPECT_EQ(font.last, c.last);
        EXPECT_EQ(font.dy, "0");
        std::vector<uint32_t> codes;
        for (const Letter& l : font.letters) {
            codes.push_back(l.code);
            EXPECT_EQ(l.hasId, std::string(c.first) == "0");
        }
        EXPECT_EQ(codes, c.expected);
    }
    // A negative value after --dy must be taken as its number, not as another option.
    ASSERT_EQ(RunBox("41", " --dy -3"), 0) << Err();
    EXPECT_EQ(ReadFont(dir_ / "f.xml").dy, "-3");
}

TEST_F(FontGenTest, BadArgumentsAndMissingCodes) {
    // In order: an empty list, a range with no end, one with no start, a digit that is not hex, a
    // range running backwards, a code above FFFF, an empty item and a space as separator.
    for (const char* codes : {"", "41-", "-41", "G1", "43-41", "10000", "41,,42", "41 42"}) {
        SCOPED_TRACE(codes);
        EXPECT_EQ(RunBox(codes), 2);
    }
    // A box of zero width is refused with the same exit code as a malformed code list.
    EXPECT_EQ(Run("--box 0,4,0,0 --codes 41 --texture t --png " + Quote(dir_ / "z.png") + " --xml " +
                  Quote(dir_ / "z.xml")),
              2);

    const std::string png = dir_ / "m.png";
    const std::string xml = dir_ / "m.xml";
    const std::string outputs = " --texture t.png --png " + Quote(png) + " --xml " + Quote(xml);
    // Exit code 1 marks a well-formed command that could not be carried out. One code absent from
    // the font fails the whole run even though 41 is present, and the message must name that code.
    EXPECT_EQ(Run("--ttf " + Quote(QH_DEJAVU_SANS) + " --px 14 --codes 41,4E00" + outputs), 1);
    EXPECT_NE(Err().find("4E00"), std::string::npos) << Err();
    EXPECT_EQ(Run("--ttf " + Quote(dir_ / "none.ttf") + " --px 14 --codes 41" + outputs), 1);
    EXPECT_NE(Err().find("none.ttf"), std::string::npos) << Err();
    dir_.Write("junk.ttf", "not a font at all");
    EXPECT_EQ(Run("--ttf " + Quote(dir_ / "junk.ttf") + " --px 14 --codes 41" + outputs), 1);
    // The three failing font runs above share these paths, so this one check shows that none of
    // them left an output behind.
    EXPECT_FALSE(platform::Exists(png));
    EXPECT_FALSE(platform::Exists(xml));
}

}  // namespace
