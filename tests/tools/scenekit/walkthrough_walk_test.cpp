// The walkthrough book against the story: each chapter's slides, step by
// step, must ring the places the chapter's story walk acts on, in the walk's
// order. A ring on a thing the story never touches (a lock where the door
// takes the key), a page for a later step shown before an earlier one, or a
// chapter's pages that stop before its end are what a reader of the book
// would follow into a dead end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/DiaryBookTables.h"
#include "tools/scenekit/Manifest.h"

namespace fs = std::filesystem;
using namespace scenekit;

namespace {

const std::string kRoot = QH_SOURCE_ROOT;

// A step of the walk that acts on something: what it acts on and where.
struct Act {
    std::string where;  // file:line
    std::string verb;   // click, use, find, solve, drag
    std::string node;   // the last part of the node's path (empty for find *, solve)
    std::string scene;  // the level the walk is in, as far as the walk says (empty: unknown)
};

// A slide's step: the node its ring marks and the scene it shows.
struct Ring {
    std::string where;
    int slide = 0;
    std::string text;
    std::string mark;
    std::string scene;
};

// A walk line's words, quotes removed ("click \"Difficulty/Piece of Cake\"").
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    if (!SplitWords(line, out)) out.clear();
    return out;
}

std::string Leaf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The walk file's lines with its includes in place, from `label from` on
// when from is given (as the walk driver reads them).
bool ReadLines(const fs::path& file, const std::string& from, std::vector<std::pair<std::string, std::string>>& out,
               int depth = 0) {
    std::ifstream in(file);
    if (!in || depth > 8) return false;
    std::vector<std::pair<std::string, std::string>> all;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> w = Words(line);
        if (!w.empty() && w[0] == "include") {
            if (!ReadLines(file.parent_path() / w[1], w.size() == 4 ? w[3] : std::string(), all, depth + 1))
                return false;
            continue;
        }
        all.push_back({line, file.filename().string() + ":" + std::to_string(number)});
    }
    size_t start = 0;
    if (!from.empty()) {
        start = all.size();
        for (size_t i = 0; i < all.size(); ++i) {
            const std::vector<std::string> w = Words(all[i].first);
            if (w.size() == 2 && w[0] == "label" && w[1] == from) {
                start = i;
                break;
            }
        }
        if (start == all.size()) return false;
    }
    out.insert(out.end(), all.begin() + static_cast<std::ptrdiff_t>(start), all.end());
    return true;
}

// The acts of a walk, each with the scene it acts in: the one the walk
// last said it is in (`expect level`, `start`, a way "zone_goto_<scene>",
// the board `solve` plays), unless the node is not that scene's: then the
// one other scene of the chapter that has it (the walk left a search or a
// close-up without saying), or none known when several have it; a node of
// a front-end panel ("PANEL/PATH") acts in that panel.
std::vector<Act> Acts(const std::vector<std::pair<std::string, std::string>>& lines,
                      const std::map<std::string, std::set<std::string>>& nodes) {
    std::vector<Act> acts;
    std::string scene;
    for (const auto& [line, where] : lines) {
        const std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        if (w[0] == "expect" && w.size() >= 3 && w[1] == "level") {
            scene = w[2] == "none" ? std::string() : w[2];
            continue;
        }
        if ((w[0] == "start" || w[0] == "start-mg") && w.size() >= 2) scene = w[1];
        Act act{where, w[0], {}, {}};
        std::string panel;
        if ((w[0] == "click" || w[0] == "rclick" || w[0] == "drag") && w.size() >= 2) {
            act.node = Leaf(w[1]);
            if (w[1].find('/') != std::string::npos) panel = w[1].substr(0, w[1].find('/'));
        } else if (w[0] == "use" && w.size() >= 3) {
            act.node = Leaf(w[2]);
        } else if (w[0] == "find") {
            act.node = w.size() >= 2 && w[1] != "*" ? w[1] : std::string();
        } else if (w[0] == "solve" && w.size() >= 2) {
            if (nodes.count(w[1])) scene = w[1];
        } else {
            continue;
        }
        const auto here = nodes.find(scene);
        if (!act.node.empty() && panel.empty() && (here == nodes.end() || !here->second.count(act.node))) {
            std::vector<std::string> owners;
            for (const auto& [name, names] : nodes)
                if (names.count(act.node)) owners.push_back(name);
            // Several scenes have it: which one the walk is in is not known
            // (a way that only opened, say, and did not lead on).
            if (!owners.empty()) scene = owners.size() == 1 ? owners[0] : std::string();
        }
        act.scene = panel.empty() ? scene : panel;
        acts.push_back(act);
        const std::string way = "zone_goto_";
        if (act.node.compare(0, way.size(), way) == 0 && nodes.count(act.node.substr(way.size())))
            scene = act.node.substr(way.size());
    }
    return acts;
}

// A ring is on what an act acts on: the same node in the same scene (a
// scene the walk leaves unknown matches any); a search's `find *` takes
// every ring of its scene, a `solve` every ring of the puzzle it plays.
bool Meets(const Ring& ring, const Act& act) {
    const bool sameScene = act.scene.empty() || act.scene == ring.scene;
    if (act.verb == "find") return sameScene && (act.node.empty() || act.node == ring.mark);
    if (act.verb == "solve") return sameScene;
    return sameScene && act.node == Leaf(ring.mark);
}

struct Chapter {
    int chapter;
    const char* walk;  // the chapter's story walk, played from its label `story`
};

class WalkthroughAgainstWalk : public ::testing::TestWithParam<Chapter> {};

TEST_P(WalkthroughAgainstWalk, EachRingLiesWhereTheStoryActsAtThatStepInOrder) {
    const Chapter c = GetParam();
    Tree tree;
    std::vector<Fault> faults;
    ASSERT_TRUE(ParseTree(kRoot + "/data/scenes", tree, faults)) << (faults.empty() ? "" : faults[0].Text());
    // The node names of the chapter's scenes and boards.
    std::map<std::string, std::set<std::string>> nodes;
    std::map<int, std::vector<Ring>> slides;
    for (const Manifest& m : tree.manifests) {
        if (m.kind == ManifestKind::Panel || m.chapter != c.chapter) continue;
        for (const std::string& n : m.NodeNames()) nodes[m.name].insert(Leaf(n));
    }
    for (const Manifest& m : tree.manifests) {
        if (m.chapter != c.chapter) continue;
        for (const SlideStep& s : m.slides) {
            const std::string scene = s.scene.empty() ? m.name : s.scene;
            slides[s.slide].push_back({m.rel + ":" + std::to_string(s.line), s.slide, s.text, s.mark, scene});
        }
    }
    ASSERT_FALSE(slides.empty()) << "chapter " << c.chapter << " has no walkthrough";
    // The book reads the chapter from its first slide to its last and no
    // further: every number up to the book chapter's last is a slide of the
    // chapter's own (a number no manifest makes would be a page "still to
    // come" in the middle of the story, and a page after the chapter's
    // last one another room's).
    const int book = diarybook::BookChapterOf(c.chapter);
    ASSERT_GE(book, 0) << "chapter " << c.chapter << " has no chapter in the book";
    EXPECT_EQ(slides.rbegin()->first, diarybook::BookLastSlide(book))
        << "the book's chapter \"" << diarybook::kBookChapters[book].name
        << "\" must end on the chapter's own last slide";
    for (int n = 1; n <= diarybook::BookLastSlide(book); ++n)
        EXPECT_EQ(slides.count(n), 1u) << "no manifest of chapter " << c.chapter << " makes slide " << n;

    std::vector<std::pair<std::string, std::string>> lines;
    ASSERT_TRUE(ReadLines(fs::path(kRoot) / "tests/scenes/walks" / c.walk, "story", lines)) << c.walk;
    const std::vector<Act> acts = Acts(lines, nodes);

    size_t at = 0;
    for (const auto& [number, rings] : slides) {
        for (const Ring& ring : rings) {
            SCOPED_TRACE(ring.where + " (slide " + std::to_string(number) + ": \"" + ring.text + "\")");
            size_t found = at;
            while (found < acts.size() && !Meets(ring, acts[found])) ++found;
            if (found == acts.size()) {
                const auto anywhere = std::find_if(acts.begin(), acts.end(), [&](const Act& a) { return Meets(ring, a); });
                ADD_FAILURE() << "the ring on " << ring.scene << "/" << ring.mark
                              << (anywhere == acts.end()
                                      ? " marks what the story walk never acts on"
                                      : " comes after the walk has left it: it acts there at " + anywhere->where +
                                            ", before " + (at < acts.size() ? acts[at].where : "the end"));
                continue;
            }
            // A `find` or a `solve` takes the rings of its search or board one
            // after the other; any other act is used up by its ring.
            at = acts[found].verb == "find" || acts[found].verb == "solve" ? found : found + 1;
        }
    }
}

// The game's chapter numbers (the screen counts the story 1, 5, 2, 4, 3, 7, 6, 8).
INSTANTIATE_TEST_SUITE_P(Story, WalkthroughAgainstWalk,
                         ::testing::Values(Chapter{1, "ch1_full.walk"}, Chapter{5, "ch5.walk"}, Chapter{2, "ch2.walk"},
                                           Chapter{4, "ch4.walk"}, Chapter{3, "ch3.walk"}, Chapter{7, "ch7.walk"},
                                           Chapter{6, "ch6.walk"}, Chapter{8, "ch8.walk"}),
                         [](const ::testing::TestParamInfo<Chapter>& info) {
                             return "ch" + std::to_string(info.param.chapter);
                         });

}  // namespace
