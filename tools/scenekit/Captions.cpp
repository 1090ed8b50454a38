#include "tools/scenekit/Captions.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tools/scenekit/Files.h"
#include "tools/scenekit/Ways.h"
#include "tools/scenekit/Wording.h"

namespace fs = std::filesystem;

namespace scenekit {

// Named, not anonymous: the kit builds as one unit, and its other files have helpers of these names.
namespace captions {

std::string CapQuote(const std::string& s) { return "\"" + s + "\""; }

// The quoted text of a recipe's `text X Y SIZE ALIGN COLOUR "text"` line.
bool RecipeText(const std::string& line, std::string& text) {
    std::vector<std::string> words;
    if (line.compare(0, 5, "text ") != 0 || !SplitWords(line, words) || words.size() < 7) return false;
    text = words[6];
    return true;
}

// Every `text` of a recipe with its line (from 1).
std::vector<std::pair<int, std::string>> RecipeTexts(const std::string& recipe) {
    std::vector<std::pair<int, std::string>> texts;
    std::istringstream in(recipe);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const size_t start = line.find_first_not_of(" \t");
        std::string text;
        if (start != std::string::npos && RecipeText(line.substr(start), text)) texts.push_back({number, text});
    }
    return texts;
}

// The English of the game: the words of every text a person wrote.
std::set<std::string> Vocabulary(const CaptionInput& in) {
    std::set<std::string> words;
    auto add = [&](const std::string& text) {
        for (const std::string& w : LetterWords(text)) words.insert(w);
    };
    std::error_code ec;
    const fs::path table = fs::path(in.sources) / "data/EN/texts.txt.utf8";
    if (fs::is_regular_file(table, ec)) {
        std::istringstream lines(ReadAll(table));
        for (std::string line; std::getline(lines, line);) {
            const size_t semi = line.find(';');
            if (semi != std::string::npos) add(line.substr(semi + 1));
        }
    }
    for (const Manifest& m : in.tree->manifests) {
        for (const Text& t : m.texts)
            if (t.value != t.id) add(t.value);
        for (const DiaryText& d : m.clues) add(d.text);
        for (const DiaryText& d : m.stories) add(d.text);
        for (const SlideStep& s : m.slides) add(s.text);
        for (const Node& n : m.nodes) add(n.label + " " + n.sign + " " + n.say);
        for (const Pool& p : m.pools)
            for (const std::string& thing : p.things) add(thing);
        for (const Use& u : m.uses) add(u.title);
        add(m.place);
    }
    return words;
}

}  // namespace captions

std::string CaptionFault(const std::string& text) {
    using namespace captions;
    if (text.find('_') != std::string::npos) return "it holds '_', as ids do";
    if (text.compare(0, 3, "ID_") == 0 || text.compare(0, 4, "$ID_") == 0) return "it is a text's key";
    if (text.find('[') != std::string::npos || text.find(']') != std::string::npos) return "it names files";
    for (const char* ext : {".png", ".jpg", ".ogv", ".ogg", ".wav", ".xml"}) {
        const size_t n = std::char_traits<char>::length(ext);
        if (text.size() >= n && text.compare(text.size() - n, n, ext) == 0) return "it is a file's name";
    }
    for (size_t i = 1; i < text.size(); ++i) {
        const char a = text[i - 1], b = text[i];
        if (IsSmall(a) && IsCapital(b)) return "a small letter runs into a capital, as in an id";
        if (IsLetterChar(a) && IsDigitChar(b)) return "a letter runs into a digit, as in an id";
        if (i >= 2 && IsCapital(text[i - 2]) && IsCapital(a) && IsSmall(b) &&
            (i < 3 || !IsLetterChar(text[i - 3]) || IsCapital(text[i - 3])))
            return "capitals run into a word, as in an id";
    }
    return "";
}

void CheckCaptions(const CaptionInput& in, std::vector<Fault>& faults) {
    using namespace captions;
    const Tree& tree = *in.tree;
    const Output& out = *in.out;
    // What every picture and clip says.
    for (const std::vector<RecipeJob>* jobs : {&out.pictures, &out.clips})
        for (const RecipeJob& j : *jobs)
            for (const auto& [line, text] : RecipeTexts(j.recipe)) {
                const std::string why = CaptionFault(text);
                if (why.empty()) continue;
                faults.push_back({j.source.empty() ? j.path : tree.display + "/" + j.source,
                                  j.source.empty() ? 0 : line,
                                  CapQuote(j.path) + " says " + CapQuote(text) + ", which reads as no words: " + why});
            }
    std::error_code ec;
    if (!in.sources.empty() && fs::is_directory(in.sources, ec)) {
        std::vector<fs::path> recipes;
        for (fs::recursive_directory_iterator it(in.sources, ec), end; it != end && !ec; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (it->is_regular_file(ec) && (EndsWith(name, ".img") || EndsWith(name, ".vid")))
                recipes.push_back(it->path());
        }
        std::sort(recipes.begin(), recipes.end());
        for (const fs::path& p : recipes)
            for (const auto& [line, text] : RecipeTexts(ReadAll(p))) {
                const std::string why = CaptionFault(text);
                if (!why.empty())
                    faults.push_back({p.string(), line, "it says " + CapQuote(text) + ", which reads as no words: " + why});
            }
    }

    // Captions made from names: the game's English only.
    const std::set<std::string> english = Vocabulary(in);
    for (const MadeCaption& c : out.madeCaptions) {
        if (!CaptionFault(c.caption).empty()) continue;  // said above
        // A name's first word of one or two letters is a code ("me1", "bv3_1"), not a word.
        std::string strange;
        const std::vector<std::string> words = LetterWords(c.caption);
        for (size_t i = 0; i < words.size() && strange.empty(); ++i)
            if ((i == 0 && words[i].size() < 3) || !english.count(words[i])) strange = words[i];
        if (strange.empty()) continue;
        faults.push_back({c.file, c.line, CapQuote(c.picture) + " says " + CapQuote(c.caption) + ", made from its name, and " +
                                              CapQuote(strange) +
                                              " is no word of the game's English texts: say what it shows in a "
                                              "player's words (label=, place, a decoy's names=, a movie's title=)"});
    }

    // The ways' signs.
    std::map<std::string, const Manifest*> byPanel;
    for (const Manifest& m : tree.manifests)
        if (m.kind == ManifestKind::Scene) byPanel[m.PanelName()] = &m;
    for (const WaySign& s : out.waySigns) {
        const auto owner = byPanel.find(s.panel);
        if (owner == byPanel.end()) continue;
        const Manifest& m = *owner->second;
        Way way;
        way.verb = s.zone.compare(0, 10, "zone_goto_") == 0 ? "goto" : s.zone.compare(0, 10, "zone_gomg_") == 0 ? "gomg" : "gomini";
        way.target = s.target;
        const std::string who = "the sign of " + CapQuote(s.zone) + " of " + CapQuote(s.panel);
        const bool back = WayLeadsBack(tree, m, way), search = WayOpensSearch(tree, m, way);
        if (s.search != search)
            faults.push_back({s.file, s.line, who + (search ? " shows no glass, while the way opens a search"
                                                            : " shows a glass, while the way opens no search")});
        else if (!search && s.down != back)
            faults.push_back({s.file, s.line, who + (back ? " points up (on), while the way leads back"
                                                          : " points down (back), while the way leads on")});
        const Manifest* target = way.verb == "gomg" ? tree.Find(ManifestKind::Minigame, s.target)
                                                    : tree.FindScene(s.target, m.chapter);
        if (target && s.place != PlaceOf(*target))
            faults.push_back({s.file, s.line, who + " says " + CapQuote(s.place) + ", not the place it leads to, " +
                                                  CapQuote(PlaceOf(*target))});
        // No caption under the sign's arrow, glass or plate.
        Rect2 mark, plate;
        WaySignMarks(s.w, s.h, mark, plate);
        for (const CaptionBox& c : out.captionBoxes) {
            if (c.panel != s.panel) continue;
            const Rect2 box{c.x, c.y, c.w, c.h};
            const bool underMark = box.Meets({s.x + mark.x, s.y + mark.y, mark.w, mark.h});
            const bool underPlate = box.Meets({s.x + plate.x, s.y + plate.y, plate.w, plate.h});
            if (underMark || underPlate)
                faults.push_back({c.file, c.line, "the caption " + CapQuote(c.caption) + " of " + CapQuote(c.node) +
                                                      " lies under " + (underMark ? "the arrow" : "the plate") + " of " +
                                                      who + ", which hides it"});
        }
    }
}

}  // namespace scenekit
