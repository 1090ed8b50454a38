/*
 * Draws text into pictures with glyphs rendered by an external font generator. Labels::Draw looks
 * up the atlas of the pixel size and has Make run the tool, through RunTool, when there is none or
 * the text needs codes it lacks. Make reads the tool's PNG and XML from the scratch folder into
 * memory, where the atlases stay by size; the files go when the ScratchDir dies. Faults in drawing
 * come back as text, with an empty string for success.
 */
#include "tools/qhdatagen/Labels.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/sys/Fs.h"
#include "platform/testing/Png.h"
#include "tools/qhdatagen/Files.h"

namespace qhdatagen {
namespace {

// Inside single quotes a POSIX shell takes every character literally except the quote itself, so
// that one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char ch : text) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

// "20-7E,A0-FF": the codes as hexadecimal runs, the form the font generator takes.
std::string CodeList(const std::set<uint32_t>& codes) {
    std::string out;
    char text[32];
    for (auto it = codes.begin(); it != codes.end();) {
        // The inner loop moves the iterator past the whole run, so the outer loop has no step of
        // its own. The codes 20, 21, 22 and 41 come out as 20-22,41.
        const uint32_t first = *it;
        uint32_t last = first;
        while (++it != codes.end() && *it == last + 1) ++last;
        if (first == last)
            std::snprintf(text, sizeof text, "%X", first);
        else
            std::snprintf(text, sizeof text, "%X-%X", first, last);
        if (!out.empty()) out += ',';
        out += text;
    }
    return out;
}

// Every label size starts with printable ASCII and Latin-1; other codes are
// added (and the atlas made again) when a label needs them.
std::set<uint32_t> BaseCodes() {
    std::set<uint32_t> codes;
    for (uint32_t code = 0x20; code <= 0x7E; ++code) codes.insert(code);
    for (uint32_t code = 0xA0; code <= 0xFF; ++code) codes.insert(code);
    return codes;
}

int IntAttribute(const TiXmlElement* element, const char* name, int fallback) {
    int value = fallback;
    return element->QueryIntAttribute(name, &value) == TIXML_SUCCESS ? value : fallback;
}

}  // namespace

bool RunTool(const std::string& program, const std::vector<std::string>& args) {
    std::string command = Quote(program);
    for (const std::string& arg : args) command += " " + Quote(arg);
    // Flushes our own buffered output first, so that it appears before what the program prints.
    std::fflush(nullptr);
    return std::system(command.c_str()) == 0;
}

ScratchDir::~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ec;
    // The error_code form reports file system trouble without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(path_, ec);
}

const std::string& ScratchDir::Path() {
    if (!path_.empty()) return path_;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return path_;
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "qhdatagen-%08x%08x", random(), random());
        const std::filesystem::path candidate = base / name;
        // True only when the folder was newly made, so one that already exists is never taken over
        // and later deleted; another name is tried instead. After 100 misses path_ stays empty and
        // the next call starts again.
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate.string();
            break;
        }
    }
    return path_;
}

Labels::Labels(std::string fontgen, std::string ttf) : fontgen_(std::move(fontgen)), ttf_(std::move(ttf)) {}

Labels::~Labels() = default;

std::string Labels::Make(int px, const std::set<uint32_t>& codes, Atlas& atlas) {
    const std::string& dir = scratch_.Path();
    if (dir.empty()) return "cannot make a temporary folder for the label fonts";
    // A second atlas of the same size overwrites the files of the first, whose contents are
    // already in memory.
    const std::string stem = dir + "/label" + std::to_string(px);
    if (!RunTool(fontgen_, {"--ttf", ttf_, "--px", std::to_string(px), "--codes", CodeList(codes), "--texture",
                            "label.png", "--png", stem + ".png", "--xml", stem + ".xml"}))
        return "the font generator failed for a " + std::to_string(px) + " pixel label font (" + fontgen_ + ")";

    atlas = Atlas();
    atlas.codes = codes;
    platform::testing::Image image;
    std::string error;
    if (!platform::testing::ReadPng(stem + ".png", &image, &error)) return "cannot read the label atlas: " + error;
    atlas.width = image.width;
    atlas.height = image.height;
    atlas.coverage.resize(image.pixels.size());
    for (size_t i = 0; i < image.pixels.size(); ++i) atlas.coverage[i] = static_cast<uint8_t>(image.pixels[i] >> 24);

    std::string xml;
    if (!platform::ReadWholeFile(stem + ".xml", xml)) return "cannot read the label font definition";
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    const TiXmlElement* root = doc.RootElement();
    if (doc.Error() || !root || std::string(root->Value()) != "Font") return "the label font definition is broken";
    // Codes as the engine gives them out: from "first" upwards, or each
    // letter's "id" when first and last are both 0; empty letters take none.
    const uint32_t first = static_cast<uint32_t>(std::strtoul(root->Attribute("first") ? root->Attribute("first") : "0",
                                                              nullptr, 16));
    const uint32_t last = static_cast<uint32_t>(std::strtoul(root->Attribute("last") ? root->Attribute("last") : "0",
                                                             nullptr, 16));
    const bool explicitCodes = first == 0 && last == 0;
    uint32_t next = first;
    for (const TiXmlElement* e = root->FirstChildElement("Letter"); e; e = e->NextSiblingElement("Letter")) {
        Glyph g;
        g.x = IntAttribute(e, "x", 0);
        g.y = IntAttribute(e, "y", 0);
        g.w = IntAttribute(e, "w", 0);
        g.h = IntAttribute(e, "h", 0);
        g.a = IntAttribute(e, "a", 0);
        g.c = IntAttribute(e, "c", 0);
        if (g.w <= 0 || g.h <= 0) continue;
        // Draw indexes coverage with these numbers and checks nothing itself, so a rectangle past
        // the atlas must end here.
        if (g.x < 0 || g.y < 0 || g.x + g.w > atlas.width || g.y + g.h > atlas.height)
            return "a letter of the label font lies outside its atlas";
        // The empty letters must be skipped before next++ runs: with first=20 and the second of
        // three letters empty, the third gets code 21.
        const uint32_t code = explicitCodes ? static_cast<uint32_t>(IntAttribute(e, "id", 0)) : next++;
        atlas.glyphs[code] = g;
    }
    return "";
}

std::string Labels::Draw(Canvas& canvas, int x, int y, int px, int align, uint32_t argb, const std::u32string& text) {
    auto found = atlases_.find(px);
    // A new atlas is asked for the old codes as well, so texts that take turns at one size do not
    // make it again each time.
    std::set<uint32_t> wanted = found != atlases_.end() ? found->second.codes : BaseCodes();
    const size_t had = wanted.size();
    for (char32_t ch : text) wanted.insert(static_cast<uint32_t>(ch));
    if (found == atlases_.end() || wanted.size() != had) {
        Atlas atlas;
        const std::string error = Make(px, wanted, atlas);
        if (!error.empty()) return error;
        found = atlases_.insert_or_assign(px, std::move(atlas)).first;
    }
    const Atlas& atlas = found->second;

    // Looks up and measures every letter before drawing, so a missing one returns with the canvas
    // untouched.
    std::vector<const Glyph*> glyphs;
    int width = 0;
    for (char32_t ch : text) {
        const auto g = atlas.glyphs.find(static_cast<uint32_t>(ch));
        if (g == atlas.glyphs.end()) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
            return std::string("no letter for ") + code + " in the label font";
        }
        glyphs.push_back(&g->second);
        width += g->second.a + g->second.w + g->second.c;
    }
    // With x = 100 and a width of 7 the pen starts at 100, 97 or 93 for align -1, 0 and 1;
    // right-aligned text thus ends at pixel 99.
    int pen = align < 0 ? x : (align > 0 ? x - width : x - width / 2);
    for (const Glyph* g : glyphs) {
        for (int gy = 0; gy < g->h; ++gy)
            for (int gx = 0; gx < g->w; ++gx)
                canvas.Put(pen + g->a + gx, y + gy, argb,
                           atlas.coverage[static_cast<size_t>(g->y + gy) * atlas.width + g->x + gx]);
        pen += g->a + g->w + g->c;
    }
    return "";
}

}  // namespace qhdatagen
