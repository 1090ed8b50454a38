/*
 * Turns node names and texts into plain words, using the ASCII letter tests of the header. WordsOf
 * first cuts a name into words, then recases and joins them; PlaceOf falls back on it when a
 * manifest gives no place. Nothing is kept between calls.
 */
#include "tools/scenekit/Wording.h"

#include <vector>

#include "tools/scenekit/Manifest.h"

namespace scenekit {

std::string Lowered(std::string text) {
    for (char& c : text) c = IsCapital(c) ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

// An apostrophe splits too: "don't" gives "don" and "t".
std::vector<std::string> LetterWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (IsLetterChar(c)) {
            word += IsCapital(c) ? static_cast<char>(c - 'A' + 'a') : c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

std::string WordsOf(const std::string& name) {
    std::string rest = name;
    for (const char* prefix : {"bg_", "zone_", "item_", "shadow_", "label_", "Main_"})
        if (rest.compare(0, std::char_traits<char>::length(prefix), prefix) == 0) {
            // One prefix at most comes off, so "zone_item_key" keeps its "item".
            rest = rest.substr(std::char_traits<char>::length(prefix));
            break;
        }
    std::vector<std::string> words;
    std::string word;
    auto end = [&] {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '_' || c == '-' || c == ' ' || c == '.') {
            end();
            continue;
        }
        if (!word.empty()) {
            const char b = word.back();
            const bool next = i + 1 < rest.size() && IsSmall(rest[i + 1]);
            // The last case ends a run of capitals before its final one when a small letter
            // follows: "HODoor" gives "HO" and "Door".
            if ((IsSmall(b) && IsCapital(c)) || (IsDigitChar(b) != IsDigitChar(c)) || (IsCapital(b) && IsCapital(c) && next)) end();
        }
        word += c;
    }
    end();
    std::string out;
    for (std::string w : words) {
        // A lone capital does not count as all-capital: "door_A" becomes "Door a".
        bool allUpper = w.size() > 1;
        for (char c : w) allUpper = allUpper && !IsSmall(c);
        if (!allUpper)
            for (char& c : w) c = IsCapital(c) ? static_cast<char>(c - 'A' + 'a') : c;
        // Words are never empty here, since end() drops empty ones, so w[0] exists.
        if (out.empty() && IsSmall(w[0])) w[0] = static_cast<char>(w[0] - 'a' + 'A');
        out += (out.empty() ? "" : " ") + w;
    }
    return out;
}

std::string PlaceOf(const Manifest& m) { return m.place.empty() ? WordsOf(m.name) : m.place; }

}  // namespace scenekit
