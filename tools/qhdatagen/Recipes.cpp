/*
 * Parses the generator's small text formats: pictures, which are drawn on a Canvas at once, font
 * settings, a strings table that becomes UTF-16, and a video's options with its picture recipe.
 * Picture, font and video recipes go line by line through SplitLines and Tokenize, and their
 * decimal numbers through ParseInt with a range; the strings table uses SplitLines alone. The
 * first fault throws RecipeError with the 1-based line, or 0 when something is lacking in the text
 * as a whole.
 */
#include "tools/qhdatagen/Recipes.h"

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "tools/qhdatagen/Files.h"

namespace qhdatagen {
namespace {

constexpr int kMaxCoordinate = 100000;
constexpr int kMaxPicture = 4096;
constexpr int kMinLabel = 4, kMaxLabel = 256;

// A line end at the close of the text adds no extra line, and blank lines are kept, so index + 1
// is the line number that callers report.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

struct Token {
    std::string text;
    // Lets callers tell "text" from text: commands and keys must not be quoted, while the last
    // word of 'text' must be. An empty pair of quotes still gives a token, with empty text.
    bool quoted = false;
};

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// Words separated by blanks; "..." is one word (with \" and \\ inside); '#'
// at the start of a word ends the line.
std::vector<Token> Tokenize(const std::string& line, int number) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (true) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') break;
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char ch = line[i++];
                if (ch == '"') {
                    closed = true;
                    break;
                }
                if (ch == '\\') {
                    if (i >= line.size() || (line[i] != '"' && line[i] != '\\'))
                        throw RecipeError(number, "only \\\" and \\\\ may follow a backslash in quotes");
                    token.text += line[i++];
                    continue;
                }
                token.text += ch;
            }
            if (!closed) throw RecipeError(number, "the quoted text has no closing quote");
            // Without this check "a"b would pass as two words.
            if (i < line.size() && !IsBlank(line[i]))
                throw RecipeError(number, "a blank must follow the closing quote");
        } else {
            while (i < line.size() && !IsBlank(line[i])) {
                if (line[i] == '"') throw RecipeError(number, "a quote inside a word");
                token.text += line[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// At most 8 characters, so the value stays under 100 million and std::atoi cannot overflow before
// the range is checked. A '+' or a '-' alone is refused: only a '-' with something after it is
// skipped before the digit test.
int ParseInt(const std::string& text, int number, int least = -kMaxCoordinate, int most = kMaxCoordinate) {
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    bool digits = i < text.size();
    for (; i < text.size(); ++i) digits = digits && text[i] >= '0' && text[i] <= '9';
    if (!digits || text.size() > 8) throw RecipeError(number, "not a whole number: '" + text + "'");
    const int value = std::atoi(text.c_str());
    if (value < least || value > most)
        throw RecipeError(number, "'" + text + "' is outside " + std::to_string(least) + ".." + std::to_string(most));
    return value;
}

// Each digit moves the value up by 4 bits, so 80FF0000 becomes 0x80FF0000 with alpha on top. A
// longer text pushes digits out of the 32 bits, but it has already failed the length test.
uint32_t ParseColour(const std::string& text, int number) {
    uint32_t value = 0;
    bool ok = text.size() == 8;
    for (char ch : text) {
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else
            digit = -1, ok = false;
        if (digit >= 0) value = value * 16 + static_cast<uint32_t>(digit);
    }
    if (!ok) throw RecipeError(number, "not a colour AARRGGBB: '" + text + "'");
    return value;
}

// Splits at the first comma; a second one ends up in the y part, where ParseInt refuses it: 10,-5
// is a point, 1,2,3 is not.
Point ParsePoint(const std::string& text, int number) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) throw RecipeError(number, "not a point x,y: '" + text + "'");
    return Point{ParseInt(text.substr(0, comma), number), ParseInt(text.substr(comma + 1), number)};
}

// The list of known commands as well as the wording of the faults: MakePicture looks each command
// up here first. A command added here also needs its branch there, or it would be accepted and do
// nothing.
const std::map<std::string, std::string>& PictureUsage() {
    static const std::map<std::string, std::string> usage = {
        {"size", "size W H"},
        {"fill", "fill AARRGGBB"},
        {"rect", "rect X Y W H AARRGGBB"},
        {"frame", "frame X Y W H THICKNESS AARRGGBB"},
        {"circle", "circle CX CY R AARRGGBB"},
        {"poly", "poly AARRGGBB X1,Y1 X2,Y2 X3,Y3 ..."},
        {"hramp", "hramp X Y W H AARRGGBB AARRGGBB"},
        {"vramp", "vramp X Y W H AARRGGBB AARRGGBB"},
        {"text", "text X Y SIZE left|center|right AARRGGBB \"text\""},
        {"blend", "blend normal|copy"},
    };
    return usage;
}

}  // namespace

std::unique_ptr<Canvas> MakePicture(const std::string& recipe, Labels& labels) {
    // Stays null until 'size' has run, which is how both a second 'size' and a command before the
    // first are caught.
    std::unique_ptr<Canvas> canvas;
    const std::vector<std::string> lines = SplitLines(recipe);
    for (size_t index = 0; index < lines.size(); ++index) {
        const int number = static_cast<int>(index) + 1;
        const std::vector<Token> t = Tokenize(lines[index], number);
        if (t.empty()) continue;
        const std::string& command = t[0].text;
        const auto usage = PictureUsage().find(command);
        if (t[0].quoted || usage == PictureUsage().end())
            throw RecipeError(number, "unknown command '" + command + "'");
        auto wrong = [&]() { return RecipeError(number, "expected: " + usage->second); };
        // Only the text of "text" is quoted.
        for (size_t i = 1; i < t.size(); ++i)
            if (t[i].quoted && !(command == "text" && i == 6)) throw wrong();
        // n counts the arguments without the command. This must run before arg and t[n] are used,
        // since these index t without a check.
        auto count = [&](size_t n) {
            if (t.size() != n + 1) throw wrong();
        };
        auto arg = [&](size_t i, int least = -kMaxCoordinate, int most = kMaxCoordinate) {
            return ParseInt(t[i].text, number, least, most);
        };

        if (command == "size") {
            count(2);
            if (canvas) throw RecipeError(number, "the size is given twice");
            canvas = std::make_unique<Canvas>(arg(1, 1, kMaxPicture), arg(2, 1, kMaxPicture));
            continue;
        }
        if (!canvas) throw RecipeError(number, "'size' must come before '" + command + "'");
        if (command == "fill") {
            count(1);
            canvas->Rect(0, 0, canvas->Width(), canvas->Height(), ParseColour(t[1].text, number));
        } else if (command == "rect") {
            count(5);
            // Positions may be negative or lie off the canvas, but widths, heights and the like
            // must be at least 1.
            canvas->Rect(arg(1), arg(2), arg(3, 1), arg(4, 1), ParseColour(t[5].text, number));
        } else if (command == "frame") {
            count(6);
            canvas->Frame(arg(1), arg(2), arg(3, 1), arg(4, 1), arg(5, 1), ParseColour(t[6].text, number));
        } else if (command == "circle") {
            count(4);
            canvas->Circle(arg(1), arg(2), arg(3, 1), ParseColour(t[4].text, number));
        } else if (command == "poly") {
            if (t.size() < 5) throw wrong();
            std::vector<Point> points;
            for (size_t i = 2; i < t.size(); ++i) points.push_back(ParsePoint(t[i].text, number));
            canvas->Polygon(points, ParseColour(t[1].text, number));
        } else if (command == "hramp" || command == "vramp") {
            count(6);
            canvas->Ramp(arg(1), arg(2), arg(3, 1), arg(4, 1), ParseColour(t[5].text, number),
                         ParseColour(t[6].text, number), command == "hramp");
        } else if (command == "text") {
            count(6);
            if (!t[6].quoted) throw wrong();
            const std::string& alignName = t[4].text;
            // 2 is no alignment, only the mark for an unknown word; Labels::Draw is given -1, 0 or
            // 1.
            const int align = alignName == "left" ? -1 : alignName == "center" ? 0 : alignName == "right" ? 1 : 2;
            if (align == 2) throw RecipeError(number, "align is left, center or right, not '" + alignName + "'");
            std::u32string text;
            if (!DecodeUtf8(t[6].text, text)) throw RecipeError(number, "the text is not UTF-8");
            // Stops control characters and codes past FFFF, the largest that the four digits of a
            // font recipe's codes can name too.
            for (char32_t ch : text)
                if (ch < 0x20 || ch > 0xFFFF)
                    throw RecipeError(number, "the text holds a character labels cannot show");
            const std::string error = labels.Draw(*canvas, arg(1), arg(2), arg(3, kMinLabel, kMaxLabel), align,
                                                  ParseColour(t[5].text, number), text);
            if (!error.empty()) throw RecipeError(number, error);
        } else if (command == "blend") {
            count(1);
            if (t[1].text == "normal")
                canvas->SetBlend(Blend::Normal);
            else if (t[1].text == "copy")
                canvas->SetBlend(Blend::Copy);
            else
                throw wrong();
        }
    }
    if (!canvas) throw RecipeError(0, "no 'size' command");
    return canvas;
}

FontRecipe ReadFontRecipe(const std::string& text) {
    FontRecipe recipe;
    std::set<std::string> seen;
    const std::vector<std::string> lines = SplitLines(text);
    for (size_t index = 0; index < lines.size(); ++index) {
        const int number = static_cast<int>(index) + 1;
        const std::vector<Token> t = Tokenize(lines[index], number);
        if (t.empty()) continue;
        const std::string& key = t[0].text;
        if (t.size() != 2 || t[0].quoted || t[1].quoted)
            throw RecipeError(number, "expected one of: px N, codes LIST, texture PATH, dy N, strike N");
        if (!seen.insert(key).second) throw RecipeError(number, "'" + key + "' is given twice");
        const std::string& value = t[1].text;
        if (key == "px") {
            recipe.px = ParseInt(value, number, kMinLabel, kMaxLabel);
        } else if (key == "dy") {
            // 0 is a legal dy, so a separate flag tells it from a recipe without the line.
            recipe.hasDy = true;
            recipe.dy = ParseInt(value, number, -1000, 1000);
        } else if (key == "texture") {
            recipe.texture = value;
        } else if (key == "strike") {
            recipe.strike = ParseInt(value, number, 1, 64);
        } else if (key == "codes") {
            // Hexadecimal codes and ranges: "20-7E,E9".
            size_t start = 0;
            // For 20-7E,E9 the first round takes the item 20-7E and moves start to 6; the second
            // takes E9 and finds no more commas, so comma is the end and the loop stops. A comma
            // at the end or two in a row leave an empty item, which hex refuses.
            while (true) {
                size_t comma = value.find(',', start);
                if (comma == std::string::npos) comma = value.size();
                const std::string item = value.substr(start, comma - start);
                const size_t dash = item.find('-');
                auto hex = [&](const std::string& digits) {
                    if (digits.empty() || digits.size() > 4 ||
                        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                        throw RecipeError(number, "codes are hexadecimal codes and ranges, like 20-7E,E9");
                    return std::strtoul(digits.c_str(), nullptr, 16);
                };
                if (dash == std::string::npos) {
                    hex(item);
                } else if (hex(item.substr(0, dash)) > hex(item.substr(dash + 1))) {
                    throw RecipeError(number, "the range " + item + " runs backwards");
                }
                if (comma == value.size()) break;
                start = comma + 1;
            }
            // The list is passed on as written, once every item has passed.
            recipe.codes = value;
        } else {
            throw RecipeError(number, "unknown setting '" + key + "'");
        }
    }
    // ParseInt lets no px below kMinLabel through, so 0 can only mean that the line was missing.
    if (recipe.px == 0) throw RecipeError(0, "no 'px' line");
    if (recipe.codes.empty()) throw RecipeError(0, "no 'codes' line");
    return recipe;
}

std::string MakeStringsTable(const std::string& utf8) {
    std::string source = utf8;
    // A byte order mark would otherwise count as the first character of the first line's key and
    // fail the ASCII test.
    if (source.compare(0, 3, "\xEF\xBB\xBF") == 0) source.erase(0, 3);
    std::string out = "\xFF\xFE";
    auto put = [&out](char16_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    };
    const std::vector<std::string> lines = SplitLines(source);
    for (size_t index = 0; index < lines.size(); ++index) {
        const int number = static_cast<int>(index) + 1;
        // Only fully empty lines are skipped: one with just blanks needs a ';' like the rest, and
        // '#' starts no comment here.
        if (lines[index].empty()) continue;
        std::u32string text;
        if (!DecodeUtf8(lines[index], text)) throw RecipeError(number, "not UTF-8");
        const size_t semicolon = text.find(U';');
        if (semicolon == std::u32string::npos) throw RecipeError(number, "expected KEY;text");
        if (semicolon == 0) throw RecipeError(number, "the key is empty");
        if (text.find(U';', semicolon + 1) != std::u32string::npos)
            throw RecipeError(number, "a second ';', which the game would drop");
        // The key ends at the ';', so the ASCII limit holds only up to it, whereas control
        // characters are refused on both sides. An empty text after the ';' is allowed.
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] < 0x20) throw RecipeError(number, "a control character (tab?) the game would drop");
            if (i < semicolon && text[i] > 0x7E) throw RecipeError(number, "keys are ASCII");
        }
        for (char32_t ch : text) {
            if (ch < 0x10000) {
                put(static_cast<char16_t>(ch));
            } else {
                // A surrogate pair carries the code less 0x10000 in two halves of 10 bits. U+1F600
                // leaves 0xF600, whose halves 0x3D and 0x200 give D83D DE00. DecodeUtf8 stops at
                // U+10FFFF, so the upper half fits.
                put(static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10)));
                put(static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF)));
            }
        }
        put(u'\r');
        put(u'\n');
    }
    return out;
}

VideoRecipe ReadVideoRecipe(const std::string& text) {
    VideoRecipe video;
    bool clip = false;
    const std::vector<std::string> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::vector<Token> tokens = Tokenize(lines[i], number);
        // Everything but the clip line goes to the picture unchanged, blank and '#' lines before
        // it included; only a line with words must wait for the clip line.
        if (tokens.empty() || tokens[0].quoted || tokens[0].text != "clip") {
            if (!tokens.empty() && !clip) throw RecipeError(number, "the clip line must come first: clip OPTIONS");
            video.picture += lines[i];
            video.picture += '\n';
            continue;
        }
        if (clip) throw RecipeError(number, "a second clip line");
        clip = true;
        for (size_t t = 1; t < tokens.size(); ++t) {
            const std::string& word = tokens[t].text;
            // The picture and the output are the generator's to give (a stray
            // word would be a second output, which the tool refuses).
            if (word == "--picture") throw RecipeError(number, "--picture is the recipe's own picture");
            // Only the first word has to look like an option, because later ones may be values of
            // the option before them.
            if (t == 1 && word.rfind("--", 0) != 0) throw RecipeError(number, "not an option: '" + word + "'");
            video.options.push_back(word);
        }
        // Leaves an empty line in place of the clip line, so that line n of the picture is line n
        // of this recipe and faults found there point at the right place.
        video.picture += '\n';
    }
    if (!clip) throw RecipeError(0, "no clip line");
    return video;
}

}  // namespace qhdatagen
