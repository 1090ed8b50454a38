/*
 * Checks that the words drawn into pictures and clips read as the game's English, and that the
 * signs on ways show the right direction, place and plate. CheckCaptions first gathers the
 * vocabulary, then goes through recipes, the manifests' wording, captions made from names and the
 * signs, adding a fault for each breach and carrying on. CaptionFault judges only the shape of a
 * text, while StrangeWord looks its words up, so the vocabulary must be complete before the first
 * lookup. The word list is cached for the process behind a mutex.
 */
#include "tools/scenekit/Captions.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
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
    // Expects the line without leading blanks. Counting "text" as word 0, the drawn text is word
    // 6; words after it are ignored.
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
        // Blank lines and other commands count too, so the number matches the line in the recipe's
        // file.
        ++number;
        const size_t start = line.find_first_not_of(" \t");
        std::string text;
        if (start != std::string::npos && RecipeText(line.substr(start), text)) texts.push_back({number, text});
    }
    return texts;
}

// The English of the game: the word list's words and the words of every
// sentence a person wrote for it (Captions.h).
struct English {
    // Shared with the cache in ListWords, so this set stays alive even if a changed file makes the
    // cache replace its own.
    std::shared_ptr<const std::set<std::string>> list;  // null when it cannot be read
    std::set<std::string> own;
    // Without a list only the game's own words count. Words are compared as they stand, so callers
    // pass them in the form LetterWords gives.
    bool Has(const std::string& word) const { return own.count(word) || (list && list->count(word)); }
};

// The word list's words, read once for each file (a list of a hundred
// thousand words takes the lint longer than all else it checks, and every
// lint of a process reads the same one); read again when the file changes.
std::shared_ptr<const std::set<std::string>> ListWords(const std::string& path) {
    struct Read {
        uintmax_t size = 0;
        fs::file_time_type time;
        std::shared_ptr<const std::set<std::string>> words;
    };
    // Held while the file is parsed as well, so a second thread asking for the same list waits and
    // then finds it ready.
    static std::mutex mutex;
    static std::map<std::string, Read> read;
    // Two codes, because a successful last_write_time would clear an error that file_size had left
    // in a shared one.
    std::error_code ec, timeError;
    if (!fs::is_regular_file(path, ec)) return nullptr;
    const uintmax_t size = fs::file_size(path, ec);
    const fs::file_time_type time = fs::last_write_time(path, timeError);
    if (ec || timeError) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    // A path not seen before gets an entry with null words, which forces the first read.
    Read& r = read[path];
    if (!r.words || r.size != size || r.time != time) {
        auto words = std::make_shared<std::set<std::string>>();
        std::istringstream list(ReadAll(path));
        // The hint at the set's end makes each insert cheap when the list is sorted. Another order
        // costs time but gives the same set.
        for (std::string line; std::getline(list, line);)
            for (std::string& w : LetterWords(line)) words->insert(words->end(), std::move(w));
        // Puts a new set in place instead of changing the old one, which earlier callers may still
        // be reading.
        r = Read{size, time, std::move(words)};
    }
    return r.words;
}

// False when the word list cannot be read.
bool Vocabulary(const CaptionInput& in, English& words) {
    auto add = [&](const std::string& text) {
        for (const std::string& w : LetterWords(text)) words.own.insert(w);
    };
    std::error_code ec;
    const fs::path table = fs::path(in.sources) / "data/EN/texts.txt.utf8";
    // A missing table is no error: the manifests' own texts are still added below.
    if (fs::is_regular_file(table, ec)) {
        std::istringstream lines(ReadAll(table));
        for (std::string line; std::getline(lines, line);) {
            // Only what follows the first ';' is added, so the key before it does not pass as
            // English. A line without one is skipped.
            const size_t semi = line.find(';');
            if (semi != std::string::npos) add(line.substr(semi + 1));
        }
    }
    for (const Manifest& m : in.tree->manifests) {
        // A text whose value is just its id is left out; otherwise pieces of ids would become
        // known words.
        for (const Text& t : m.texts)
            if (t.value != t.id) add(t.value);
        for (const DiaryText& d : m.clues) add(d.text);
        for (const DiaryText& d : m.stories) add(d.text);
        for (const SlideStep& s : m.slides) add(s.text);
        for (const Node& n : m.nodes) add(n.say);
    }
    // Comes last, so the game's own words are gathered even when the list cannot be read and false
    // is returned.
    words.list = ListWords(in.words);
    return words.list != nullptr;
}

// The first word of a text that is not of the game's English; "" when all are.
std::string StrangeWord(const English& english, const std::string& text) {
    // Stops at the first unknown word, so a text with several of them gives one fault at a time.
    for (const std::string& w : LetterWords(text))
        if (!english.Has(w)) return w;
    return "";
}

}  // namespace captions

// Returns the first reason why a text looks like an id, a key or a file name, or "" when none
// applies. It needs no vocabulary, so it serves generated recipes too.
std::string CaptionFault(const std::string& text) {
    using namespace captions;
    if (text.find('_') != std::string::npos) return "it holds '_', as ids do";
    if (text.compare(0, 3, "ID_") == 0 || text.compare(0, 4, "$ID_") == 0) return "it is a text's key";
    if (text.find('[') != std::string::npos || text.find(']') != std::string::npos) return "it names files";
    // Lowered so that "Door.PNG" is caught as well as "door.png".
    const std::string lowered = Lowered(text);
    for (const char* ext : {".png", ".jpg", ".jpeg", ".tga", ".ogv", ".ogg", ".wav", ".xml"}) {
        const size_t n = std::char_traits<char>::length(ext);
        if (lowered.size() >= n && lowered.compare(lowered.size() - n, n, ext) == 0) return "it is a file's name";
    }
    // Looks at neighbouring characters: "oldKey" fails at d and K, "door2" at r and 2, and "HDoor"
    // where the capitals H and D meet the small o. "TV Set" passes, as the blank parts its
    // capitals from the next word.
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
    English english;
    if (!Vocabulary(in, english))
        faults.push_back({in.words, 0, "the English word list cannot be read (Debian's wamerican installs it): "
                                       "no drawn text's words can be checked"});
    const std::string noWord = " is no English word nor a word of the game's texts";
    // What every picture and clip says; a hand-written recipe's words are the game's English too.
    auto checkRecipe = [&](const std::string& file, const std::string& what, const std::string& recipe, bool handWritten) {
        for (const auto& [line, text] : RecipeTexts(recipe)) {
            const std::string why = CaptionFault(text);
            const std::string strange = handWritten && why.empty() ? StrangeWord(english, text) : std::string();
            if (!why.empty())
                faults.push_back({file, handWritten ? line : 0, what + " " + CapQuote(text) + ", which reads as no words: " + why});
            else if (!strange.empty())
                faults.push_back({file, line, what + " " + CapQuote(text) + ", and " + CapQuote(strange) + noWord});
        }
    };
    // A job that names a source counts as hand-written, and its faults point to that source
    // instead of the picture's path.
    for (const std::vector<RecipeJob>* jobs : {&out.pictures, &out.clips})
        for (const RecipeJob& j : *jobs)
            checkRecipe(j.source.empty() ? j.path : j.source, CapQuote(j.path) + " says", j.recipe, !j.source.empty());
    std::error_code ec;
    if (!in.sources.empty() && fs::is_directory(in.sources, ec)) {
        std::vector<fs::path> recipes;
        // The forms taking an error code do not throw. An error ends the walk, and the recipes
        // found until then are still checked.
        for (fs::recursive_directory_iterator it(in.sources, ec), end; it != end && !ec; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (it->is_regular_file(ec) && (EndsWith(name, ".img") || EndsWith(name, ".vid")))
                recipes.push_back(it->path());
        }
        // Directory order is unspecified; sorting gives the faults the same order on each run.
        std::sort(recipes.begin(), recipes.end());
        for (const fs::path& p : recipes) checkRecipe(p.string(), "it says", ReadAll(p), true);
    }

    // What a manifest writes for a picture to say.
    for (const Manifest& m : tree.manifests) {
        // Looks only at the words, not at the shape that CaptionFault judges.
        auto written = [&](int line, const std::string& what, const std::string& text) {
            const std::string strange = StrangeWord(english, text);
            if (!strange.empty())
                faults.push_back({m.file, line, what + " " + CapQuote(text) + ": " + CapQuote(strange) + noWord});
        };
        if (!m.place.empty()) written(m.line, "the place", m.place);
        for (const Node& n : m.nodes) {
            if (!n.label.empty()) written(n.line, CapQuote(n.path) + "'s label", n.label);
            if (!n.sign.empty()) written(n.line, CapQuote(n.path) + "'s sign", n.sign);
        }
        for (const Frames& f : m.frames)
            if (!f.labels.empty()) written(f.line, CapQuote(f.node) + "'s frames' label", f.labels);
        for (const Use& u : m.uses)
            if (!u.title.empty()) written(u.line, CapQuote(u.name) + "'s title", u.title);
        for (const Pool& p : m.pools)
            for (const std::string& thing : p.things) written(p.line, "the decoy", thing);
    }

    // Captions made from names: the game's English only.
    for (const MadeCaption& c : out.madeCaptions) {
        if (!CaptionFault(c.caption).empty()) continue;  // said above
        // A name's first word of one or two letters is a code ("me1", "bv3_1"), not a word;
        // a name's number tells its copies apart, and says nothing of what it shows.
        std::string strange;
        const std::vector<std::string> words = LetterWords(c.caption);
        // A first word under three letters is refused even if the list has it, while a later short
        // word such as "of" only has to be known.
        for (size_t i = 0; i < words.size() && strange.empty(); ++i)
            if ((i == 0 && words[i].size() < 3) || !english.Has(words[i])) strange = words[i];
        for (size_t i = 0; i < c.caption.size() && strange.empty(); ++i)
            if (IsDigitChar(c.caption[i])) {
                // Takes the whole run of digits, so "candle 12" is reported with "12", not "1".
                // Digits are looked at only when the words gave no fault.
                size_t j = i;
                while (j < c.caption.size() && IsDigitChar(c.caption[j])) ++j;
                strange = c.caption.substr(i, j - i);
            }
        if (strange.empty()) continue;
        faults.push_back({c.file, c.line, CapQuote(c.picture) + " says " + CapQuote(c.caption) + ", made from its name, and " +
                                              CapQuote(strange) +
                                              " is no word of the game's English texts: say what it shows in a "
                                              "player's words (label=, place, a decoy's names=, a movie's title=)"});
    }

    // The ways' signs.
    std::map<std::string, const Manifest*> byPanel;
    // Only scenes are entered, so signs on other panels are passed over below.
    for (const Manifest& m : tree.manifests)
        if (m.kind == ManifestKind::Scene) byPanel[m.PanelName()] = &m;
    for (const WaySign& s : out.waySigns) {
        const auto owner = byPanel.find(s.panel);
        if (owner == byPanel.end()) continue;
        const Manifest& m = *owner->second;
        Way way;
        // Both prefixes are ten characters long; a zone with neither is taken as "gomini".
        way.verb = s.zone.compare(0, 10, "zone_goto_") == 0 ? "goto" : s.zone.compare(0, 10, "zone_gomg_") == 0 ? "gomg" : "gomini";
        way.target = s.target;
        const std::string who = "the sign of " + CapQuote(s.zone) + " of " + CapQuote(s.panel);
        // These two say where the way really leads, worked out from the tree; s.search and s.down
        // say what the sign shows.
        const bool back = WayLeadsBack(tree, m, way), search = WayOpensSearch(tree, m, way);
        if (!WaySignHasPlate(s.w, s.h))
            faults.push_back({s.file, s.line, who + " (" + std::to_string(s.w) + " x " + std::to_string(s.h) +
                                                  ") has no room for the plate naming its place: a way's box is at "
                                                  "least " + std::to_string(kWayPlateMinW) + " x " +
                                                  std::to_string(kWayPlateMinH)});
        // The arrow is judged only when sign and way agree that there is no search. A wrong glass
        // is thus reported once, without a second fault about direction.
        if (s.search != search)
            faults.push_back({s.file, s.line, who + (search ? " shows no glass, while the way opens a search"
                                                            : " shows a glass, while the way opens no search")});
        else if (!search && s.down != back)
            faults.push_back({s.file, s.line, who + (back ? " points up (on), while the way leads back"
                                                          : " points down (back), while the way leads on")});
        // Only "gomg" looks among the minigames; the other verbs look for a scene, starting from
        // this manifest's chapter. A target that is not found gives no fault about the place.
        const Manifest* target = way.verb == "gomg" ? tree.Find(ManifestKind::Minigame, s.target)
                                                    : tree.FindScene(s.target, m.chapter);
        if (target && s.place != PlaceOf(*target))
            faults.push_back({s.file, s.line, who + " says " + CapQuote(s.place) + ", not the place it leads to, " +
                                                  CapQuote(PlaceOf(*target))});
        // No caption under the sign's arrow, glass or plate.
        Rect2 mark, plate;
        // The marks are measured from the sign's corner, so the sign's position is added before
        // they are compared: a mark at x 10 on a sign at x 100 lies at 110.
        WaySignMarks(s.w, s.h, mark, plate);
        for (const CaptionBox& c : out.captionBoxes) {
            if (c.panel != s.panel) continue;
            const Rect2 box{c.x, c.y, c.w, c.h};
            const bool underMark = box.Meets({s.x + mark.x, s.y + mark.y, mark.w, mark.h});
            const bool underPlate = box.Meets({s.x + plate.x, s.y + plate.y, plate.w, plate.h});
            if (underMark || underPlate) {
                faults.push_back({c.file, c.line, "the caption " + CapQuote(c.caption) + " of " + CapQuote(c.node) +
                                                      " lies under " + (underMark ? "the arrow" : "the plate") + " of " +
                                                      who + ", which hides it"});
                // Already reported as hidden, so the frame test is skipped and the caption gets
                // one fault for this sign.
                continue;
            }
            // Nor under its frame (its edge, 3 wide; what lies within it
            // shows): the sign hides a part of the caption.
            const bool within = box.x >= s.x + 3 && box.y >= s.y + 3 && box.x + box.w <= s.x + s.w - 3 &&
                                box.y + box.h <= s.y + s.h - 3;
            // For a sign at 100, 100 of 200 x 50, a caption is within when it stays between 103
            // and 297 across and 103 and 147 down. One starting at x 101 meets the frame and is
            // reported, while one wholly outside does not meet the sign.
            if (box.Meets({s.x, s.y, s.w, s.h}) && !within)
                faults.push_back({c.file, c.line, "the caption " + CapQuote(c.caption) + " of " + CapQuote(c.node) +
                                                      " lies partly under the frame of " + who +
                                                      ", which hides a part of it"});
        }
    }
}

}  // namespace scenekit
