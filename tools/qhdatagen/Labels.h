// Text labels inside pictures: glyph atlases made by the font generator tool
// at the sizes the recipes ask for, kept for the whole run.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/qhdatagen/Canvas.h"

namespace qhdatagen {

// Runs a program with arguments (no shell interpretation of them); true when
// it exits with 0. Its own messages go to our stderr.
bool RunTool(const std::string& program, const std::vector<std::string>& args);

// A folder of our own under the system's temporary folder, made on first use
// and removed with everything in it when the object dies.
class ScratchDir {
public:
    ScratchDir() = default;
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    // Empty when no folder could be made.
    const std::string& Path();

private:
    std::string path_;
};

class Labels {
public:
    // fontgen: the font generator; ttf: the font file every label uses.
    Labels(std::string fontgen, std::string ttf);
    ~Labels();

    // Draws one line of text with its cell's top edge at y. align: -1 the text
    // starts at x, 0 it is centred on x, 1 it ends at x. Letters blend as the
    // canvas is set to, their coverage scaling argb's alpha. Empty, or why not.
    std::string Draw(Canvas& canvas, int x, int y, int px, int align, uint32_t argb, const std::u32string& text);

private:
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0, a = 0, c = 0;
    };
    struct Atlas {
        std::set<uint32_t> codes;         // what the atlas was made for
        std::map<uint32_t, Glyph> glyphs;
        int width = 0, height = 0;
        std::vector<uint8_t> coverage;   // the atlas's alpha
    };
    std::string Make(int px, const std::set<uint32_t>& codes, Atlas& atlas);

    std::string fontgen_;
    std::string ttf_;
    ScratchDir scratch_;
    std::map<int, Atlas> atlases_;  // by pixel size
};

}  // namespace qhdatagen
