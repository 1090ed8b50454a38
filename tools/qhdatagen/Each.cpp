/*
 * Writes a fragment of XML out once per number of each range, such as ch1:1-3, and wraps the
 * copies in one document. ExpandEach splits the text into lines, reads the ranges through Words
 * and ParseRange, and lets Fill put name and number into each copy. TinyXML then parses the result
 * before it is returned, so a fragment that breaks the XML fails here. Faults are thrown as
 * RecipeError with a 1-based source line, or 0 when no single line is to blame.
 */
#include "tools/qhdatagen/Each.h"

#include <tinyxml.h>

#include <vector>

#include "tools/qhdatagen/Recipes.h"

namespace qhdatagen {
namespace {

// More repetitions than any book needs: a typo in a range stops here
// instead of writing a huge file.
constexpr int kMaxNumber = 9999;
// Summed over all ranges of the line; a single range 0-9999 gives exactly 10000 copies and still
// passes.
constexpr int kMaxCopies = 10000;

struct Range {
    std::string name;
    int from = 0;
    int to = 0;
};

// Serves both range names and placeholder words. Names limited to these characters cannot bring
// '<', '&' or a quote into the XML that Fill writes.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The limit of 4 digits keeps std::stoi in range and enforces kMaxNumber by itself. Signs are
// refused; leading zeros are accepted but lost, so 007 is written out as 7.
int ParseNumber(const std::string& text, int line, const std::string& item) {
    if (text.empty() || text.size() > 4) throw RecipeError(line, "not a number 0.." + std::to_string(kMaxNumber) + " in '" + item + "'");
    for (char c : text)
        if (c < '0' || c > '9') throw RecipeError(line, "not a number 0.." + std::to_string(kMaxNumber) + " in '" + item + "'");
    return std::stoi(text);
}

// "NAME:FROM-TO".
Range ParseRange(const std::string& item, int line) {
    const size_t colon = item.find(':');
    // The dash is looked for after the colon only. In ch1:2-15 the colon is at 3 and the dash at
    // 5, so from is the one character between them and to is 15.
    const size_t dash = colon == std::string::npos ? std::string::npos : item.find('-', colon);
    if (colon == std::string::npos || dash == std::string::npos)
        throw RecipeError(line, "expected NAME:FROM-TO, not '" + item + "'");
    Range range;
    range.name = item.substr(0, colon);
    if (range.name.empty()) throw RecipeError(line, "an empty name in '" + item + "'");
    for (char c : range.name)
        if (!IsNameChar(c)) throw RecipeError(line, "a name of letters, digits and '_' only in '" + item + "'");
    range.from = ParseNumber(item.substr(colon + 1, dash - colon - 1), line, item);
    range.to = ParseNumber(item.substr(dash + 1), line, item);
    if (range.from > range.to) throw RecipeError(line, "a range that runs backwards: '" + item + "'");
    return range;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The fragment with {ch} and {n} filled in; any other {word} is a fault.
std::string Fill(const std::vector<std::string>& lines, int firstLine, const std::string& ch, int n) {
    std::string out;
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::string& line = lines[l];
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '{') {
                out += line[i];
                continue;
            }
            size_t end = i + 1;
            while (end < line.size() && IsNameChar(line[end])) ++end;
            // A '{' that does not open a non-empty name closed by '}' is ordinary text: {}, {a b}
            // and a lone '{' are copied as they are.
            if (end >= line.size() || line[end] != '}' || end == i + 1) {
                out += line[i];
                continue;
            }
            const std::string word = line.substr(i + 1, end - i - 1);
            if (word == "ch")
                out += ch;
            else if (word == "n")
                out += std::to_string(n);
            else
                throw RecipeError(firstLine + static_cast<int>(l), "unknown placeholder {" + word + "}: only {ch} and {n}");
            i = end;
        }
        // Exactly one output line per fragment line; the fault mapping in ExpandEach counts on
        // this.
        out += '\n';
    }
    return out;
}

}  // namespace

std::string ExpandEach(const std::string& text) {
    // The lines, without their ends.
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }

    // Comments ('#') and blank lines may come before the "each" line.
    size_t at = 0;
    while (at < lines.size()) {
        const std::vector<std::string> words = Words(lines[at]);
        if (!words.empty() && words[0][0] != '#') break;
        ++at;
    }
    if (at >= lines.size()) throw RecipeError(0, "no 'each' line");
    const int eachLine = static_cast<int>(at) + 1;
    const std::vector<std::string> words = Words(lines[at]);
    if (words[0] != "each") throw RecipeError(eachLine, "the 'each' line must come first");
    if (words.size() < 2) throw RecipeError(eachLine, "expected: each NAME:FROM-TO ...");
    std::vector<Range> ranges;
    long copies = 0;
    for (size_t w = 1; w < words.size(); ++w) {
        ranges.push_back(ParseRange(words[w], eachLine));
        copies += ranges.back().to - ranges.back().from + 1;
    }
    if (copies > kMaxCopies) throw RecipeError(eachLine, "more than " + std::to_string(kMaxCopies) + " copies");

    // '#' lines are skipped only before the 'each' line; from here on they belong to the fragment
    // and are copied with it.
    const std::vector<std::string> fragment(lines.begin() + static_cast<long>(at) + 1, lines.end());
    bool empty = true;
    for (const std::string& line : fragment) empty = empty && Words(line).empty();
    if (empty) throw RecipeError(0, "nothing to repeat after the 'each' line");

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Panels>\n";
    for (const Range& range : ranges)
        for (int n = range.from; n <= range.to; ++n) out += Fill(fragment, eachLine + 1, range.name, n);
    out += "</Panels>\n";

    // The copies must read back as one document; a fault names the fragment's line.
    TiXmlDocument document;
    document.Parse(out.c_str());
    if (document.Error()) {
        const int headerLines = 2;
        const int row = document.ErrorRow();
        const int fragmentLines = static_cast<int>(fragment.size());
        // Rows 1 and 2 are the header, and each copy after them is fragmentLines rows long. With
        // the 'each' line at 1 and a fragment of 5 lines, row 9 gives 2 + (9 - 2 - 1) % 5 = 3, the
        // fragment's second line. A row within the header gives 0.
        const int line = row > headerLines && fragmentLines > 0 ? eachLine + 1 + (row - headerLines - 1) % fragmentLines : 0;
        throw RecipeError(line, std::string("not XML: ") + document.ErrorDesc());
    }
    return out;
}

}  // namespace qhdatagen
