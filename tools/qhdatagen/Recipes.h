// The source formats of the data generator: picture recipes, font recipes and
// strings tables (see data/README.md for the language).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/qhdatagen/Canvas.h"
#include "tools/qhdatagen/Labels.h"

namespace qhdatagen {

// A fault in a source file: the line it is on (0 when it concerns the whole
// file) and why.
class RecipeError : public std::runtime_error {
public:
    RecipeError(int line, const std::string& reason) : std::runtime_error(reason), line_(line) {}
    int Line() const { return line_; }

private:
    int line_;
};

// Draws a picture recipe. Throws RecipeError.
std::unique_ptr<Canvas> MakePicture(const std::string& recipe, Labels& labels);

struct FontRecipe {
    int px = 0;
    std::string codes;    // as the font generator takes them: "20-7E,E9"
    std::string texture;  // empty: the generated atlas's own path
    bool hasDy = false;
    int dy = 0;
    int strike = 0;       // a line this thick through every letter (crossed-out text); 0 none
};
// Reads a font recipe. Throws RecipeError.
FontRecipe ReadFontRecipe(const std::string& text);

// A video recipe: its "clip" line's qh_mkogv options, and the picture recipe
// every frame shows (the other lines, the clip line left blank so that the
// picture's faults name the file's own line numbers).
struct VideoRecipe {
    std::vector<std::string> options;
    std::string picture;
};
// Reads a video recipe. Throws RecipeError.
VideoRecipe ReadVideoRecipe(const std::string& text);

// A UTF-8 strings table ("KEY;text" lines) -> the UTF-16LE file the game
// reads: byte-order mark, every line ended by CR LF. Throws RecipeError.
std::string MakeStringsTable(const std::string& utf8);

}  // namespace qhdatagen
